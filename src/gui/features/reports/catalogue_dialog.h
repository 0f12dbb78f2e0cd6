#pragma once
// The catalogue's options: which kinds of the selection, how each chart is drawn, what is printed
// beside it, and the page orientation.
#include <QDialog>
#include <set>

#include "reports/report_input.h"

class QCheckBox;
class QListWidget;
class QRadioButton;
class QPushButton;

namespace vmx::gui {

class PageLayoutBox;

class CatalogueDialog : public QDialog {
    Q_OBJECT
public:
    // `kinds`: the kinds of the selected records the catalogue can print (all checked).
    CatalogueDialog(const std::set<int>& kinds, QWidget* parent = nullptr);

    reports::CatalogueOptions Options() const;
    bool Landscape() const;
    // The options; the page layout (orientation, columns) is set apart with SetPageLayout.
    void SetOptions(const reports::CatalogueOptions& options, bool landscape);
    void SetPageLayout(bool landscape, int columns);
    // The options a new catalogue starts from.
    void InitialSettings();

private:
    void UpdateEnabling();

    QListWidget* kinds_ = nullptr;
    QCheckBox* masks_ = nullptr;
    QCheckBox* decibels_ = nullptr;
    QCheckBox* properties_ = nullptr;
    QCheckBox* linearMasks_ = nullptr;
    QCheckBox* coloured_ = nullptr;
    QCheckBox* nameOnly_ = nullptr;
    PageLayoutBox* page_ = nullptr;
};

}  // namespace vmx::gui
