#pragma once
// The option pages of the measurement reports: page layout (orientation, columns), data format
// (decibels, the filter by value) and averages. Each report shows the pages it has; the options
// are those kept under the report's form name.
#include <QDialog>
#include <optional>
#include <string_view>

#include "reports/report_options.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QTabWidget;

namespace vmx::gui {

class PageLayoutBox;

class ReportOptionsDialog : public QDialog {
    Q_OBJECT
public:
    enum Page { PageLayout = 1, DataFormat = 2, Average = 4 };
    ReportOptionsDialog(const QString& title, int pages, QWidget* parent = nullptr);

    void SetOptions(const reports::MeasurementOptions& o);
    reports::MeasurementOptions Options() const;

private:
    void UpdateEnabling();

    QTabWidget* tabs_ = nullptr;
    PageLayoutBox* page_ = nullptr;
    QCheckBox* decibels_ = nullptr;
    QCheckBox* filter_ = nullptr;
    QComboBox* unit_ = nullptr;
    QDoubleSpinBox* deviation_ = nullptr;
    QCheckBox* showAverage_ = nullptr;
    QComboBox* method_ = nullptr;
    QCheckBox* averageOnly_ = nullptr;
};

// The options kept for `form`, shown in the dialog; nullopt when cancelled. Accepted options are
// written back unless `keep` is false.
std::optional<reports::MeasurementOptions> AskReportOptions(std::string_view form, const QString& title, int pages,
                                                            QWidget* parent, bool keep = true);

}  // namespace vmx::gui
