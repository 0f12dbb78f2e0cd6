#pragma once
// The database error dialog: the engine's message, and on request a details page that steps
// through the engine's entries with their codes; "Copy" puts the whole report on the clipboard,
// so a user can send it on without reading the log.
#include <QDialog>
#include <vector>

#include "app/log.h"

class QLabel;
class QPushButton;
class QWidget;

namespace vmx::gui {

class DatabaseErrorDialog : public QDialog {
    Q_OBJECT
public:
    DatabaseErrorDialog(const QString& message, std::vector<vmx::app::EngineErrorEntry> entries,
                        QWidget* parent = nullptr);

    // The message followed by every entry's codes and message, one entry a line.
    QString Report() const;
    // Shows (or hides) the details page.
    void SetDetailsShown(bool shown);
    bool DetailsShown() const;
    // The entry the details page shows (0-based).
    void ShowEntry(int index);
    int CurrentEntry() const { return current_; }

    static void Show(const QString& message, const std::vector<vmx::app::EngineErrorEntry>& entries,
                     QWidget* parent);

protected:
    void changeEvent(QEvent* event) override;

private:
    void Retranslate();
    QString message_;
    std::vector<vmx::app::EngineErrorEntry> entries_;
    int current_ = 0;
    QLabel* text_ = nullptr;
    QWidget* details_ = nullptr;
    QLabel* position_ = nullptr;
    QLabel* codes_ = nullptr;
    QLabel* entryText_ = nullptr;
    QPushButton* previous_ = nullptr;
    QPushButton* next_ = nullptr;
    QPushButton* detailsButton_ = nullptr;
    QPushButton* copy_ = nullptr;
    QPushButton* ok_ = nullptr;
};

}  // namespace vmx::gui
