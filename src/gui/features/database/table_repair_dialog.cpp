/*
 * Builds a window in which one table file is picked, its header figures are shown and the table is
 * tested or corrected. A folder comes from the alias list or the folder button and goes through
 * UseFolder, which fills the table list and clears what belonged to the table before. Choosing a
 * table writes its full path into the location field, and Test and Correct take the path from
 * there, so that read-only field is the state the steps share. Both buttons stay disabled until a
 * table is chosen, and both report through the same bars and message label.
 */
#include "features/database/table_repair_dialog.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/interaction.h"
#include "app/texts.h"
#include "base/oem_text.h"

namespace vmx::gui {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The hourglass while a table is read, restored on every way out.
struct BusyCursor {
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

TableRepairDialog::TableRepairDialog(const std::vector<std::filesystem::path>& folders, app::Prompter& prompter,
                                     QWidget* parent)
    : QDialog(parent), folders_(folders), prompter_(prompter) {
    setObjectName(QStringLiteral("TableRepairDialog"));
    aliases_ = new QComboBox(this);
    for (const auto& f : folders_) aliases_->addItem(Q(f.string()));
    // No folder is chosen at first, so the table list stays empty until the user picks one.
    aliases_->setCurrentIndex(-1);
    tables_ = new QListWidget(this);
    tables_->setObjectName(QStringLiteral("lstTables"));
    location_ = new QLineEdit(this);
    location_->setReadOnly(true);
    location_->setObjectName(QStringLiteral("edtLocation"));
    auto* properties = new QGridLayout;
    for (int i = 0; i < maintenance::kTablePropertyCount; ++i) {
        captions_[static_cast<std::size_t>(i)] = new QLabel(this);
        values_[static_cast<std::size_t>(i)] = new QLabel(QStringLiteral("0"), this);
        values_[static_cast<std::size_t>(i)]->setObjectName(QStringLiteral("lblProperty%1").arg(i));
        properties->addWidget(captions_[static_cast<std::size_t>(i)], i, 0);
        properties->addWidget(values_[static_cast<std::size_t>(i)], i, 1);
    }
    auto* bars = new QVBoxLayout;
    // The reference makes the loop fill bars_ itself; Progress later finds a bar by its index in
    // this array.
    for (auto& bar : bars_) {
        bar = new QProgressBar(this);
        bar->setRange(0, 100);
        bars->addWidget(bar);
    }
    message_ = new QLabel(this);
    message_->setObjectName(QStringLiteral("lblMessage"));
    fromFolder_ = new QPushButton(this);
    test_ = new QPushButton(this);
    test_->setObjectName(QStringLiteral("btnTest"));
    correct_ = new QPushButton(this);
    correct_->setObjectName(QStringLiteral("btnCorrect"));
    exit_ = new QPushButton(this);

    auto* left = new QVBoxLayout;
    left->addWidget(aliases_);
    left->addWidget(fromFolder_);
    left->addWidget(tables_);
    auto* right = new QVBoxLayout;
    right->addWidget(location_);
    right->addLayout(properties);
    right->addLayout(bars);
    right->addWidget(message_);
    auto* top = new QHBoxLayout;
    top->addLayout(left);
    top->addLayout(right);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {test_, correct_, exit_}) buttons->addWidget(b);
    auto* all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addLayout(buttons);

    // Qt sends activated for a choice by the user only, not for setCurrentIndex, so resetting the
    // index to -1 in code does not list a folder. Choosing the same alias again lists its folder
    // anew.
    connect(aliases_, &QComboBox::activated, this, &TableRepairDialog::ChooseAlias);
    connect(fromFolder_, &QPushButton::clicked, this, [this] {
        // Without a chosen folder nothing changes. With one, the alias is cleared, since the list
        // no longer shows that alias's folder.
        if (const auto chosen = prompter_.ChooseFolder("strSelectTablesFolder", app::Tr("strSelectTablesFolder"), folder_, false)) {
            aliases_->setCurrentIndex(-1);
            UseFolder(*chosen);
        }
    });
    connect(tables_, &QListWidget::currentRowChanged, this, &TableRepairDialog::ChooseTable);
    connect(test_, &QPushButton::clicked, this, &TableRepairDialog::Test);
    connect(correct_, &QPushButton::clicked, this, &TableRepairDialog::Correct);
    connect(exit_, &QPushButton::clicked, this, &QDialog::accept);
    test_->setEnabled(false);
    correct_->setEnabled(false);
    Retranslate();
}

void TableRepairDialog::UseFolder(const std::filesystem::path& folder) {
    folder_ = folder;
    // Signals are held back while the list is rebuilt; otherwise a change of the current row would
    // call ChooseTable for a table the user did not pick.
    tables_->blockSignals(true);
    tables_->clear();
    std::vector<std::string> names;
    std::error_code ec;
    // With the error_code forms a failing iteration does not throw: a folder that cannot be opened
    // gives an empty list, and an error on the way ends the loop with the names found so far.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const std::string upper = base::Utf8Upper(name);
        // The length test keeps the substr position from wrapping below zero and drops a file
        // called just ".db". The comparison ignores case while the list keeps the spelling:
        // "Points.Db" is listed as it is, "backup.db" is left out.
        if (upper.size() > 3 && upper.substr(upper.size() - 3) == ".DB" && upper != "BACKUP.DB") names.push_back(name);
    }
    // A directory is read in no defined order. The sort compares bytes, so "Zone.db" comes before
    // "area.db".
    std::sort(names.begin(), names.end());
    for (const std::string& n : names) tables_->addItem(Q(n));
    tables_->setCurrentRow(-1);
    tables_->blockSignals(false);
    ResetBars();
    ResetProperties();
    location_->clear();
    message_->clear();
    test_->setEnabled(false);
    correct_->setEnabled(false);
}

void TableRepairDialog::ChooseAlias(int index) {
    // The list was filled from folders_ in order, so its index is also the index there; the check
    // keeps out -1, the value for no choice.
    if (index >= 0 && index < static_cast<int>(folders_.size())) UseFolder(folders_[static_cast<std::size_t>(index)]);
}

void TableRepairDialog::ChooseTable() {
    if (tables_->currentItem() == nullptr) return;
    const std::filesystem::path file = folder_ / tables_->currentItem()->text().toStdString();
    location_->setText(Q(file.string()));
    // Enabled before the header is read, so that a table with an unreadable header can still be
    // tested and corrected.
    test_->setEnabled(true);
    correct_->setEnabled(true);
    ResetBars();
    message_->clear();
    try {
        // The values are set only after the whole header was read and converted, so a failure does
        // not leave a mix of two tables' figures.
        const auto props = maintenance::TableProperties(storage::ReadDesktopHeader(file));
        for (int i = 0; i < maintenance::kTablePropertyCount; ++i) values_[static_cast<std::size_t>(i)]->setText(Q(props[static_cast<std::size_t>(i)]));
    } catch (const std::exception&) {
        ResetProperties();  // an unreadable header leaves the labels as they were cleared
    }
}

// The returned function holds the dialog's pointer and must not be called once the dialog is gone.
storage::DesktopProgress TableRepairDialog::Progress() {
    return [this](storage::DesktopPhase phase, int percent) {
        // The lookup expects the phase in the top byte: a phase of value 2 is passed as
        // 0x02000000. A negative answer means that the phase has no bar, and its percentage is not
        // shown.
        const int bar = maintenance::ProgressBarOfPhase(static_cast<std::uint32_t>(phase) << 24);
        if (bar >= 0) bars_[static_cast<std::size_t>(bar)]->setValue(percent);
        // The work runs in this thread, so the bars are repainted from here. User input stays in
        // the queue, which keeps a click on a button from starting a second run inside the first.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
}

void TableRepairDialog::Test() {
    BusyCursor busy;
    ResetBars();
    // The call returns only when the test is over, and its text replaces whatever the label showed
    // before.
    message_->setText(Q(maintenance::TestTable(location_->text().toStdString(), Progress())));
}

void TableRepairDialog::Correct() {
    BusyCursor busy;
    ResetBars();
    message_->setText(Q(maintenance::CorrectTable(location_->text().toStdString(), Progress())));
}

QString TableRepairDialog::Message() const { return message_->text(); }

void TableRepairDialog::ResetBars() {
    for (QProgressBar* b : bars_) b->setValue(0);
}

void TableRepairDialog::ResetProperties() {
    for (QLabel* l : values_) l->setText(QStringLiteral("0"));
}

void TableRepairDialog::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) Retranslate();
    QDialog::changeEvent(event);
}

void TableRepairDialog::Retranslate() {
    setWindowTitle(tr("Test/Cure DB"));
    // Ten captions, in the order of the figures from TableProperties, as caption and value share
    // the row index. A larger kTablePropertyCount needs more entries here, or the loop would read
    // past the end.
    const QString captions[] = {tr("Fields:"),        tr("Record size:"), tr("Indexes:"),   tr("Validities:"),
                                tr("References:"),    tr("Restructure version:"), tr("Aux passwords:"),
                                tr("Code page:"),     tr("Block size:"),  tr("Table level:")};
    for (int i = 0; i < maintenance::kTablePropertyCount; ++i) captions_[static_cast<std::size_t>(i)]->setText(captions[i]);
    fromFolder_->setText(tr("From folder:"));
    test_->setText(tr("Test"));
    correct_->setText(tr("Correct"));
    exit_->setText(tr("Exit"));
}

}  // namespace vmx::gui
