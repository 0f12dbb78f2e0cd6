// The summary report's settings window over a real database: the speed makes the rotation rows,
// a user's row is kept, and what was saved comes back after the database was closed.
#include <QCheckBox>
#include <QTableWidget>
#include <QtTest>
#include <filesystem>
#include <memory>

#include "base/plant_levels.h"
#include "records/kinds.h"
#include "records/node_data.h"
#include "storage/measurement_store.h"
#include "storage/plant_rows.h"
#include "storage/schema.h"
#include "storage/sqlite_db.h"
#include "summary_dialog.h"
#include "support/scripted_prompter.h"

using namespace vmx;
using namespace vmx::gui;

// QtTest runs init() before and cleanup() after each test function, so each one gets a new folder,
// database and point.
class SummaryDialogTest : public QObject {
    Q_OBJECT
private:
    std::filesystem::path folder_;
    std::unique_ptr<storage::TdmData> data_;
    test::ScriptedPrompter prompter_;
    std::int64_t point_ = 0;
    // Open() passes this record's address to the dialog, so it is a member and outlives every
    // dialog a test makes.
    records::TNodeData fft_;

    // Builds a new dialog over the current data_ and the single point. The writer runs the body at
    // once and reports success, so Save() works without the program's own write handling.
    std::unique_ptr<SummaryDialog> Open() {
        DatabaseWriter write = [](const WriteBody& body) {
            body();
            return true;
        };
        return std::make_unique<SummaryDialog>(*data_, prompter_, write,
                                               std::vector<SummaryDialog::Point>{{point_, "Plant/P", {&fft_}}});
    }

private slots:
    void init() {
        char pattern[] = "/tmp/vmx_summary_XXXXXX";
        // mkdtemp() replaces the X's in place, so pattern has to be a writable array and is copied
        // to folder_ only afterwards.
        QVERIFY(::mkdtemp(pattern) != nullptr);
        folder_ = pattern;
        {
            // The block closes this connection before data_ opens the same folder.
            storage::SqliteDb db(folder_ / storage::kDatabaseFileName, storage::OpenMode::Create);
            storage::CreateSchema(db);
        }
        data_ = std::make_unique<storage::TdmData>("Session_1", "VELMRX_DATA");
        data_->SetFolder(folder_);
        data_->OpenAllTables(prompter_);
        point_ = storage::CreateNode(*data_, kLevelPoint, "P", 1);
        records::MeasurementRow m;
        m.pointId = point_;
        m.kind = records::DataKindFft;
        m.creationDate = 45000;
        fft_ = records::CreateEmptyRecord(records::DataKindFft, 400, records::QuantityV);
        fft_.Level = kLevelMeasurement;
        // The record in memory takes the id of the stored row, so both stand for the same
        // measurement.
        fft_.Id = static_cast<std::int32_t>(storage::StoreMeasurement(*data_, m));
    }
    void cleanup() {
        // The tables are closed and data_ destroyed before the folder with their files is removed.
        data_->CloseAll();
        data_.reset();
        std::filesystem::remove_all(folder_);
    }

    void speedMakesRotationRowsAndSettingsSurviveReopening() {
        {
            // The block destroys the first dialog, which was given a reference to *data_, before
            // the tables are closed. The second one can then get the settings only from the
            // database.
            auto d = Open();
            QCOMPARE(d->PointsGrid()->rowCount(), 1);
            // Only the page of the point's kind shows: a V spectrum.
            QVERIFY(!d->Pages()->isTabVisible(0));
            QVERIFY(d->Pages()->isTabVisible(1));
            d->PointsGrid()->item(0, 1)->setText(QStringLiteral("1500"));
            // 1500 turns a minute divided by 60 gives 25 Hz, the same value the rotating row gets
            // below.
            QCOMPARE(d->PointsGrid()->item(0, 2)->text(), QStringLiteral("25"));
            QTableWidget* v = d->FrequencyGrid(1);
            QCOMPARE(v->rowCount(), 1);
            QCOMPARE(v->item(0, 0)->text(), QStringLiteral("rotating"));
            QCOMPARE(v->item(0, 1)->text(), QStringLiteral("25"));
            // A row of the user's.
            v->insertRow(1);
            const char* cells[] = {"gear", "50.0004", "yes", "3", "none", "2", "5"};
            // The table takes ownership of each item.
            for (int c = 0; c < 7; ++c) v->setItem(1, c, new QTableWidgetItem(QLatin1String(cells[c])));
            d->PrintBearing()->setChecked(true);
            QVERIFY(d->Save());
        }
        data_->CloseAll();
        data_->SetFolder(folder_);
        data_->OpenAllTables(prompter_);
        auto d = Open();
        QCOMPARE(d->PointsGrid()->item(0, 1)->text(), QStringLiteral("1500"));
        const reports::PointFrequencies& p = d->SettingsOf(0);
        QVERIFY(p.printBearing);
        // Two rows come back: the rotating one made from the speed and the user's gear row.
        QCOMPARE(p.tables[1].size(), std::size_t{2});
        QCOMPARE(p.tables[1][1].descr, std::string("gear"));
        QCOMPARE(p.tables[1][1].freq, 50.0);  // kept to three decimals
        QCOMPARE(p.tables[1][1].harmK, 3);
        // The text "none" is kept as 0 and is shown as "none" again in the grid.
        QCOMPARE(p.tables[1][1].subHarmK, 0);
        QCOMPARE(p.tables[1][1].modK, 2);
        QCOMPARE(d->FrequencyGrid(1)->item(1, 4)->text(), QStringLiteral("none"));
        // A speed of 0 removes the rotation rows.
        d->PointsGrid()->item(0, 1)->setText(QStringLiteral("0"));
        // Of the two rows only the user's is left, so gear moves up from row 1 to row 0.
        QCOMPARE(d->FrequencyGrid(1)->rowCount(), 1);
        QCOMPARE(d->FrequencyGrid(1)->item(0, 0)->text(), QStringLiteral("gear"));
    }
};

QTEST_MAIN(SummaryDialogTest)
#include "summary_dialog_test.moc"
