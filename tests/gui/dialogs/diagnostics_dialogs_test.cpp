// The mask and level dialogs and a point's "Mask" tab over a real database: the linear-mask
// editor's geometry rules and stored lines, the mask choice's filter and name search, defect
// types with their formula lines, built-in bearing types, and unlinking and deleting masks.
#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <cstring>

#include "diagnostics/bearing.h"
#include "diagnostics/defect_types.h"
#include "diagnostics/masks.h"
#include "gui/screenshot.h"
#include "level_dialogs.h"
#include "linear_mask_dialogs.h"
#include "mask_choice_dialog.h"
#include "mask_page.h"
#include "middle_line_dialog.h"
#include "app/ini_file.h"
#include "records/node_data.h"
#include "node_pages.h"
#include "page_rules.h"
#include "gui/parts/parts_support.h"
#include "records/kinds.h"
#include "storage/diagnostics_rows.h"
#include "storage/mask_rows.h"
#include "storage/plant_rows.h"
#include "storage/schema.h"
#include "storage/sqlite_db.h"
#include "support/raw_sql.h"

using namespace vmx::gui;
namespace storage = vmx::storage;
namespace diag = vmx::diagnostics;

namespace {

// Stores a spectrum mask of the given number of entries and returns its id. The point in the row
// is what links it, so PointMasks lists the mask without a separate SetLink. Mode 0 and mode 1
// differ only in the unit; 1 is shown as "V" on the mask tab.
std::int64_t SpectrumMask(storage::TdmData& ctx, std::int64_t point, const std::string& name, int mode,
                          std::int64_t lines, std::int64_t maxFrq) {
    std::vector<diag::SpectrumMaskEntry> entries;
    for (std::int64_t i = 0; i < lines; ++i) entries.push_back({float(i), 0.5f + float(i)});
    storage::MaskSave m;
    m.pointId = point;
    m.type = diag::kSpectrumMask;
    m.lines = lines;
    m.dataType = vmx::records::DataKindFft;
    m.subKind = mode;
    m.minFrq = 0;
    m.maxFrq = maxFrq;
    m.name = name;
    return storage::SaveMask(ctx, diag::EncodeSpectrumMask(entries), m);
}

// Types text into a field as the user does (so the field reports it as edited).
void Retype(QLineEdit* field, const QString& text) {
    // QLineEdit emits textEdited for key input but not for setText, so the coupled diameters react
    // only to typing. Handlers also see the steps between: replacing a filled field with "28"
    // passes through an empty text and "2" first.
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, text);
}

}  // namespace

// Runs the dialogs against one database that is opened once and shared by the test functions,
// which Qt Test calls in the order they are declared. Masks are deleted again by the tests that
// make them, while level types stay: the defect test needs an empty table and leaves two types
// behind, which the bearing type test then relies on not seeing. Answers given to the prompter
// also persist, so a test sets the ones it depends on.
class DiagnosticsDialogsTest : public QObject {
    Q_OBJECT
    test::TempHome home_;
    // Declared after home_ and therefore destroyed before it, so the data object goes first and
    // the temporary home last.
    storage::TdmData ctx_{"Session_1", "VELMRX_DATA"};
    test::ScriptedPrompter prompter_;
    std::int64_t route_ = 0, point_ = 0, other_ = 0;

    // Counts the links of a mask across all points, which PointMasks cannot show because it works
    // on one point. COUNT(*) gives a row even when there are no links, so the result of Step needs
    // no check.
    std::int64_t LinksTo(std::int64_t maskId) {
        storage::Statement st(storage::RawSql(ctx_), "SELECT COUNT(*) FROM MaskLinks WHERE MID = ?");
        st.BindInt(1, maskId);
        st.Step();
        return st.GetInt(0);
    }

private slots:
    // Qt Test calls this once before the first test function. The node ids it keeps are used by
    // the tests below.
    void initTestCase() {
        const auto folder = home_.Path() / "Data";
        std::filesystem::create_directories(folder);
        {
            // The creating connection lives only in this block, so it is closed before ctx_ opens
            // the same file.
            storage::SqliteDb db(folder / storage::kDatabaseFileName, storage::OpenMode::Create);
            storage::CreateSchema(db);
        }
        ctx_.SetFolder(folder);
        vmx::app::DefaultPrompter never(false);
        ctx_.OpenAllTables(never);
        // The second argument is the tree level, 0 for the plant down to 3 for a measuring point.
        // Both pumps share a route, which lets tests link one mask to two points.
        const auto plant = storage::CreateNode(ctx_, 0, "Plant", 0);
        const auto workshop = storage::CreateNode(ctx_, 1, "Workshop", plant);
        route_ = storage::CreateNode(ctx_, 2, "Route", workshop);
        point_ = storage::CreateNode(ctx_, 3, "Pump 1", route_);
        other_ = storage::CreateNode(ctx_, 3, "Pump 2", route_);
    }

    void editorCouplesDiametersAndSavesTheTenBearingLines() {
        // Id 0 asks for a new mask. MaskId stays 0 until a save succeeds, and the window title
        // depends on it too.
        LinearMaskEditor editor(ctx_, prompter_, 0);
        editor.show();
        QCOMPARE(editor.windowTitle(), QString("Create set of koefficients"));
        QVERIFY(!editor.AddButton()->isEnabled());
        Retype(editor.NameEdit(), "6305");
        Retype(editor.Field(GeometryField::Balls), "9");
        Retype(editor.Field(GeometryField::BallDiameter), "7.94");
        Retype(editor.Field(GeometryField::OuterDiameter), "50");
        QVERIFY(!editor.AddButton()->isEnabled());  // no inner diameter yet
        Retype(editor.Field(GeometryField::InnerDiameter), "28");
        // Outer or inner set the pitch diameter to their middle...
        QCOMPARE(editor.Field(GeometryField::PitchDiameter)->text(), QString("39"));
        QVERIFY(editor.AddButton()->isEnabled());
        QVERIFY(editor.SaveButton()->isEnabled());
        // ...and the pitch diameter sets the inner one.
        Retype(editor.Field(GeometryField::PitchDiameter), "40");
        // The outer diameter stays fixed and the inner one is mirrored about the new pitch
        // diameter: 2 * 40 - 50 = 30.
        QCOMPARE(editor.Field(GeometryField::InnerDiameter)->text(), QString("30"));
        // An outer diameter not above the inner one blocks adding and saving.
        Retype(editor.Field(GeometryField::OuterDiameter), "30");
        // The two diameters are equal here, 30 and 30, and that is already refused: the outer one
        // must be strictly larger.
        QVERIFY(!editor.AddButton()->isEnabled());
        QVERIFY(!editor.SaveButton()->isEnabled());
        Retype(editor.Field(GeometryField::OuterDiameter), "50");
        // The pitch diameter follows both edits, to 40 for 50 and 30, then back to 39 for 50 and
        // 28. The stored geometry is checked against this 39 further down.
        Retype(editor.Field(GeometryField::InnerDiameter), "28");
        QVERIFY(editor.AddButton()->isEnabled());

        // Saving without lines says why and writes nothing.
        prompter_.keys.clear();
        QVERIFY(!editor.Save());
        QCOMPARE(prompter_.keys, std::vector<std::string>{"guiLinesExpected"});
        QVERIFY(prompter_.asked.back().starts_with("Lines expected. Press \"Add\" button"));
        QCOMPARE(editor.MaskId(), std::int64_t{0});

        QTest::mouseClick(editor.AddButton(), Qt::LeftButton);
        QCOMPARE(editor.Lines()->rowCount(), 10);
        QCOMPARE(editor.Lines()->item(0, 0)->text(), QString("Outer ring defect"));
        // With 9 balls the outer ring coefficient is 9 / 2 * (1 - 7.94 / 39) = 3.58385, so this
        // also proves that the pitch diameter was recalculated.
        QCOMPARE(editor.Lines()->item(0, 1)->text(), QString("3.58385"));
        QCOMPARE(editor.Lines()->item(0, 3)->text(), QString("Yes"));
        QCOMPARE(editor.Lines()->item(5, 2)->text(), QString("Yes"));  // " (N)" lines are families
        QCOMPARE(editor.Lines()->item(5, 3)->text(), QString("No"));
        vmx::test::SaveScreenshot(&editor, "g4-linear-mask-editor");
        QVERIFY(editor.Save());
        const std::int64_t id = editor.MaskId();
        QVERIFY(id != 0);

        // What was stored loads back as the editor showed it.
        const auto stored = diag::LoadLinearMask(ctx_, id);
        QVERIFY(stored);
        QCOMPARE(stored->geometry.balls, 9);
        QCOMPARE(stored->geometry.pitchDiameter, 39.0f);
        QCOMPARE(stored->lines.size(), std::size_t{10});
        // The coefficient is kept as a float32, so the computed value is narrowed in the same way
        // before an exact comparison.
        QCOMPARE(stored->lines[0].coefficient, float(diag::BearingCoefficients(stored->geometry)[0]));
        QCOMPARE(stored->lines[6].name, std::string("Inner ring defect (N)"));
        // A family is marked by adding 1000 to its order. The inner ring gives 9 / 2 * (1 + 7.94 /
        // 39) = 5.41615, stored as about 1005.416. Neighbouring float32 values there lie about
        // 0.00006 apart, so subtracting 1000 again gives 5.41614. Families also start out
        // inactive.
        QVERIFY(stored->lines[6].coefficient > 1000 && !stored->lines[6].active);
        QCOMPARE(storage::MaskName(ctx_, id), std::optional<std::string>("6305"));

        // Line 1 of the blob: length byte and name, a zero, the float32 coefficient, the flag, zeros.
        const auto body = storage::LoadMask(ctx_, id);
        QVERIFY(body);
        // The blob is a 24-byte header followed by 60 bytes a line, 624 bytes for ten lines.
        // Changing either size makes masks already stored unreadable.
        QCOMPARE(body->data.size(), std::size_t{24 + 60 * 10});
        const std::uint8_t* line = body->data.data() + 24;
        QCOMPARE(int(line[0]), 17);
        QCOMPARE(std::string(reinterpret_cast<const char*>(line + 1), 17), std::string("Outer ring defect"));
        QCOMPARE(int(line[51]), 0);
        float coefficient = 0;
        // Copying the bytes avoids reading a float through a pointer into a byte buffer, which
        // would break the aliasing rules and might be misaligned.
        std::memcpy(&coefficient, line + 52, 4);
        QCOMPARE(coefficient, stored->lines[0].coefficient);
        QCOMPARE(int(line[56]), 1);
        QCOMPARE(int(line[57]) + int(line[58]) + int(line[59]), 0);

        // Opened again, the editor shows what was saved, "Harmonics" only for the families.
        LinearMaskEditor again(ctx_, prompter_, id);
        QCOMPARE(again.windowTitle(), QString("Edit set of coefficients"));
        QCOMPARE(again.Lines()->rowCount(), 10);
        // A family's order is kept as order + 1000 in a float32: its last decimal may move.
        QCOMPARE(again.Lines()->item(6, 1)->text(), QString("5.41614"));
        QCOMPARE(again.Lines()->item(6, 2)->text(), QString("Yes"));
        QCOMPARE(again.Lines()->item(1, 2)->text(), QString("No"));
        QCOMPARE(again.Field(GeometryField::InnerDiameter)->text(), QString("28"));
        // Masks live in the shared database, so a mask left here would turn up in the catalogues
        // of later tests.
        storage::DeleteMask(ctx_, id);
    }

    void maskChoiceFiltersAndSearchesByName() {
        const auto alpha = SpectrumMask(ctx_, point_, "Alpha", 0, 400, 100);
        SpectrumMask(ctx_, point_, "Beta", 1, 400, 100);      // another unit mode
        SpectrumMask(ctx_, point_, "Bravo", 0, 800, 100);     // more lines than the record can have
        SpectrumMask(ctx_, point_, "Alps", 0, 400, 200);      // another frequency range
        const auto alpine = SpectrumMask(ctx_, other_, "alpine", 0, 300, 100);
        const auto mid = SpectrumMask(ctx_, other_, "Midway", 0, 34, 100);

        std::vector<std::size_t> previews;
        // The filter holds the data kind, unit mode, lowest and highest frequency and number of
        // lines. Kind, mode and range must match, while the line count is an upper bound: 400, 300
        // and 34 pass, 800 does not.
        MaskChoiceDialog dialog(ctx_, prompter_, {vmx::records::DataKindFft, 0, 0, 100, 400});
        // Setting the callback draws the current row at once, which is why a preview is already
        // recorded before any row is changed.
        dialog.SetPreview([&](const std::vector<diag::SpectrumMaskEntry>& e) { previews.push_back(e.size()); });
        QCOMPARE(dialog.windowTitle(), QString("Mask select"));
        QCOMPARE(dialog.Grid()->rowCount(), 3);
        QStringList names;
        for (int r = 0; r < 3; ++r) names << dialog.Grid()->item(r, 1)->text();
        QCOMPARE(names, QStringList({"Alpha", "alpine", "Midway"}));
        QCOMPARE(previews.back(), std::size_t{400});  // the first row drawn

        // Typing finds the first name starting with the text, whatever the case.
        dialog.show();
        dialog.Grid()->setFocus();
        QTest::keyClicks(dialog.Grid(), "ALPI");
        // The search restarts with each key: "ALP" still fits Alpha, and only the "I" moves the
        // row on to alpine.
        QCOMPARE(dialog.CurrentId(), alpine);
        QCOMPARE(dialog.SearchLabel()->text(), QString("ПОИСК: ALPI"));
        QCOMPARE(previews.back(), std::size_t{300});
        QTest::keyClick(dialog.Grid(), Qt::Key_Backspace);
        QCOMPARE(dialog.SearchLabel()->text(), QString("ПОИСК: ALP"));
        // A shorter text is searched again from the top, so the row goes back to Alpha although
        // alpine also starts with "ALP".
        QCOMPARE(dialog.CurrentId(), alpha);
        QTest::keyClicks(dialog.Grid(), "x");  // nothing starts with "alpx": the row stays
        QCOMPARE(dialog.CurrentId(), alpha);
        QTest::keyClick(dialog.Grid(), Qt::Key_End);
        QCOMPARE(dialog.SearchLabel()->text(), QString("ПОИСК: "));
        // This finds Midway only because End has emptied the search text; added to the earlier
        // letters, "m" would match nothing.
        QTest::keyClicks(dialog.Grid(), "m");
        QCOMPARE(dialog.CurrentId(), mid);
        // Escape clears the search and returns to the first row, and the dialog remains usable.
        QTest::keyClick(dialog.Grid(), Qt::Key_Escape);
        QCOMPARE(dialog.CurrentId(), alpha);
        QCOMPARE(dialog.SearchLabel()->text(), QString("ПОИСК: "));

        // Without "Preview" nothing is drawn; "Select" returns the row, closing clears the preview.
        dialog.PreviewBox()->setChecked(false);
        // Turning the preview off sends an empty list, the signal for the receiver to remove the
        // mask it has drawn.
        QCOMPARE(previews.back(), std::size_t{0});
        dialog.SetCurrent(mid);
        QTest::mouseClick(dialog.findChild<QPushButton*>("btnSelect"), Qt::LeftButton);
        QCOMPARE(dialog.SelectedId(), mid);
        QCOMPARE(previews.back(), std::size_t{0});

        // Deleting from the choice asks first; the mask and its links go.
        MaskChoiceDialog again(ctx_, prompter_, {vmx::records::DataKindFft, 0, 0, 100, 400});
        again.SetCurrent(alpine);
        prompter_.answers["guiDeleteMask"] = vmx::app::Button::No;
        // A refusal must report false and leave the row in place; the same call then succeeds once
        // the answer is Yes.
        QVERIFY(!again.DeleteCurrent());
        prompter_.answers["guiDeleteMask"] = vmx::app::Button::Yes;
        QVERIFY(again.DeleteCurrent());
        QCOMPARE(prompter_.asked.back(), std::string("Delete mask \"alpine\" ?"));
        QCOMPARE(again.Grid()->rowCount(), 2);
        QVERIFY(storage::PointMasks(ctx_, other_).size() == 1);
        // Beta, Bravo and Alps were hidden by the filter but are still stored, so both points are
        // emptied through their links. The mask tab test expects to find only its own masks.
        for (const auto& m : storage::PointMasks(ctx_, point_)) storage::DeleteMask(ctx_, m.id);
        for (const auto& m : storage::PointMasks(ctx_, other_)) storage::DeleteMask(ctx_, m.id);
    }

    void defectEditorWritesFormulaLinesAndTheFirstTypeGetsLtypeMinusOne() {
        // The first LTYPE is -1 only while no defect type exists, so this test has to run before
        // anything else adds one.
        QVERIFY(storage::LevelTypes(ctx_, true).empty());
        DefectTypesDialog types(ctx_, prompter_);
        QCOMPARE(types.Grid()->rowCount(), 0);

        DefectEditor editor(ctx_, prompter_, 0);
        editor.NameEdit()->setText("Outer ring wear");
        // Three thresholds divide the scale into four zones, so the texts run from 0 to 3 and text
        // 3 belongs to the zone above the last threshold.
        editor.Zones()->Threshold(0)->setText("10");
        editor.Zones()->Threshold(1)->setText("20");
        editor.Zones()->Threshold(2)->setText("30");
        editor.Zones()->Text(3)->setPlainText("Replace the bearing");
        editor.AddLine();
        editor.Lines()->item(0, 0)->setText("Fout");
        editor.Lines()->item(0, 1)->setText("[Fout]*[Fvr]");
        editor.Lines()->item(0, 2)->setText("3");
        editor.AddLine();
        editor.Lines()->item(1, 0)->setText("2 Fvr");
        editor.Lines()->item(1, 1)->setText("2*[fvr]");

        // A harmonic count that is no 16-bit number is refused with the line named.
        editor.Lines()->item(1, 2)->setText("70000");
        QVERIFY(!editor.Save());
        QVERIFY(prompter_.asked.back().starts_with("Line 2:"));
        editor.Lines()->item(1, 2)->setText("0");
        QVERIFY(editor.Save());

        const auto stored = storage::ReadLevelType(ctx_, editor.TypeId());
        QVERIFY(stored);
        QCOMPARE(stored->ltype, -1);
        QCOMPARE(stored->dbm[1], std::optional<double>(20));
        QCOMPARE(stored->dbmRecommend[3], std::string("Replace the bearing"));
        // Each formula line takes a fixed 514 bytes in the blob, whatever the length of its name
        // and formula.
        QCOMPARE(stored->defectLines.size(), std::size_t{2 * 514});
        const auto lines = diag::DecodeDefectLines(stored->defectLines);
        // Names and formulas come back exactly as typed; the lower-case [fvr] of the second line
        // is not normalised.
        QCOMPARE(lines[0], (diag::DefectLine{"Fout", "[Fout]*[Fvr]", 3}));
        QCOMPARE(lines[1], (diag::DefectLine{"2 Fvr", "2*[fvr]", 0}));
        // The calculator reads the new type.
        const auto loaded = diag::LoadDefectTypes(ctx_);
        QCOMPARE(loaded.size(), std::size_t{1});
        QCOMPARE(loaded[0].thresholds, (std::array<int, 3>{10, 20, 30}));

        // The next type goes one below; the grid lists both; deleting is refused.
        DefectEditor second(ctx_, prompter_, 0);
        second.NameEdit()->setText("Cage wear");
        QVERIFY(second.Save());
        // Defect types are numbered downward, -1 and then -2, which keeps them apart from the
        // positive LTYPE values of bearing types. This one is saved without thresholds or lines,
        // so only the name was filled in.
        QCOMPARE(storage::ReadLevelType(ctx_, second.TypeId())->ltype, -2);
        // The list was opened while the table was empty and does not follow the editors by itself,
        // so it has to be reloaded.
        types.Reload();
        QCOMPARE(types.Grid()->rowCount(), 2);
        QCOMPARE(types.Grid()->item(0, 2)->text(), QString("20"));
        types.DeleteCurrent();
        QCOMPARE(prompter_.keys.back(), std::string("guiDefectNotDeleted"));
        QCOMPARE(storage::LevelTypes(ctx_, true).size(), std::size_t{2});
        QVERIFY(DefectEditor::PlaceholderHelp().contains("[Fball] - Ball or roller rotation frequency\n"));
    }

    void builtInBearingTypesAreNotDeleted() {
        storage::LevelTypeRow builtIn;
        // LTYPE 11 makes this a built-in type. DeleteCurrent refuses it with a message, whereas a
        // type the user inserts gets 12.
        builtIn.ltype = 11;
        builtIn.name = "Standard";
        builtIn.dbm = {15.0, 30.0, 40.0};
        const auto standard = storage::SaveLevelType(ctx_, builtIn);
        BearingTypesDialog dialog(ctx_, prompter_);
        QCOMPARE(dialog.Grid()->rowCount(), 1);  // defect types are not bearing types
        QCOMPARE(dialog.NameEdit()->text(), QString("Standard"));
        QVERIFY(!dialog.DeleteCurrent());
        QCOMPARE(prompter_.keys.back(), std::string("guiBuiltInBearingType"));
        QVERIFY(storage::ReadLevelType(ctx_, standard));

        // A type of one's own gets LTYPE 12 and can go again.
        dialog.InsertType();
        dialog.NameEdit()->setText("Fan bearing");
        dialog.DbmZones()->Threshold(0)->setText("12");
        dialog.DbcZones()->Threshold(2)->setText("abc");
        // Post checks both sets of thresholds before it writes: the valid dBm value 12 does not
        // get the row saved while a dBc field holds text.
        QVERIFY(!dialog.Post());
        QCOMPARE(prompter_.keys.back(), std::string("guiThresholdNotNumber"));
        // An empty threshold is allowed and means no value. It is stored as an absent optional and
        // not as 0.
        dialog.DbcZones()->Threshold(2)->setText("");
        QVERIFY(dialog.Post());
        QCOMPARE(dialog.Grid()->rowCount(), 2);
        const auto own = storage::ReadLevelType(ctx_, dialog.CurrentId());
        QCOMPARE(own->ltype, 12);
        QCOMPARE(own->dbm[0], std::optional<double>(12));
        QVERIFY(!own->dbc[2]);
        prompter_.answers["guiDeleteBearingType"] = vmx::app::Button::Yes;
        QVERIFY(dialog.DeleteCurrent());
        QCOMPARE(dialog.Grid()->rowCount(), 1);
    }

    void middleLineKeepsItsValuesAndHandsTheLineOver() {
        // A constant spectrum with a peak: the line must pass under the peak.
        vmx::records::TNodeData rec = vmx::records::CreateEmptyRecord(vmx::records::DataKindFft, 200, 0);
        for (std::size_t i = 0; i < 200; ++i) {
            rec.X[i] = double(i + 1);
            // The spectrum is flat at 2 apart from a peak of 50 at index 100, so a line that
            // followed the peak would stand out clearly.
            rec.A[i] = rec.V[i] = rec.S[i] = i == 100 ? 50.0 : 2.0;
        }
        std::vector<double> shown;
        {
            MiddleLineDialog dialog(rec, vmx::records::QuantityA);
            // These are the defaults, which hold only while the ini file has no "MiddleLine"
            // values. The shift of 21 is already three times the 7 passes.
            const auto p = dialog.Params();
            QCOMPARE(p.passes, 7);
            QCOMPARE(p.shift, 21);
            QCOMPARE(p.k1, 0.7285);
            QCOMPARE(p.k2, 0.13575);
            dialog.SetPreview([&](const std::vector<double>& line) { shown = line; });
            dialog.QuantityBox()->setValue(2);  // the shift follows as three times the passes
            QCOMPARE(dialog.SkewBox()->value(), 6);
            QTest::mouseClick(dialog.findChild<QPushButton*>("btnCreate"), Qt::LeftButton);
            // The preview must get exactly what MiddleLine returns for the parameters now in the
            // dialog, so the result is compared without a tolerance.
            QCOMPARE(shown, vmx::diagnostics::MiddleLine(rec, vmx::records::QuantityA, dialog.Params()));
            QCOMPARE(shown.size(), std::size_t{200});
            QVERIFY(shown[100 - 6] < 20.0);
        }
        // The next dialog starts with what was used last.
        MiddleLineDialog next(rec, vmx::records::QuantityA);
        // The values travel through the ini file, not through the dialog object, which was
        // destroyed at the end of the block above.
        QCOMPARE(next.Params().passes, 2);
        QCOMPARE(next.Params().shift, 6);
        vmx::app::IniFile ini(vmx::app::Home::IniFile());
        // Erasing the section and saving restores the defaults for any dialog opened later in the
        // same home.
        ini.EraseSection("MiddleLine");
        ini.Save();
    }

    void activeLinesAndTheChoosingCatalogue() {
        diag::LinearMask bearing;
        // The geometry is filled in directly, so nothing couples the diameters here and the pitch
        // diameter must be given as the middle of 28 and 50.
        bearing.geometry = {9, 7.94f, 0, 39, 28, 50};
        bearing.lines = diag::StandardBearingLines(bearing.geometry);
        const auto first = diag::CreateLinearMask(ctx_, "6205", bearing);
        const auto second = diag::CreateLinearMask(ctx_, "6305", bearing);

        // Each check draws the mask as it stands; "Save" writes the flags, closing hides the lines.
        std::vector<std::size_t> drawn;
        std::vector<bool> lastFlags;
        // Both masks have the same lines and differ only in name, so the dialog is opened on the
        // second and the first serves as the control.
        ActiveLinesDialog lines(ctx_, second);
        lines.SetPreview([&](const diag::LinearMask& m) {
            drawn.push_back(m.lines.size());
            lastFlags.clear();
            for (const auto& l : m.lines) lastFlags.push_back(l.active);
        });
        QCOMPARE(lines.List()->count(), 10);
        lines.List()->item(6)->setCheckState(Qt::Checked);
        QCOMPARE(drawn.back(), std::size_t{10});
        QVERIFY(lastFlags[6]);
        QVERIFY(lines.Save());
        // An empty mask is the request to take the lines off the graph; saving closes the dialog
        // and sends it.
        QCOMPARE(drawn.back(), std::size_t{0});
        QVERIFY(diag::LoadLinearMask(ctx_, second)->lines[6].active);
        QVERIFY(!diag::LoadLinearMask(ctx_, first)->lines[6].active);

        // From the spectrum window: positioned on the point's mask, each row previewed.
        LinearMaskCatalogue choose(ctx_, prompter_, LinearMaskUse::Choose);
        std::vector<std::string> previewed;
        // The row is chosen before the callback is set, so the first preview is already that of
        // the second mask.
        choose.SetCurrent(second);
        choose.SetPreview([&](const diag::LinearMask& m) {
            previewed.push_back(m.lines.empty() ? std::string() : m.lines[6].active ? "6305" : "6205");
        });
        QCOMPARE(previewed.back(), std::string("6305"));
        choose.SetCurrent(first);
        QCOMPARE(previewed.back(), std::string("6205"));
        QTest::mouseClick(choose.findChild<QPushButton*>("btnSelect"), Qt::LeftButton);
        QCOMPARE(choose.SelectedId(), first);
        QCOMPARE(previewed.back(), std::string());

        // The bearing picker has its own caption and no preview.
        LinearMaskCatalogue picker(ctx_, prompter_, LinearMaskUse::Bearing);
        QCOMPARE(picker.windowTitle(), QString("Bearings (linear masks parameters)"));
        QVERIFY(picker.findChild<QPushButton*>("btnSelect")->isEnabled());
        QVERIFY(picker.findChild<QCheckBox*>("chkPreview")->isHidden());
        storage::DeleteMask(ctx_, first);
        storage::DeleteMask(ctx_, second);
    }

    // "Copy" puts a duplicate of the current mask under a name of its own into the catalogue and
    // makes it current; the bearing picker has no "Copy".
    void catalogueCopiesTheCurrentMask() {
        diag::LinearMask bearing;
        bearing.geometry = {9, 7.94f, 0, 39, 28, 50};
        bearing.lines = diag::StandardBearingLines(bearing.geometry);
        const auto original = diag::CreateLinearMask(ctx_, "6206", bearing);

        LinearMaskCatalogue catalogue(ctx_, prompter_, LinearMaskUse::Browse);
        // Counted before copying, because the check is for one more row and not for a fixed total.
        const int rows = catalogue.Grid()->rowCount();
        catalogue.SetCurrent(original);
        // The window has not been shown yet, so isVisible would be false for its children.
        // isVisibleTo asks whether the button would appear once it is.
        QVERIFY(catalogue.CopyButton()->isVisibleTo(&catalogue) && catalogue.CopyButton()->isEnabled());
        QTest::mouseClick(catalogue.CopyButton(), Qt::LeftButton);
        const std::int64_t copy = catalogue.CurrentId();
        QVERIFY(copy != 0 && copy != original);
        QCOMPARE(catalogue.Grid()->rowCount(), rows + 1);
        // The name 6206 is taken by the original, so the copy gets a number after it. The current
        // row must already be the copy.
        QCOMPARE(catalogue.Grid()->item(catalogue.Grid()->currentRow(), 1)->text(), QString("6206 (2)"));
        QCOMPARE(diag::LoadLinearMask(ctx_, copy)->lines, bearing.lines);
        QCOMPARE(catalogue.SelectedId(), std::int64_t{0});  // copying chooses nothing
        catalogue.show();
        // Pending events are handled first so that the window is laid out and painted before the
        // screenshot.
        QCoreApplication::processEvents();
        vmx::test::SaveScreenshot(&catalogue, "p5-catalogue-copy");
        catalogue.hide();

        LinearMaskCatalogue picker(ctx_, prompter_, LinearMaskUse::Bearing);
        QVERIFY(picker.CopyButton()->isHidden());
        storage::DeleteMask(ctx_, original);
        storage::DeleteMask(ctx_, copy);
    }

    void maskTabListsUnlinksAndDeletes() {
        diag::LinearMask bearing;
        bearing.geometry = {9, 7.94f, 0, 39, 28, 50};
        bearing.lines = diag::StandardBearingLines(bearing.geometry);
        // Creating a linear mask puts it in the catalogue without linking it, so both points are
        // linked by hand. The spectrum mask below gets its link from the save.
        const auto linear = diag::CreateLinearMask(ctx_, "6305", bearing);
        diag::SetLink(ctx_, point_, 0, linear);
        diag::SetLink(ctx_, other_, 0, linear);
        const auto velocity = SpectrumMask(ctx_, point_, "Pump V", 1, 800, 400);

        NodePages pages;
        pages.SetPrompter(&prompter_);
        pages.resize(900, 420);
        pages.show();
        pages.ShowNode(ctx_, 3, point_, false);
        QVERIFY(pages.TabVisible(kTabMask));
        QVERIFY(pages.ActivateTab(kTabMask));
        MaskPage* page = pages.Masks();
        QStringList captions;
        for (int r = 0; r < page->List()->count(); ++r) captions << page->List()->item(r)->text();
        QCOMPARE(captions, QStringList({"Linear - 6305", "FFT [V] - Pump V"}));

        // A spectrum mask shows its shape: 800 lines are position 3 of the up-down.
        page->List()->setCurrentRow(1);
        QCOMPARE(page->LineCountBox()->value(), 3);
        QCOMPARE(page->LineCountLabel()->text(), QString("800"));
        QCOMPARE(page->MaxFrequencyBox()->value(), 400);
        QCOMPARE(page->ModeBox()->currentText(), QString("V"));
        QCoreApplication::processEvents();
        vmx::test::SaveScreenshot(&pages, "g4-mask-tab");
        // One step up doubles the line count, from 800 at position 3 to 1600 at position 4.
        page->LineCountBox()->setValue(4);
        QCOMPARE(page->LineCountLabel()->text(), QString("1600"));
        // Linear masks open in their editor; spectrum masks need a graph window attached.
        QVERIFY(!page->ShowMaskButton()->isEnabled());
        page->List()->setCurrentRow(0);
        QVERIFY(page->ShowMaskButton()->isEnabled());

        // Renaming rewrites the entry.
        page->List()->setCurrentRow(1);
        // The prompter hands out this name when the page asks for one, so no input window opens.
        prompter_.names = {"Pump V 2"};
        QVERIFY(page->RenameCurrent());
        QCOMPARE(page->List()->item(1)->text(), QString("FFT [V] - Pump V 2"));

        // Unlinking the linear mask keeps it in the catalogue and for the other point.
        QSignalSpy changed(&pages, &NodePages::pointMasksChanged);
        page->List()->setCurrentRow(0);
        prompter_.answers["guiUnlinkMask"] = vmx::app::Button::Yes;
        QVERIFY(page->UnlinkCurrent());
        QCOMPARE(prompter_.asked.back(), std::string("Unlink mask \"6305\" from the point?"));
        QVERIFY(storage::MaskName(ctx_, linear));
        QCOMPARE(storage::PointMasks(ctx_, other_).size(), std::size_t{1});
        QCOMPARE(page->List()->count(), 1);
        // The spy was created after the rename, so the single signal counted is the one from
        // unlinking. Its second argument says whether the point still has masks: true here with
        // the spectrum mask left, false after the deletion below.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.last().at(1).toBool(), true);

        // Deleting the last one takes its links and leaves the point without masks.
        prompter_.answers["guiDeleteMask"] = vmx::app::Button::Yes;
        QVERIFY(page->DeleteCurrent());
        QCOMPARE(prompter_.asked.back(), std::string("Delete mask \"Pump V 2\" ?"));
        QVERIFY(!storage::MaskName(ctx_, velocity));
        QVERIFY(storage::PointMasks(ctx_, point_).empty());
        // The one remaining row is a placeholder and not a mask, so the list and the unlink button
        // must be disabled, or an action could start with no mask behind it.
        QCOMPARE(page->List()->count(), 1);
        QCOMPARE(page->List()->item(0)->text(), QString("(masks not defined)"));
        QVERIFY(!page->List()->isEnabled());
        QVERIFY(!page->findChild<QPushButton*>("btnUnlinkMask")->isEnabled());
        QCOMPARE(changed.last().at(1).toBool(), false);

        // Deleting a mask from the catalogue takes the other point's link with it.
        LinearMaskCatalogue catalogue(ctx_, prompter_, LinearMaskUse::Browse);
        // Opened for browsing, the catalogue has no caller waiting for a mask, so there is nothing
        // to select for.
        QVERIFY(!catalogue.findChild<QPushButton*>("btnSelect")->isEnabled());
        catalogue.SetCurrent(linear);
        // Of the two links made at the start, the one from point_ went with the unlinking and the
        // one from other_ is left.
        QCOMPARE(LinksTo(linear), std::int64_t{1});
        QVERIFY(catalogue.DeleteCurrent());
        QCOMPARE(LinksTo(linear), std::int64_t{0});
        QVERIFY(!storage::MaskName(ctx_, linear));

        // Measurements have no "Mask" tab.
        pages.ShowNode(ctx_, 2, route_, false);
        QVERIFY(!pages.TabVisible(kTabMask));
    }
};

// The test class is declared in this source file with Q_OBJECT, so the moc output has to be
// included after it; without that its meta-object code would be undefined at link time.
QTEST_MAIN(DiagnosticsDialogsTest)
#include "diagnostics_dialogs_test.moc"
