#pragma once
// The "Node resourse" tab of a measuring point: the dBm of its bearing measurements over the
// mileage of the locomotive, the fitted line to the point's limit and the residual life.
#include <QWidget>
#include <cstdint>

#include "trends/node_resource.h"

class QCustomPlot;
class QLabel;
class QPushButton;

namespace vmx::storage {
class TdmData;
}

namespace vmx::gui {

class NodeResourceTab : public QWidget {
    Q_OBJECT
public:
    explicit NodeResourceTab(QWidget* parent = nullptr);

    // Computes and draws the point's resource (each time the tab is shown); none clears it.
    void ShowPoint(vmx::storage::TdmData* ctx, std::int64_t pointId);
    const trends::NodeResource& Resource() const { return resource_; }
    QString ResidualText() const;
    QCustomPlot* Plot() const { return plot_; }
    void Retranslate();

private:
    trends::NodeResource resource_;
    QCustomPlot* plot_ = nullptr;
    QLabel* caption_ = nullptr;
    QLabel* residual_ = nullptr;
    QPushButton* enterRun_ = nullptr;
};

}  // namespace vmx::gui
