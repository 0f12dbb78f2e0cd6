// The "Node resourse" tab over a real database: shown for measuring points only, computed when
// it is opened, with the read-out and the chart's points, prediction and limit.
#include <qcustomplot.h>

#include <QLabel>
#include <QTest>
#include <filesystem>

#include "base/plant_levels.h"
#include "gui/screenshot.h"
#include "node_pages.h"
#include "node_resource_tab.h"
#include "page_rules.h"
#include "parts_support.h"
#include "records/kinds.h"
#include "storage/measurement_store.h"
#include "storage/plant_rows.h"
#include "storage/schema.h"
#include "storage/sqlite_db.h"
#include "support/raw_sql.h"

using namespace vmx::gui;
namespace storage = vmx::storage;
namespace records = vmx::records;

// Checks the residual-resource read-out and chart against a small database that initTestCase
// builds once. Bearing readings hang on the point and mileage rows on the workshop above it, so
// the tab has to bring the two together through the plant tree. Both helpers use the ids kept in
// the members, so the nodes must exist before Bearing or Mileage is called. The test adds a
// reading of its own, which stays in the shared database for whatever runs after it.
class NodeResourceTabTest : public QObject {
    Q_OBJECT
    test::TempHome home_;
    storage::TdmData ctx_{"Session_1", "VELMRX_DATA"};
    std::int64_t workshop_ = 0, route_ = 0, point_ = 0;

    // The reading is dated at noon: Bearing(46000, 20) is stored at 46000.5, while the mileage of
    // that day is stored at 46000. The header is zero but for byte 6, so dbm must fit in 0..255.
    void Bearing(double day, int dbm) {
        records::MeasurementRow m;
        m.pointId = point_;
        m.name = "Bearing";
        m.kind = records::DataKindBearing;
        m.creationDate = day + 0.5;
        m.header.assign(records::kHeaderSize, 0);
        m.header[6] = static_cast<std::uint8_t>(dbm);
        storage::StoreMeasurement(ctx_, m);
    }
    // Mileage is keyed by the workshop, not by the point that was measured.
    void Mileage(double day, double km) {
        storage::Statement st(storage::RawSql(ctx_), "INSERT INTO ElVozWorkOut (ID, DATE, WorkOut) VALUES (?, ?, ?)");
        st.BindInt(1, workshop_).BindDouble(2, day).BindDouble(3, km).Run();
    }

private slots:
    void initTestCase() {
        const auto folder = home_.Path() / "Data";
        std::filesystem::create_directories(folder);
        {
            // The creating connection ends with this block, before ctx_ is pointed at the folder.
            storage::SqliteDb db(folder / storage::kDatabaseFileName, storage::OpenMode::Create);
            storage::CreateSchema(db);
        }
        ctx_.SetFolder(folder);
        const std::int64_t plant = storage::CreateNode(ctx_, vmx::kLevelPlant, "Depot", 0);
        workshop_ = storage::CreateNode(ctx_, vmx::kLevelWorkshop, "Loco 17", plant);
        route_ = storage::CreateNode(ctx_, vmx::kLevelRoute, "Bogie", workshop_);
        point_ = storage::CreateNode(ctx_, vmx::kLevelPoint, "Axle box", route_);
        Bearing(46000, 20);
        Bearing(46010, 30);
        Mileage(46000, 100);
        Mileage(46010, 110);
    }

    void pointShowsItsResourceWhenTheTabOpens() {
        NodePages pages;
        pages.resize(800, 500);
        pages.show();
        pages.ShowNode(ctx_, vmx::kLevelRoute, route_, false);
        QVERIFY(!pages.TabVisible(kTabNodeResource));
        pages.ShowNode(ctx_, vmx::kLevelPoint, point_, false);
        QVERIFY(pages.TabVisible(kTabNodeResource));
        QVERIFY(pages.ActivateTab(kTabNodeResource));
        NodeResourceTab* tab = pages.Resource();
        QCOMPARE(tab->ResidualText(), QStringLiteral("110 thous. km"));
        QCustomPlot* plot = tab->Plot();
        auto* points = plot->findChild<QCPGraph*>("sePoints");
        auto* prediction = plot->findChild<QCPGraph*>("sePrediction");
        auto* limit = plot->findChild<QCPGraph*>("seLimit");
        QVERIFY(points && prediction && limit);
        QCOMPARE(points->dataCount(), 2);
        // Graph data is sorted by key, so the last entry is the far end of the prediction. The
        // expected numbers fit a straight line: 20 at 100 and 30 at 110 rise by 1 per thousand km
        // and reach the limit of 140 at 220, which is 110 past the last mileage.
        QCOMPARE((prediction->data()->constEnd() - 1)->key, 220.0);
        QCOMPARE(limit->data()->constBegin()->value, 140.0);
        QCOMPARE(plot->xAxis->label(), QStringLiteral("1000*km"));
        vmx::test::SaveScreenshot(&pages, "node_resource");

        // Computed anew each time it is shown: a reading on a day without mileage.
        Bearing(46020, 35);
        // Leaving the tab and coming back is what triggers the new computation.
        pages.ActivateTab(kTabPicture);
        pages.ActivateTab(kTabNodeResource);
        QCOMPARE(tab->ResidualText(), QStringLiteral("Data about run is absent"));
        // Looked up again, since the earlier graph pointers may not outlive the redraw. The
        // readings are still drawn, all three, when no prediction can be made.
        QVERIFY(plot->findChild<QCPGraph*>("sePrediction") == nullptr);
        QCOMPARE(plot->findChild<QCPGraph*>("sePoints")->dataCount(), 3);
    }
};

QTEST_MAIN(NodeResourceTabTest)
#include "node_resource_tab_test.moc"
