// The "Parameters" tab of a template over a real database: controls made from the parameter
// model, a change written into the stored HEADER when the user leaves the node, the enabling
// rules and read-only databases.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <algorithm>

#include "device/device_kinds.h"
#include "device/template_params.h"
#include "gui/parts/parts_support.h"
#include "gui/screenshot.h"
#include "node_pages.h"
#include "page_rules.h"
#include "records/kinds.h"
#include "storage/measurement_store.h"
#include "storage/plant_rows.h"
#include "template_params_tab.h"

using namespace vmx::gui;
namespace storage = vmx::storage;
namespace records = vmx::records;
namespace dev = vmx::device;

// Drives the template's parameter page through its real widgets and checks the result in the
// database. StoreTemplate writes a template row, NodePages shows it, the test changes controls
// found by their object names, and Stored reads the row back as a fresh model. An edit reaches the
// database only when the page is left, by showing another node, switching tabs or clearing the
// views, so a test must do one of these before it compares. The slots share one database and one
// measuring point, made in initTestCase, but store their own templates.
class TemplateParamsTabTest : public QObject {
    Q_OBJECT
    test::TempHome home_;
    storage::TdmData ctx_{"Session_1", "VELMRX_DATA"};
    // Parent of the stored templates; it is 0 until initTestCase has created the node.
    std::int64_t point_ = 0;

    // An FFT template; for the serial analyser with free-running start and no averaging.
    std::int64_t StoreTemplate(const std::string& name, int deviceKind = dev::DeviceKindT58K) {
        dev::TemplateParams p(records::DataKindFft, dev::TemplateHeader{});
        p.SetDeviceKind(deviceKind);
        // Known starting values for the edit test: with start mode 0 the delay is disabled, and
        // with averaging 0 so is the count. Other device kinds keep the model's own values.
        if (deviceKind == dev::DeviceKindT58K) {
            p.Set("rgStartMode", 0);
            p.Set("rgAVRG", 0);
        }
        records::MeasurementRow m;
        m.pointId = point_;
        m.name = name;
        m.kind = records::DataKindFft;
        m.isTemplate = true;
        // The row gets its own copy of the header bytes, since the model is local to this
        // function.
        m.header.assign(p.Header().begin(), p.Header().end());
        return storage::StoreMeasurement(ctx_, m);
    }
    // Reads the row anew on each call, so a comparison sees what was really stored and not what
    // the page holds. A missing row throws, as there is no model to return.
    dev::TemplateParams Stored(std::int64_t id) {
        const auto row = storage::ReadMeasurementRow(ctx_, id);
        if (!row) throw std::runtime_error("template gone");
        return dev::TemplateParams(row->kind, row->header, row->data);
    }

private slots:
    // Qt calls this once before the test slots. Each node is created under the id returned for the
    // one before, from level 0 down to the point at level 3; templates are then shown as level 4.
    void initTestCase() {
        test::CreateDatabase(ctx_, home_.Path() / "Data");
        const auto plant = storage::CreateNode(ctx_, 0, "Plant", 0);
        const auto workshop = storage::CreateNode(ctx_, 1, "Workshop", plant);
        const auto route = storage::CreateNode(ctx_, 2, "Route", workshop);
        point_ = storage::CreateNode(ctx_, 3, "Pump 1", route);
    }

    void showsTheModelsPagesAndFields() {
        const auto id = StoreTemplate("Shown");
        NodePages pages;
        pages.resize(640, 560);
        pages.ShowNode(ctx_, 4, id, false);
        QCOMPARE(pages.ActiveTabName(), QString(kTabParameters));

        // The expected pages and fields come from a model read separately from the same row, so
        // the test follows the model when fields are added and needs no list of its own.
        const dev::TemplateParams model = Stored(id);
        const auto shown = model.Pages();
        auto* sheets = pages.findChild<QTabWidget*>("pcParameters");
        QVERIFY(sheets);
        QCOMPARE(sheets->count(), int(shown.size()));
        for (int i = 0; i < sheets->count(); ++i)
            QCOMPARE(sheets->tabText(i), QString::fromUtf8(dev::ParamPageName(shown[size_t(i)]).data()));
        for (const dev::ParamField* f : model.Fields()) {
            // A control carries its field's name as object name, which is how the tests reach it;
            // renaming a field in the model breaks these lookups.
            auto* control = pages.findChild<QWidget*>(QString::fromUtf8(f->name.data(), qsizetype(f->name.size())));
            QVERIFY2(control, f->name.data());
            // Each control stands on its own sub-page and is enabled as the model says.
            const auto page = std::find(shown.begin(), shown.end(), f->page) - shown.begin();
            // The sub-page at the field's position in the model's page list must be the control's
            // direct parent. The tab switching for the screenshots below relies on this too.
            QCOMPARE(control->parentWidget(), sheets->widget(int(page)));
            QVERIFY2(control->isEnabled() == model.Enabled(*f), f->name.data());
        }
        QCOMPARE(pages.findChild<QLabel*>("lblDevice")->text(),
                 QString::fromStdString(dev::DeviceKindName(dev::DeviceKindT58K)));
        // The serial analyser's templates carry no description.
        QVERIFY(pages.findChild<QWidget*>("edDescription")->isHidden());
        pages.show();
        sheets->setCurrentIndex(sheets->indexOf(pages.findChild<QWidget*>("seDelay")->parentWidget()));
        vmx::test::SaveScreenshot(&pages, "template_parameters");
        sheets->setCurrentIndex(sheets->indexOf(pages.findChild<QWidget*>("ceChS")->parentWidget()));
        vmx::test::SaveScreenshot(&pages, "template_parameters_input");
    }

    void aChangeIsWrittenOnLeavingAndFollowsTheRules() {
        const auto id = StoreTemplate("Edited");
        // Serves twice: as an untouched header to compare with while the edit is pending, and as
        // the node to go to when the first template is left.
        const auto other = StoreTemplate("Other");
        NodePages pages;
        pages.ShowNode(ctx_, 4, id, false);
        auto* start = pages.findChild<QComboBox*>("rgStartMode");
        auto* delay = pages.findChild<QSpinBox*>("seDelay");
        auto* averaging = pages.findChild<QComboBox*>("rgAVRG");
        auto* count = pages.findChild<QSpinBox*>("seAvgCount");
        QVERIFY(start && delay && averaging && count);
        // Free-running: no delay to set, and no count without averaging.
        QVERIFY(!delay->isEnabled());
        QVERIFY(!count->isEnabled());

        // Changing the index by code also emits the combo box's change signal, so the rules run as
        // they do for a user's choice. The delay has to be enabled by it before a value is
        // entered.
        start->setCurrentIndex(1);  // rise
        QVERIFY(delay->isEnabled());
        delay->setValue(250);
        averaging->setCurrentIndex(1);
        QVERIFY(count->isEnabled());
        count->setValue(8);
        // Nothing is stored while the user stays on the template.
        QCOMPARE(Stored(id).Header(), Stored(other).Header());

        // Showing another node leaves the edited template, and this is what stores the four
        // changes at once.
        pages.ShowNode(ctx_, 4, other, false);
        const dev::TemplateParams stored = Stored(id);
        QCOMPARE(stored.Value(*stored.Find("rgStartMode")), 1.0);
        QCOMPARE(stored.Value(*stored.Find("seDelay")), 250.0);
        QCOMPARE(stored.Value(*stored.Find("rgAVRG")), 1.0);
        QCOMPARE(stored.Value(*stored.Find("seAvgCount")), 8.0);

        // Back to free-running on the page zeroes the delay and disables it again.
        pages.ShowNode(ctx_, 4, id, false);
        // The controls are looked up again after the page has been shown anew, instead of using
        // the pointers from the first showing.
        start = pages.findChild<QComboBox*>("rgStartMode");
        delay = pages.findChild<QSpinBox*>("seDelay");
        // The 250 comes back from the stored header, which also gives the next step a delay other
        // than zero to clear.
        QCOMPARE(delay->value(), 250);
        start->setCurrentIndex(0);
        QCOMPARE(delay->value(), 0);
        QVERIFY(!delay->isEnabled());
        // Switching to another tab stores the change as well.
        QVERIFY(pages.ActivateTab(kTabProperties));
        // Read only after the tab switch: until then the stored delay would still be 250.
        const dev::TemplateParams cleared = Stored(id);
        QCOMPARE(cleared.Value(*cleared.Find("seDelay")), 0.0);
    }

    void aDriveAnalyserTemplateKeepsItsDescription() {
        const auto id = StoreTemplate("Drive", dev::DeviceKindM356A);
        NodePages pages;
        pages.ShowNode(ctx_, 4, id, false);
        auto* description = pages.findChild<QLineEdit*>("edDescription");
        QVERIFY(description && !description->isHidden());
        QTest::keyClicks(description, "Motor side");
        // Return ends the editing, so the field emits editingFinished as it would for a user.
        QTest::keyClick(description, Qt::Key_Return);
        pages.findChild<QComboBox*>("rgChWindow")->setCurrentIndex(1);
        // Clearing the views counts as leaving the template too, so the pending changes are
        // written here.
        pages.ClearViews();
        const dev::TemplateParams stored = Stored(id);
        QCOMPARE(stored.Description(), std::string("Motor side"));
        // The index chosen in the combo box is stored as a value, and the model turns it back into
        // the text of that choice.
        QCOMPARE(stored.Text(*stored.Find("rgChWindow")), std::string("Hanning"));
        QCOMPARE(stored.DeviceKind(), dev::DeviceKindM356A);
    }

    void typedSensitivitiesAreOfferedAgain() {
        const auto id = StoreTemplate("Sensitivity");
        NodePages pages;
        pages.ShowNode(ctx_, 4, id, false);
        auto* tab = pages.findChild<TemplateParamsTab*>();
        auto* sensitivity = pages.findChild<QDoubleSpinBox*>("ceChS");
        auto* button = pages.findChild<QToolButton*>("btnSelectPrevceChS");
        QVERIFY(tab && sensitivity && button && button->isEnabled());
        // Newest first, each once; zero is no sensitivity to remember.
        for (double v : {100.5, 20.0, 100.5, 0.0}) sensitivity->setValue(v);
        // Traced: 100.5 gives {100.5}, 20 gives {20, 100.5}, 100.5 again moves to the front and
        // gives {100.5, 20}, and 0 changes nothing.
        QCOMPARE(tab->RecentSensitivities(), (QList<double>{100.5, 20.0}));

        // The signal is sent by hand so that the menu brings its entries up to date without being
        // opened, which would wait for a user.
        emit button->menu()->aboutToShow();
        const auto offered = button->menu()->actions();
        QCOMPARE(offered.size(), 2);
        QCOMPARE(offered[1]->text(), QString("20.000"));
        // The box still holds 0 from the loop above, so the 20 checked next can only come from
        // this entry.
        offered[1]->trigger();
        QCOMPARE(sensitivity->value(), 20.0);
        pages.ClearViews();
        const dev::TemplateParams stored = Stored(id);
        QCOMPARE(stored.Value(*stored.Find("ceChS")), 20.0);
    }

    void aReadOnlyTemplateCannotBeEdited() {
        const auto id = StoreTemplate("Read-only");
        NodePages pages;
        // The last argument opens the page read-only. The model itself still enables some fields,
        // so the page must override it for each control.
        pages.ShowNode(ctx_, 4, id, true);
        const dev::TemplateParams model = Stored(id);
        for (const dev::ParamField* f : model.Fields())
            QVERIFY2(!pages.findChild<QWidget*>(QString::fromUtf8(f->name.data(), qsizetype(f->name.size())))->isEnabled(),
                     f->name.data());
    }
};

// Starts a full QApplication, which the widgets in these tests need.
QTEST_MAIN(TemplateParamsTabTest)
#include "template_params_tab_test.moc"
