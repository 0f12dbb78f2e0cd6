#pragma once
// A small animation that shows the program is working: a ring of dots turning, or (the file-search
// kind) a magnifier sweeping over a sheet. Drawn by the program itself.
#include <QTimer>
#include <QWidget>

namespace vmx::gui {

class BusyIndicator : public QWidget {
    Q_OBJECT
public:
    enum class Style { Ring, Search };
    explicit BusyIndicator(Style style = Style::Ring, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    int Frame() const { return frame_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    Style style_;
    QTimer timer_;
    int frame_ = 0;
};

}  // namespace vmx::gui
