#include "node_resource_tab.h"

#include <qcustomplot.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "render/charts/forecast_plot.h"
#include "render/qt_text.h"

namespace vmx::gui {

NodeResourceTab::NodeResourceTab(QWidget* parent) : QWidget(parent) {
    plot_ = new QCustomPlot(this);
    plot_->setObjectName(QStringLiteral("chResource"));
    caption_ = new QLabel(this);
    residual_ = new QLabel(this);
    residual_->setObjectName(QStringLiteral("lbResidualLife"));
    // The mileage log is filled outside the program: the button has nothing to do yet.
    enterRun_ = new QPushButton(this);
    enterRun_->setObjectName(QStringLiteral("btnEnterRun"));
    auto* bar = new QHBoxLayout;
    bar->addWidget(caption_);
    bar->addWidget(residual_, 1);
    bar->addWidget(enterRun_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(plot_, 1);
    Retranslate();
}

void NodeResourceTab::Retranslate() {
    caption_->setText(tr("Residual life"));
    enterRun_->setText(tr("Enter run"));
}

void NodeResourceTab::ShowPoint(vmx::storage::TdmData* ctx, std::int64_t pointId) {
    resource_ = ctx != nullptr ? trends::ComputeNodeResource(*ctx, pointId) : trends::NodeResource{};
    residual_->setText(Q(resource_.residualText));
    charts::DrawNodeResource(*plot_, resource_);
    // A hidden tab's chart has no size yet: it is drawn when it gets one.
    if (plot_->width() > 0 && plot_->height() > 0) plot_->replot();
}

QString NodeResourceTab::ResidualText() const { return residual_->text(); }

}  // namespace vmx::gui
