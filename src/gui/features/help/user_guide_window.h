#pragma once
// The user's guide: the Markdown pages of docs/user-guide built into the program, shown with
// their pictures and links, with Back, Forward and Contents.
#include <QDialog>

class QTextBrowser;
class QToolButton;

namespace vmx::gui {

class UserGuideWindow : public QDialog {
    Q_OBJECT
public:
    explicit UserGuideWindow(QWidget* parent = nullptr);

    // Shows `page` ("reports.md"); an unknown page shows the contents.
    void ShowPage(const QString& page);
    // The page shown, as its file name.
    QString Page() const;
    QTextBrowser* Browser() const { return browser_; }

    // The guide's window over `inFront` (the window the user works in) at `page`: the one window
    // of the guide is reused while it belongs to the same window.
    static UserGuideWindow* Open(QWidget* inFront, const QString& page);

protected:
    void changeEvent(QEvent* event) override;

private:
    void Retranslate();

    QTextBrowser* browser_ = nullptr;
    QToolButton* back_ = nullptr;
    QToolButton* forward_ = nullptr;
    QToolButton* contents_ = nullptr;
};

}  // namespace vmx::gui
