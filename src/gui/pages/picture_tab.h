#pragma once
// The "Picture" tab: the area the node's picture goes in with its marker's remark, and the
// node's remark list ("Insert", "Change a memo", "Delete"), written back by the pages.
#include <QWidget>
#include <vector>

#include "storage/measurement_store.h"

class QFrame;
class QPlainTextEdit;
class QTableView;
class QToolButton;

namespace vmx::gui {

struct PageContext;
class RemarkModel;

class PictureTab : public QWidget {
    Q_OBJECT
public:
    PictureTab(const PageContext& page, QWidget* parent);

    // The shown node's list and its marker's remark.
    void Show(std::vector<vmx::storage::Remark> remarks, const QString& pictureRemark);
    void Clear();
    // The buttons follow whether a node is shown and may be changed.
    void UpdateEnabling();
    // The current remark's whole text below the list.
    void UpdateRemarkText();

    const std::vector<vmx::storage::Remark>& Remarks() const;
    // Changed since shown.
    bool Dirty() const { return dirty_; }
    void SetClean() { dirty_ = false; }
    void InsertRemark();
    bool SetRemarkText(int row, const QString& text);
    void EditRemark(int row);
    bool DeleteRemark(int row);

    QWidget* PictureArea() const;
    QTableView* RemarkGrid() const { return remarkGrid_; }
    void Retranslate();

private:
    bool Editable() const;

    const PageContext& page_;
    bool dirty_ = false;
    QFrame* pictureArea_ = nullptr;
    QPlainTextEdit* pictureRemark_ = nullptr;
    QTableView* remarkGrid_ = nullptr;
    QPlainTextEdit* remarkText_ = nullptr;
    RemarkModel* remarks_ = nullptr;
    QToolButton* insertRemark_ = nullptr;
    QToolButton* changeRemark_ = nullptr;
    QToolButton* deleteRemark_ = nullptr;
};

}  // namespace vmx::gui
