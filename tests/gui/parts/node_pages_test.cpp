// The node pages over a real database: showing measurements, remarks and attributes written
// back, and the tab each kind of node opens on.
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/ini_file.h"
#include "app/settings.h"
#include "base/date_time.h"
#include "records/chart_model.h"
#include "core/records/record_fixtures.h"
#include "grouped_header_view.h"
#include "node_pages.h"
#include "page_rules.h"
#include "parts_support.h"
#include "preview_chart.h"
#include "record_table_model.h"
#include "records/decoding.h"
#include "records/flatness.h"
#include "records/kinds.h"
#include "records/record_tables.h"
#include "storage/measurement_store.h"
#include "storage/plant_rows.h"
#include "storage/schema.h"
#include "storage/sqlite_db.h"
#include "support/raw_sql.h"

using namespace vmx::gui;
namespace storage = vmx::storage;
namespace records = vmx::records;
using vmx::records::test::RowBuilder;

namespace {

// 101 lines over 0..100 Hz, all 1 m/s^2 but one peak of 100 at line 50.
records::MeasurementRow Fft(std::int64_t pointId, const std::string& name) {
    RowBuilder b;
    std::vector<double> values(101, 1.0);
    values[50] = 100.0;
    b.Byte(15, 3).Word(20, 101).Word(64, 100).Word(16, 2).Doubles(values);
    records::MeasurementRow m;
    m.pointId = pointId;
    m.name = name;
    m.kind = vmx::records::DataKindFft;
    m.creationDate = 38790.5;
    m.header = b.header;
    m.data = b.data;
    m.dataRemark = "after repair";
    return m;
}

}  // namespace

class NodePagesTest : public QObject {
    Q_OBJECT
    test::TempHome home_;
    storage::TdmData ctx_{"Session_1", "VELMRX_DATA"};

    // Rows of (ID or PID, type) in a table that keys rows by node.
    std::int64_t Count(const std::string& sql, std::int64_t id, std::int64_t type) {
        storage::Statement st(storage::RawSql(ctx_), sql);
        st.BindInt(1, id).BindInt(2, type);
        st.Step();
        return st.GetInt(0);
    }
    test::ScriptedPrompter prompter_;
    std::int64_t plant_ = 0, workshop_ = 0, route_ = 0, point_ = 0, fft1_ = 0, fft2_ = 0, template_ = 0;

private slots:
    void initTestCase() {
        const auto folder = home_.Path() / "Data";
        std::filesystem::create_directories(folder);
        {
            storage::SqliteDb db(folder / storage::kDatabaseFileName, storage::OpenMode::Create);
            storage::CreateSchema(db);
        }
        ctx_.SetFolder(folder);
        vmx::app::DefaultPrompter never(false);
        ctx_.OpenAllTables(never);
        plant_ = storage::CreateNode(ctx_, 0, "Plant", 0);
        workshop_ = storage::CreateNode(ctx_, 1, "Workshop", plant_);
        route_ = storage::CreateNode(ctx_, 2, "Route", workshop_);
        point_ = storage::CreateNode(ctx_, 3, "Pump 1", route_);
        fft1_ = storage::StoreMeasurement(ctx_, Fft(point_, "FFT 1"));
        fft2_ = storage::StoreMeasurement(ctx_, Fft(point_, "FFT 2"));
        auto t = Fft(point_, "Template");
        t.isTemplate = true;
        t.alarm = 0;
        t.creationDate.reset();
        t.data.clear();
        template_ = storage::StoreMeasurement(ctx_, t);
    }

    void showingAnFftFillsPreviewAndData() {
        NodePages pages;
        pages.ShowNode(ctx_, 4, fft1_, false);
        const auto* rec = pages.ShownRecord();
        QVERIFY(rec && rec->Derived);
        QVERIFY(pages.DataTabVisible());
        QVERIFY(pages.SpectrumTabVisible());
        QVERIFY(!pages.TabVisible(kTabAttributes));
        QCOMPARE(pages.ActiveTabName(), QString(kTabSpectrum));

        // The preview shows the spectrum in its own quantity, undivided into dB.
        const auto& points = pages.Preview()->SeriesPoints(vmx::records::SeriesFft);
        QCOMPARE(points.size(), qsizetype(100));  // 101 lines are shown as 100
        QCOMPARE(points[50].y(), 100.0);
        QCOMPARE(points[50].x(), rec->X[50]);

        // Every grid groups two-level captions under one upper cell.
        for (QTableView* grid : {pages.ValueGrid(), pages.SummaryGrid(), pages.RemarkGrid(), pages.AttributeGrid(),
                                 pages.PropertiesGrid()})
            QVERIFY2(qobject_cast<GroupedHeaderView*>(grid->horizontalHeader()), qPrintable(grid->objectName()));

        // The grids are filled when the "Data" tab is opened.
        QVERIFY(pages.ActivateTab(kTabData));
        auto expected = vmx::records::MakeValueTable();
        vmx::records::FillValueTable(expected, *rec, false);
        QCOMPARE(pages.ValueGrid()->model()->rowCount(), int(expected.RowCount()));
        QVERIFY(pages.SummaryGrid()->model()->rowCount() > 0);
        QVERIFY(!pages.SummaryGrid()->parentWidget()->isHidden());

        // The value filter keeps only the lines within 10 dB of the peak.
        auto* by = pages.findChild<QComboBox*>("cbFilterBy");
        auto* value = pages.findChild<QDoubleSpinBox*>("edFilterValue");
        auto* set = pages.findChild<QToolButton*>("btnSetFilter");
        QVERIFY(!set->isEnabled());
        by->setCurrentIndex(by->findData(vmx::records::QuantityA));
        value->setValue(10);
        QVERIFY(set->isEnabled());
        set->click();
        QCOMPARE(pages.ValueGrid()->model()->rowCount(), 1);
        QVERIFY(!value->isEnabled());
        QCOMPARE(set->text(), QString("Clear filter"));
        set->click();
        QCOMPARE(pages.ValueGrid()->model()->rowCount(), int(expected.RowCount()));

        pages.ClearViews();
        QVERIFY(!pages.ShownRecord());
        QVERIFY(!pages.DataTabVisible());
        QVERIFY(!pages.SpectrumTabVisible());
        QVERIFY(!pages.Preview()->HasRecord());
    }

    // The tolerance of bore/straightness records (DATA) and of a flatness plane (container) is
    // edited in the value grid and written to the database; other rows and read-only databases
    // cannot be edited, and a text that is no number changes nothing.
    void alignmentToleranceIsEditedInPlace_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("inData");
        QTest::newRow("straightness") << 34 << true;
        QTest::newRow("flatness") << 35 << false;
    }
    void alignmentToleranceIsEditedInPlace() {
        QFETCH(int, code);
        QFETCH(bool, inData);
        using vmx::records::test::AlignContainer;
        auto container = AlignContainer({static_cast<std::uint16_t>(inData ? 4000 : 20000)});
        container[34] = static_cast<std::uint8_t>(code);
        container[49] = 3;  // points of the line; rows and columns of the plane below
        container[53] = 2;
        container[54] = 2;
        const float wide = 1.0e9f;  // plane size: positions far wider than the least column width
        std::memcpy(container.data() + 63, &wide, sizeof wide);
        records::MeasurementRow m;
        m.pointId = point_;
        m.name = QTest::currentDataTag();
        m.kind = vmx::records::DataKindAlignment;
        m.creationDate = 45000.5;
        m.header = container;
        m.data = {0, 0, 0, 0, 7, 8, 9};  // the bytes after the tolerance are kept
        const auto id = storage::StoreMeasurement(ctx_, m);

        NodePages pages;
        pages.SetPrompter(&prompter_);
        for (const bool readOnly : {true, false}) {
            pages.ShowNode(ctx_, 4, id, readOnly);
            QVERIFY(pages.ActivateTab(kTabData));
            if (!inData) {
                // The plane's positions are sized to their contents, never cut ("10…").
                const QTableView* grid = pages.SummaryGrid();
                const QAbstractItemModel* cells = grid->model();
                QVERIFY(cells->columnCount() > 2);
                for (int r = 0; r < cells->rowCount(); ++r)
                    for (int c = 0; c < cells->columnCount(); ++c) {
                        const QString text = cells->index(r, c).data().toString();
                        QVERIFY2(grid->columnWidth(c) > grid->fontMetrics().horizontalAdvance(text), qPrintable(text));
                    }
            }
            auto* model = qobject_cast<RecordTableModel*>(pages.ValueGrid()->model());
            QVERIFY(model);
            int column = -1;
            for (int c = 0; c < model->columnCount(); ++c)
                if (model->ColumnName(c) == "AlStrValue") column = c;
            QVERIFY(column >= 0);
            int editable = -1;
            for (int r = 0; r < model->rowCount(); ++r) {
                if (model->flags(model->index(r, column)) & Qt::ItemIsEditable) {
                    QCOMPARE(editable, -1);  // one row only
                    editable = r;
                }
            }
            if (readOnly) {
                QCOMPARE(editable, -1);
                continue;
            }
            QVERIFY(editable >= 0);
            const QModelIndex cell = model->index(editable, column);
            QVERIFY(!model->setData(cell, "wide", Qt::EditRole));
            QVERIFY(model->setData(cell, "0,25", Qt::EditRole));
            QCOMPARE(cell.data().toString(), QString("     0.250"));
        }

        vmx::records::TNodeData stored;
        QVERIFY(storage::LoadStoredMeasurement(ctx_, id, stored));
        vmx::records::DecodeRecord(stored, false);
        if (inData) {
            QCOMPARE(stored.AlignData, 0.25f);
            const auto row = storage::ReadMeasurementRow(ctx_, id);
            QVERIFY(row.has_value());
            const storage::Blob& data = row->data;
            QCOMPARE(std::vector<std::uint8_t>(data.begin() + 4, data.end()), (std::vector<std::uint8_t>{7, 8, 9}));
        } else {
            QCOMPARE(vmx::records::FlatnessPlane(stored.AlignHeader).Tolerance(), 0.25);
        }
    }

    void remarksAreWrittenBackOnLeaving() {
        NodePages pages;
        pages.SetPrompter(&prompter_);
        pages.ShowNode(ctx_, 3, point_, false);
        pages.InsertRemark();
        QVERIFY(pages.SetRemarkText(0, "Bearing noisy"));
        pages.InsertRemark();
        QVERIFY(pages.SetRemarkText(1, ""));
        QVERIFY(storage::ReadRemarks(ctx_, 3, point_).empty());  // nothing written while the node is shown

        pages.ShowNode(ctx_, 2, route_, false);  // leaving the point writes its list
        auto stored = storage::ReadRemarks(ctx_, 3, point_);
        QCOMPARE(stored.size(), std::size_t(2));
        QCOMPARE(stored[0].text, std::string("Bearing noisy"));
        QCOMPARE(stored[1].text, std::string());  // an empty text keeps its place and date
        QCOMPARE(*stored[0].date, std::floor(vmx::base::NowDayCount()));

        pages.ShowNode(ctx_, 3, point_, false);
        QCOMPARE(pages.Remarks().size(), std::size_t(2));
        prompter_.answers["guiDeleteMemo"] = vmx::app::Button::No;
        QVERIFY(!pages.DeleteRemark(0));
        QCOMPARE(prompter_.asked.back(), std::string("Are you sure you want to delete current memo?"));
        prompter_.answers["guiDeleteMemo"] = vmx::app::Button::Yes;
        QVERIFY(pages.DeleteRemark(0));
        pages.ClearViews();
        stored = storage::ReadRemarks(ctx_, 3, point_);
        QCOMPARE(stored.size(), std::size_t(1));
        QCOMPARE(stored[0].text, std::string());

        // A read-only node takes no edits.
        pages.ShowNode(ctx_, 3, point_, true);
        pages.InsertRemark();
        QVERIFY(!pages.SetRemarkText(0, "x"));
        QCOMPARE(pages.Remarks().size(), std::size_t(1));
        QVERIFY(pages.SavePendingEdits());
    }

    void attributesAreWrittenAfterEachChange() {
        NodePages pages;
        pages.ShowNode(ctx_, 1, workshop_, false);
        QVERIFY(pages.TabVisible(kTabAttributes));
        auto numbers = [&] {
            std::vector<int> n;
            for (const auto& e : storage::ReadAttributes(ctx_, workshop_, 1)) n.push_back(e.Number);
            return n;
        };
        QVERIFY(pages.AddAttribute(3, -1));
        QCOMPARE(numbers(), std::vector<int>({3}));
        QVERIFY(pages.InsertAttribute(1, 0));  // before the first row
        QCOMPARE(numbers(), std::vector<int>({1, 3}));
        QVERIFY(pages.AddAttribute(2, 0));  // after the first row
        QCOMPARE(numbers(), std::vector<int>({1, 2, 3}));
        QVERIFY(!pages.AddAttribute(2, 0));  // already there
        QCOMPARE(pages.MissingAttributeNumbers().size(), std::size_t(7));

        QVERIFY(pages.SetAttributeValue(1, "Centrifugal pump"));
        QCOMPARE(storage::ReadAttributes(ctx_, workshop_, 1)[1].Value, std::string("Centrifugal pump"));
        // A character the stored list cannot hold is refused in words; the value stays.
        pages.SetPrompter(&prompter_);
        QVERIFY(!pages.SetAttributeValue(1, QStringLiteral("Pump \u6CF5")));
        QCOMPARE(prompter_.asked.back(), std::string("The attribute \"Workshop\" cannot hold the characters \xE6\xB3\xB5: "
                                                     "only Latin and Cyrillic letters, digits and common signs can be "
                                                     "stored."));
        QCOMPARE(storage::ReadAttributes(ctx_, workshop_, 1)[1].Value, std::string("Centrifugal pump"));
        // A value longer than the list can hold is limited as it is typed, to whole characters.
        QVERIFY(pages.SetAttributeValue(1, QString(300, QChar(0x44F))));
        const std::string cut = storage::ReadAttributes(ctx_, workshop_, 1)[1].Value;
        QCOMPARE(QString::fromStdString(cut), QString(250, QChar(0x44F)));
        QCOMPARE(pages.Attributes()[1].Value, cut);

        QVERIFY(pages.DeleteAttribute(0));
        QCOMPARE(numbers(), std::vector<int>({2, 3}));
        QVERIFY(pages.DeleteAttribute(0));
        QVERIFY(pages.DeleteAttribute(0));
        QVERIFY(numbers().empty());
        QCOMPARE(Count("SELECT COUNT(*) FROM Attributes WHERE ID = ? AND RECTYPE = ?", workshop_, 1), std::int64_t(0));
    }

    void eachKindReopensOnItsLastTab() {
        NodePages pages;
        pages.ShowNode(ctx_, 4, fft1_, false);
        QCOMPARE(pages.ActiveTabName(), QString(kTabSpectrum));
        QVERIFY(pages.ActivateTab(kTabProperties));
        pages.ShowNode(ctx_, 3, point_, false);
        QCOMPARE(pages.ActiveTabName(), QString(kTabPicture));
        const vmx::app::IniFile ini(vmx::app::Home::IniFile());
        QCOMPARE(ini.ReadString(vmx::app::keys::kTabsSection, "Node4_4_0"), std::string(kTabProperties));

        pages.ShowNode(ctx_, 4, fft2_, false);  // another FFT spectrum
        QCOMPARE(pages.ActiveTabName(), QString(kTabProperties));

        // A remembered tab the node does not have is ignored.
        {
            vmx::app::IniFile writable(vmx::app::Home::IniFile());
            writable.WriteString(vmx::app::keys::kTabsSection, "Node3_0_0", kTabSpectrum);
            writable.Save();
        }
        pages.ShowNode(ctx_, 3, point_, false);
        QCOMPARE(pages.ActiveTabName(), QString(kTabPicture));

        // Templates always open on their parameters and leave no memory behind.
        pages.ShowNode(ctx_, 4, template_, false);
        QCOMPARE(pages.ActiveTabName(), QString(kTabParameters));
        QVERIFY(!pages.SpectrumTabVisible());
        pages.ActivateTab(kTabProperties);
        pages.ShowNode(ctx_, 3, point_, false);
        QVERIFY(!vmx::app::IniFile(vmx::app::Home::IniFile()).HasKey(vmx::app::keys::kTabsSection, "Node4_4_1"));
    }

    // The condition worked out for a shown bearing measurement is handed on (the tree keeps the
    // state and the row); showing itself writes nothing, so a read-only database shows it too.
    void aShownBearingHandsOnItsCondition() {
        records::MeasurementRow b;
        b.pointId = point_;
        b.name = "Bearing";
        b.kind = vmx::records::DataKindBearing;
        b.alarm = 1;
        b.creationDate = 38790.5;
        b.header.assign(74, 0);
        b.header[4] = 10;  // dBi
        b.header[6] = 55;  // dBm 45 above: condition 3
        const auto id = storage::StoreMeasurement(ctx_, b);
        for (const bool readOnly : {true, false}) {
            NodePages pages;
            QSignalSpy spy(&pages, &NodePages::measurementAlarm);
            pages.ShowNode(ctx_, 4, id, readOnly);
            QCOMPARE(spy.count(), 1);
            QCOMPARE(spy.at(0).at(0).value<qint64>(), qint64(id));
            QCOMPARE(spy.at(0).at(1).toInt(), 3);
            QCOMPARE(storage::ReadMeasurementRow(ctx_, id)->alarm, 1);
        }
        storage::MarkDeleted(ctx_, id, 4);
        storage::MarkDeleted(ctx_, id, 4);
    }

    // A point is made with its level row; showing one never adds it, not even where an older
    // database lacks it.
    void aPointGetsItsLevelRowWhenMade() {
        const std::string count = "SELECT COUNT(*) FROM InfoLevel WHERE PID = ? AND TYPE = ?";
        QCOMPARE(Count(count, point_, 3), std::int64_t(1));
        {
            storage::Statement st(storage::RawSql(ctx_), "DELETE FROM InfoLevel WHERE PID = ? AND TYPE = ?");
            st.BindInt(1, point_).BindInt(2, 3).Run();
        }
        NodePages pages;
        for (const bool readOnly : {true, false}) {
            pages.ShowNode(ctx_, 3, point_, readOnly);
            QCOMPARE(Count(count, point_, 3), std::int64_t(0));
        }
    }

    // Looking writes nothing: every node of the database, every tab, shown from a second
    // connection that can write and from one that cannot, leaves the file as it was.
    void showingEveryNodeLeavesTheFileAsItWas() {
        const std::filesystem::path folder = home_.Path() / "Data";
        const std::filesystem::path file = folder / storage::kDatabaseFileName;
        {
            // As in a database from before points were made with their level row.
            storage::Statement st(storage::RawSql(ctx_), "DELETE FROM InfoLevel");
            st.Run();
        }
        std::vector<std::pair<int, std::int64_t>> nodes;
        for (int level = 0; level <= 4; ++level) {
            storage::Statement st(storage::RawSql(ctx_), "SELECT ID FROM " + std::string(storage::LevelTableName(level)));
            while (st.Step()) nodes.emplace_back(level, st.GetInt(0));
        }
        QVERIFY(nodes.size() > 6);
        const auto bytes = [&file] {
            std::ifstream in(file, std::ios::binary);
            return std::string(std::istreambuf_iterator<char>(in), {});
        };
        const auto perms = std::filesystem::status(file).permissions();
        for (const bool readOnly : {false, true}) {
            if (readOnly)
                std::filesystem::permissions(file, std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                                                       std::filesystem::perms::others_write,
                                             std::filesystem::perm_options::remove);
            {
                storage::TdmData viewer("Session_View", "VELMRX_VIEW");
                viewer.SetFolder(folder);
                vmx::app::DefaultPrompter never(false);
                viewer.OpenAllTables(never);
                QCOMPARE(viewer.ReadOnly(), readOnly);
                storage::TdmData::FlushAll();
                const std::string before = bytes();
                NodePages pages;
                for (const auto& [level, id] : nodes) {
                    pages.ShowNode(viewer, level, id, viewer.ReadOnly());
                    for (const char* tab : {kTabPicture, kTabData, kTabSpectrum, kTabProperties, kTabMask, kTabAttributes})
                        pages.ActivateTab(tab);
                }
                pages.ClearViews();
                storage::TdmData::FlushAll();
                QVERIFY2(bytes() == before, readOnly ? "read-only" : "writable");
            }
            std::filesystem::permissions(file, perms);
        }
    }

    void pageRules() {
        QCOMPARE(TabMemoryKey(4, 4, false), std::string("Node4_4_0"));
        QCOMPARE(TabMemoryKey(3, 0, false), std::string("Node3_0_0"));
        QCOMPARE(TabMemoryKey(4, 6, true), std::string("Node4_6_1"));
        QCOMPARE(MeasurementStartTab(1, false, false), std::string(kTabData));
        QCOMPARE(MeasurementStartTab(4, false, true), std::string(kTabSpectrum));
        QCOMPARE(MeasurementStartTab(4, false, false), std::string(kTabData));
        QCOMPARE(MeasurementStartTab(4, true, false), std::string(kTabParameters));

        SummaryLayout layout{400, 100, 90, std::nullopt};
        QCOMPARE(SummaryGridHeight(7, 0, layout), 61);
        QCOMPARE(SummaryGridHeight(4, 0, layout), 44);
        QCOMPARE(SummaryGridHeight(10, 5, layout), 234);
        QCOMPARE(SummaryGridHeight(10, 7, layout), 90);
        layout.stored = 80;
        QCOMPARE(SummaryGridHeight(4, 0, layout), 80);
        QCOMPARE(SummaryGridHeight(10, 7, layout), 90);
        QVERIFY(SummaryGridVisible(10, 8) && !SummaryGridVisible(10, 1) && !SummaryGridVisible(1, 0));

        QCOMPARE(Program8ColumnWidths(415, 5), std::vector<int>({30, 60, 100, 100, 100}));
        QCOMPARE(Program8ColumnWidths(200, 5), std::vector<int>({30, 60, 55, 55, 55}));

        // Values already in dB: with a 10 dB deviation from 80 dB, 69 is hidden and 70 kept.
        QVERIFY(!PassesValueFilter(69, 80, 0, 10, true));
        QVERIFY(PassesValueFilter(70, 80, 0, 10, true));
        QVERIFY(PassesValueFilter(1, 80, 0, 0, true));
        QVERIFY(!SetFilterEnabled(0, 0) && !SetFilterEnabled(5, -1) && SetFilterEnabled(5, 2));
    }
};

QTEST_MAIN(NodePagesTest)
#include "node_pages_test.moc"
