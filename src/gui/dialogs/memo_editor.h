#pragma once
// "Changing a memo": a multi-line editor for one remark; the text changes only on OK.
#include <QDialog>
#include <QString>
#include <optional>

class QPlainTextEdit;

namespace vmx::gui {

class MemoEditor : public QDialog {
    Q_OBJECT
public:
    explicit MemoEditor(const QString& text, QWidget* parent = nullptr);
    QString Text() const;
    QPlainTextEdit* Editor() const { return edit_; }

    // The edited text on OK, nothing on Cancel.
    static std::optional<QString> Edit(const QString& text, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void Retranslate();
    QPlainTextEdit* edit_ = nullptr;
};

}  // namespace vmx::gui
