#pragma once
// The "Spectrum" tab of a measurement: its chart in its own quantity with the kind's caption
// and the measurement's comment.
#include <QWidget>

class QLabel;

namespace vmx::gui {

struct PageContext;
class PreviewChart;

class SpectrumTab : public QWidget {
    Q_OBJECT
public:
    SpectrumTab(const PageContext& page, QWidget* parent);

    void Clear(const QString& info);
    // Draws the decoded measurement; false when its kind has no chart.
    bool Draw();
    void SetInfo(const QString& info);
    void SetComment(const QString& comment);
    PreviewChart* Preview() const { return preview_; }

private:
    const PageContext& page_;
    QLabel* info_ = nullptr;
    PreviewChart* preview_ = nullptr;
    QLabel* comment_ = nullptr;
};

}  // namespace vmx::gui
