/*
 * Lays out the picture area beside the remark list and lets the user insert, change and delete
 * remarks. Edits go into the RemarkModel and set dirty_; nothing is written to the database here,
 * so the owner reads Remarks() while Dirty() holds and calls SetClean() afterwards. Buttons,
 * double clicks and outside callers share the same edit methods, which check Editable()
 * themselves. The text below the list and the button states follow the current row through
 * UpdateRemarkText.
 */
#include "picture_tab.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "app/interaction.h"
#include "base/date_time.h"
#include "memo_editor.h"
#include "node_models.h"
#include "node_pages.h"
#include "page_context.h"
#include "page_rules.h"
#include "render/qt_text.h"

namespace vmx::gui {

namespace {

// Today as a day count (remarks keep no time of day).
double Today() { return std::floor(base::NowDayCount()); }

}  // namespace

PictureTab::PictureTab(const PageContext& page, QWidget* parent) : QWidget(parent), page_(page) {
    setObjectName(kTabPicture);
    auto* split = new QSplitter(Qt::Horizontal, this);

    auto* left = new QWidget(split);
    pictureArea_ = new QFrame(left);
    pictureArea_->setObjectName("pnlPicture");
    pictureArea_->setFrameShape(QFrame::StyledPanel);
    pictureArea_->setMinimumSize(200, 150);
    pictureArea_->setAutoFillBackground(true);
    pictureArea_->setBackgroundRole(QPalette::Base);
    pictureRemark_ = new QPlainTextEdit(left);
    pictureRemark_->setObjectName("mmPictureRemark");
    pictureRemark_->setReadOnly(true);
    pictureRemark_->setMaximumHeight(60);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(pictureArea_, 1);
    leftLayout->addWidget(pictureRemark_);

    auto* right = new QWidget(split);
    insertRemark_ = MakeButton(right, "btnInsertRemark");
    changeRemark_ = MakeButton(right, "btnChangeRemark");
    deleteRemark_ = MakeButton(right, "btnDeleteRemark");
    auto* bar = new QHBoxLayout;
    bar->addWidget(insertRemark_);
    bar->addWidget(changeRemark_);
    bar->addWidget(deleteRemark_);
    bar->addStretch();
    remarks_ = new RemarkModel(this);
    remarkGrid_ = MakeGrid(right, "grdRemarks");
    remarkGrid_->setModel(remarks_);
    // Editing in the cell is off, so that changes pass through SetRemarkText, which keeps dirty_
    // and the text below in step.
    remarkGrid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    remarkGrid_->setWordWrap(true);
    // A mode for a single column needs that column to exist, so this follows setModel.
    remarkGrid_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    remarkGrid_->horizontalHeader()->setStretchLastSection(true);
    remarkGrid_->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    remarkGrid_->verticalHeader()->hide();
    remarkText_ = new QPlainTextEdit(right);
    remarkText_->setObjectName("mmRemark");
    remarkText_->setReadOnly(true);
    remarkText_->setMaximumHeight(80);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addLayout(bar);
    rightLayout->addWidget(remarkGrid_, 1);
    rightLayout->addWidget(remarkText_);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(split);

    connect(insertRemark_, &QToolButton::clicked, this, [this] { InsertRemark(); });
    // Without a current row the index is invalid and row() gives -1, which EditRemark and
    // DeleteRemark turn down.
    connect(changeRemark_, &QToolButton::clicked, this, [this] { EditRemark(remarkGrid_->currentIndex().row()); });
    connect(deleteRemark_, &QToolButton::clicked, this, [this] { DeleteRemark(remarkGrid_->currentIndex().row()); });
    connect(remarkGrid_, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        // A double click in column 0 does nothing.
        if (index.column() == 1) EditRemark(index.row());
    });
    // setModel gives the view a new selection model, so the connection has to be made after it;
    // made earlier, it would watch an object the grid no longer uses.
    connect(remarkGrid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { UpdateRemarkText(); });
}

// Replaces the list and drops the dirty mark, so pending edits of the node shown before have to be
// saved first.
void PictureTab::Show(std::vector<vmx::storage::Remark> remarks, const QString& pictureRemark) {
    remarks_->SetRemarks(std::move(remarks));
    pictureRemark_->setPlainText(pictureRemark);
    remarkGrid_->setEnabled(true);
    dirty_ = false;
}

void PictureTab::Clear() {
    remarks_->SetRemarks({});
    remarkText_->clear();
    pictureRemark_->clear();
    dirty_ = false;
}

// Read from the shared page state at each call, so the edit methods follow a change of node or
// access at once; the buttons follow only when UpdateEnabling runs.
bool PictureTab::Editable() const { return page_.shown && !page_.readOnly; }

// Inserting needs no current row, since a new remark can go at the end; changing and deleting do.
void PictureTab::UpdateEnabling() {
    const bool hasRow = remarkGrid_->currentIndex().isValid();
    insertRemark_->setEnabled(Editable());
    changeRemark_->setEnabled(Editable() && hasRow);
    deleteRemark_->setEnabled(Editable() && hasRow);
}

void PictureTab::UpdateRemarkText() {
    const int row = remarkGrid_->currentIndex().row();
    const auto& list = remarks_->Remarks();
    // The row is checked against the list because there may be no current row (-1), and the text
    // is then emptied.
    remarkText_->setPlainText(row >= 0 && row < static_cast<int>(list.size())
                                  ? Q(list[static_cast<std::size_t>(row)].text)
                                  : QString());
    UpdateEnabling();
}

const std::vector<vmx::storage::Remark>& PictureTab::Remarks() const { return remarks_->Remarks(); }

void PictureTab::InsertRemark() {
    if (!Editable()) return;
    const int current = remarkGrid_->currentIndex().row();
    // With three remarks and row 1 current the new one becomes row 2; with no current row it goes
    // to the end, as row 3.
    const int row = remarks_->Insert(current < 0 ? remarks_->rowCount() : current + 1,
                                     vmx::storage::Remark{Today(), std::string()});
    // The new row becomes current, so a following "Change a memo" edits it and the next insertion
    // lands after it.
    remarkGrid_->setCurrentIndex(remarks_->index(row, 1));
    dirty_ = true;
    UpdateRemarkText();
}

// A refused edit, whether the node is read-only or the model rejects the row or text, leaves
// dirty_ untouched.
bool PictureTab::SetRemarkText(int row, const QString& text) {
    if (!Editable() || !remarks_->SetText(row, text)) return false;
    dirty_ = true;
    remarkGrid_->resizeRowToContents(row);
    // The current row has not moved, so currentRowChanged does not fire and the text below is
    // refreshed by hand.
    UpdateRemarkText();
    return true;
}

void PictureTab::EditRemark(int row) {
    if (!Editable() || row < 0 || row >= remarks_->rowCount()) return;
    const auto text =
        MemoEditor::Edit(QString::fromStdString(remarks_->Remarks()[static_cast<std::size_t>(row)].text), this);
    // An editor closed without a result changes nothing and leaves dirty_ alone; an emptied text
    // is still a result and is stored.
    if (text) SetRemarkText(row, *text);
}

bool PictureTab::DeleteRemark(int row) {
    // Checked before the question, so the user is not asked about a row that cannot be deleted.
    if (!Editable() || row < 0 || row >= remarks_->rowCount()) return false;
    // Without a prompter the remark is deleted unasked; a refusal returns false with the list
    // unchanged.
    if (page_.prompter &&
        !page_.prompter->Confirm("guiDeleteMemo",
                                 NodePages::tr("Are you sure you want to delete current memo?").toStdString()))
        return false;
    remarks_->Remove(row);
    dirty_ = true;
    // After a removal the same row number can stand for another remark, so the text and buttons
    // are refreshed even if no row change is signalled.
    UpdateRemarkText();
    return true;
}

QWidget* PictureTab::PictureArea() const { return pictureArea_; }

// The constructor leaves the buttons without captions, so this has to run once after construction
// as well as on a change of language. The texts are looked up in the translation context of
// NodePages, not of this class.
void PictureTab::Retranslate() {
    insertRemark_->setText(NodePages::tr("Insert"));
    changeRemark_->setText(NodePages::tr("Change a memo"));
    deleteRemark_->setText(NodePages::tr("Delete"));
}

}  // namespace vmx::gui
