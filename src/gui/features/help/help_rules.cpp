/*
 * Maps a window to a guide page through a table of class names, which avoids including the window
 * classes themselves.
 */
#include "features/help/help_rules.h"

#include <QObject>

namespace vmx::gui {

QString GuidePageFor(const QObject* window) {
    // By class, the more special first: every graph window shares one page.
    static constexpr std::pair<const char*, const char*> kPages[] = {
        {"vmx::gui::GraphWindow", "spectrum-window.md"},
        {"vmx::gui::ReportPreview", "reports.md"},
        {"vmx::gui::CatalogueDialog", "reports.md"},
        {"vmx::gui::DeviceChoiceDialog", "reading.md"},
        {"vmx::gui::DeviceInfoDialog", "reading.md"},
        {"vmx::gui::CollisionDialog", "reading.md"},
        {"vmx::gui::MaskChoiceDialog", "masks.md"},
        {"vmx::gui::DefectTypesDialog", "masks.md"},
        {"vmx::gui::BearingTypesDialog", "masks.md"},
        {"vmx::gui::MainWindow", "main-window.md"},
    };
    if (window != nullptr) {
        for (const auto& [className, page] : kPages)
            if (window->inherits(className)) return QString::fromLatin1(page);
    }
    // Reached for a null window and for a class that matches no entry.
    return QString::fromLatin1(kGuideContents);
}

}  // namespace vmx::gui
