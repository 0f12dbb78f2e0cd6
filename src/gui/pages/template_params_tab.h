#pragma once
// The "Parameters" tab of a template: its measuring task as controls on the sub-pages the
// template's record type and target instrument call for. The controls are made from the core
// model's field list (ranges, choices, enabling), every change goes through the model, and the
// HEADER and description are written back when the user leaves the node.
#include <QList>
#include <QWidget>
#include <memory>

#include "device/template_params.h"

class QLabel;
class QLineEdit;
class QTabWidget;

namespace vmx::gui {

struct PageContext;

class TemplateParamsTab : public QWidget {
    Q_OBJECT
public:
    TemplateParamsTab(const PageContext& page, QWidget* parent);
    ~TemplateParamsTab() override;

    // Builds the controls for the shown template; nothing when the node is no template.
    void Show();
    void Clear();
    void Retranslate();

    // Changed since shown and not written yet.
    bool Dirty() const { return dirty_; }
    void SetClean() { dirty_ = false; }
    // Writes HEADER and description when they changed; errors are passed on.
    void WriteIfChanged();

    const vmx::device::TemplateParams* Params() const { return params_.get(); }

    // Probe sensitivities typed lately, newest first; offered beside the sensitivity fields.
    const QList<double>& RecentSensitivities() const { return recent_; }
    void SetRecentSensitivities(QList<double> values);

private:
    void Build();
    // Every control shows the model's value and enabling again.
    void Sync();
    void Apply(const vmx::device::ParamField& field, double value);
    void AddRecentSensitivity(double value);
    QWidget* RecentButton(QWidget* control, QWidget* parent);

    const PageContext& page_;
    std::unique_ptr<vmx::device::TemplateParams> params_;
    bool dirty_ = false;
    QList<double> recent_;
    QLabel* deviceCaption_ = nullptr;
    QLabel* device_ = nullptr;
    QLabel* descriptionCaption_ = nullptr;
    QLineEdit* description_ = nullptr;
    QTabWidget* pages_ = nullptr;
};

}  // namespace vmx::gui
