#pragma once
// One sub-panel of the tree panel: a title bar in the active or inactive colours, the filter
// label of the main and additional trees, and the tree view.
#include <QFrame>

class QLabel;

namespace vmx::gui {

class PlantTreeView;

class TreePanel : public QFrame {
    Q_OBJECT
public:
    TreePanel(PlantTreeView* view, bool hasFilter, QWidget* parent = nullptr);

    PlantTreeView* View() const { return view_; }
    void SetTitle(const QString& title);
    QString Title() const;
    void SetActive(bool active);
    bool Active() const { return active_; }
    // Green when a tree filter of this tree is active, red when not.
    void SetFilterActive(bool active);
    QLabel* FilterLabel() const { return filter_; }
    // Hidden sub-panels keep only their strip.
    void SetShown(bool shown);
    bool Shown() const { return shown_; }

signals:
    void titlePressed();
    void filterDoubleClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void Retranslate();
    void Recolour();
    QWidget* titleBar_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* filter_ = nullptr;
    PlantTreeView* view_ = nullptr;
    bool active_ = false;
    bool filterActive_ = false;
    bool shown_ = true;
};

}  // namespace vmx::gui
