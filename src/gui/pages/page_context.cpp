/*
 * Answers the tabs' questions about the shown node and carries their database writes and status
 * texts to the outside. The shared state lives in PageContext and is only read here: missing
 * settings count as options switched off, and an empty iniFile falls back to the program home's
 * file. The two Make functions give the tabs' grids and buttons a common look and an object name.
 */
#include "page_context.h"

#include <QHeaderView>
#include <QTableView>
#include <QToolButton>

#include "app/home.h"
#include "app/settings.h"
#include "base/plant_levels.h"
#include "grouped_header_view.h"
#include "node_pages.h"
#include "records/kinds.h"
#include "render/qt_text.h"
#include "wait_window.h"

namespace vmx::gui {

std::filesystem::path PageContext::Ini() const { return iniFile.empty() ? app::Home::IniFile() : iniFile; }
bool PageContext::NoiseReduction() const { return settings && settings->NoiseReduction; }
bool PageContext::ThreeLineValues() const { return settings && settings->ThreePointAverage; }
bool PageContext::IsMeasurement() const { return shown && level == kLevelMeasurement; }

bool PageContext::Write(const WriteBody& body) const {
    // A handed-in writer's own answer is passed on; RunGuarded counts as written only when it ends
    // in Done.
    return writer ? writer(body) : RunGuarded(prompter, body) == GuardEnd::Done;
}

void PageContext::Status(const QString& text) const {
    // The signal below goes out whether or not the wait window is showing.
    if (wait && wait->IsShown()) wait->SetStatus(text);
    emit pages.statusText(text);
}

QString PageContext::KindStatus(const QString& what) const {
    return what + " [" + Q(records::KindName(rec.DataKind)) + "]...";
}

QTableView* MakeGrid(QWidget* parent, const char* name) {
    auto* grid = new QTableView(parent);
    grid->setObjectName(name);
    // Replaces the view's default header, so it comes before the header settings below, which
    // would be lost with the old one.
    grid->setHorizontalHeader(new GroupedHeaderView(grid));
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setAlternatingRowColors(true);
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    grid->horizontalHeader()->setHighlightSections(false);
    return grid;
}

QToolButton* MakeButton(QWidget* parent, const char* name) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setAutoRaise(true);
    return b;
}

}  // namespace vmx::gui
