/*
 * Exercises masks, the stored limits that spectra are compared with, from saving and lookup to the
 * alarm written back to a measurement. A lookup starts from a point, follows its links to masks
 * and picks one that suits the record; the check then turns the largest excess in percent into a
 * state from 1 to 3. Linear masks, which hold named lines for a bearing geometry, are covered by
 * the copy and renaming tests. The tests share the fixture's database helpers, and many compare
 * raw column values to see what a call really stored.
 */
#include "diag_fixture.h"

#include "base/date_time.h"
#include "diagnostics/bearing.h"
#include "storage/diagnostics_rows.h"

namespace vmx::diagnostics::test {
namespace {

using MasksTest = DiagDb;

// The mask need not have the record's exact line count: this 800-line mask serves records of 401,
// 800, 801 and 3200 lines, but not those of 400 or 6401. The quantity and the upper frequency
// limit must agree as well.
TEST_F(MasksTest, LookupByLineCountKindModeAndLimits) {
    const std::int64_t point = Point();
    const std::int64_t mask800 = SpectrumMaskRow(point, std::vector<float>(800, 1.0f), records::QuantityV);
    struct Case {
        int lines;
        int mode;
        int freqMax;
        bool found;
    };
    const Case cases[] = {
        {401, 1, 400, true},   {800, 1, 400, true},  {3200, 1, 400, true}, {400, 1, 400, false},
        {100, 1, 400, false},  {801, 1, 400, true},  {800, 0, 400, false}, {800, 1, 500, false},
        {6401, 1, 400, false},
    };
    for (const auto& c : cases) {
        const auto rec = Spectrum(std::vector<double>(static_cast<std::size_t>(c.lines), 1.0), 2, c.freqMax);
        EXPECT_EQ(FindMask(data_, point, kSpectrumMask, rec, c.mode), c.found ? mask800 : 0)
            << c.lines << " lines, mode " << c.mode;
    }
    auto rec = Spectrum(std::vector<double>(800, 1.0));
    EXPECT_EQ(FindMask(data_, point, kSpectrumMask, rec, kAnyMode), mask800);
    rec.DataKind = records::DataKindSignal;
    // Even with any mode allowed, the data kind still has to match.
    EXPECT_EQ(FindMask(data_, point, kSpectrumMask, rec, kAnyMode), 0);
    EXPECT_EQ(FindMask(data_, Point(), kSpectrumMask, Spectrum(std::vector<double>(800, 1.0)), 1), 0);
}

// Of two V masks linked to the same point, the one linked first is used. Unlinking it brings the
// second into play without any other change.
TEST_F(MasksTest, ModeChoiceAndFirstLinkWins) {
    const std::int64_t point = Point();
    const std::int64_t a = SpectrumMaskRow(point, std::vector<float>(400, 1.0f), records::QuantityA);
    const std::int64_t v1 = SpectrumMaskRow(point, std::vector<float>(400, 1.0f), records::QuantityV);
    const std::int64_t v2 = SpectrumMaskRow(point, std::vector<float>(400, 1.0f), records::QuantityV);
    const auto rec = Spectrum(std::vector<double>(400, 1.0));
    EXPECT_EQ(FindMask(data_, point, kSpectrumMask, rec, records::QuantityA), a);
    EXPECT_EQ(FindMask(data_, point, kSpectrumMask, rec, records::QuantityV), v1);
    SetLink(data_, point, v1, 0);
    EXPECT_EQ(FindMask(data_, point, kSpectrumMask, rec, records::QuantityV), v2);
    // Unlinking the last mask leaves it in the catalogue.
    SetLink(data_, point, v2, 0);
    SetLink(data_, point, a, 0);
    EXPECT_TRUE(storage::PointMasks(data_, point).empty());
    EXPECT_TRUE(MaskName(data_, v2).has_value());
}

TEST_F(MasksTest, SaveLoadAndList) {
    const std::int64_t point = Point();
    const auto rec = Spectrum(std::vector<double>(400, 1.0));
    const std::vector<SpectrumMaskEntry> entries(400, SpectrumMaskEntry{1, 2});
    // An id of 0 is the answer to a refused save: here for no entries, next for no point, and
    // further down for an id that is not in the catalogue.
    EXPECT_EQ(SaveSpectrumMask(data_, {}, rec, point, 1, 0, "none"), 0);
    EXPECT_EQ(SaveSpectrumMask(data_, entries, rec, 0, 1, 0, "none"), 0);
    const double before = base::NowDayCount();
    const std::int64_t id = SaveSpectrumMask(data_, entries, rec, point, 1, 0, "Pump V");
    ASSERT_NE(id, 0);
    // A saved mask is dated; saving it again keeps its date.
    const storage::Value date = One("SELECT Date FROM Masks WHERE ID = ?", id);
    ASSERT_TRUE(std::holds_alternative<double>(date));
    // The slack of 1e-6 days is about 0.09 seconds.
    EXPECT_GT(std::get<double>(date), before - 1e-6);
    // A recognisable old date is planted so that a second save which stamped the row anew would
    // show.
    storage::RawSql(data_).Exec("UPDATE Masks SET Date = 40000.5 WHERE ID = " + std::to_string(id));
    // Passing the id of an existing mask overwrites that row and returns the same id, where 0
    // asked for a new one.
    EXPECT_EQ(SaveSpectrumMask(data_, entries, rec, point, 1, id, "Pump V"), id);
    EXPECT_EQ(One("SELECT Date FROM Masks WHERE ID = ?", id), storage::Value{40000.5});
    EXPECT_EQ(FindMask(data_, point, kSpectrumMask, rec, 1), id);
    EXPECT_EQ(LoadSpectrumMask(data_, id), entries);
    EXPECT_EQ(SaveSpectrumMask(data_, entries, rec, point, 1, id + 100, "ghost"), 0);

    LinearMask lm;
    lm.geometry = {9, 7.94f, 0, 39, 30, 48};
    lm.lines = StandardBearingLines(lm.geometry);
    const std::int64_t linear = LinearMaskRow(point, lm);
    // Each loader accepts only its own kind of mask, so a linear id yields no spectrum entries.
    EXPECT_FALSE(LoadSpectrumMask(data_, linear).has_value());
    EXPECT_EQ(LoadLinearMask(data_, linear)->lines, lm.lines);
    const auto names = MaskNamesFor(data_, rec, point);
    // The spectrum names are indexed by quantity: the mask was saved for V, which is 1, so the
    // slot for A stays empty.
    EXPECT_EQ(names.spectrum[1], "Pump V");
    EXPECT_FALSE(names.spectrum[0].has_value());
    EXPECT_EQ(names.linear, "bearing");

    // The parameter list finds the point through the measurement.
    auto measured = rec;
    measured.Id = static_cast<std::int32_t>(Measurement(point));
    DatabaseMaskNames byRecord(data_);
    EXPECT_EQ(byRecord.MasksOf(measured).spectrum[1], "Pump V");
    EXPECT_EQ(byRecord.MasksOf(measured).linear, "bearing");
    // No measurement has this id, so there is no point to take names from.
    measured.Id += 1;
    EXPECT_FALSE(byRecord.MasksOf(measured).linear.has_value());

    const auto list = storage::PointMasks(data_, point);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(MaskListCaption(list[1]), "Linear - bearing");
    EXPECT_NE(MaskListCaption(list[0]).find(" [V] - Pump V"), std::string::npos);
}

// A trailing number in brackets is cut off first, then the smallest free number from 2 upward is
// appended. For 6205 (2) the base is 6205; 2 is taken and 3 is free, although 4 is taken too.
TEST_F(MasksTest, CopyNames) {
    const std::vector<std::string> taken{"6205", "6205 (2)", "6205 (4)", "Pump (x)"};
    const std::pair<const char*, const char*> cases[] = {
        {"6206", "6206 (2)"},          // a name of its own: (2)
        {"6205", "6205 (3)"},          // the smallest free number
        {"6205 (2)", "6205 (3)"},      // a copy's number is replaced, not added to
        {"Pump (x)", "Pump (x) (2)"},  // brackets without a number belong to the name
        {"", " (2)"},
    };
    for (const auto& [name, copy] : cases) EXPECT_EQ(UniqueCopyName(name, taken), copy) << name;
}

TEST_F(MasksTest, CopyOfALinearMask) {
    const std::int64_t point = Point();
    LinearMask lm;
    lm.geometry = {9, 7.94f, 0, 39, 30, 48};
    lm.lines = StandardBearingLines(lm.geometry);
    const std::int64_t original = LinearMaskRow(point, lm);
    storage::RawSql(data_).Exec("UPDATE Masks SET Date = 40000.5 WHERE ID = " + std::to_string(original));
    const double before = base::NowDayCount();

    const std::int64_t copy = CopyLinearMask(data_, original);
    ASSERT_NE(copy, 0);
    EXPECT_NE(copy, original);
    const std::string data = "SELECT Data FROM Masks WHERE ID = ?";
    // The body is compared as stored, so the copy must match it exactly and not just decode to the
    // same lines.
    EXPECT_EQ(One(data, copy), One(data, original));
    EXPECT_EQ(One("SELECT LinesCount FROM Masks WHERE ID = ?", copy), storage::Value{std::int64_t{10}});
    EXPECT_EQ(storage::MaskName(data_, copy), "bearing (2)");
    // The copy is dated when it is made and does not inherit the 40000.5 planted on the original.
    EXPECT_GT(std::get<double>(One("SELECT Date FROM Masks WHERE ID = ?", copy)), before - 1e-6);
    EXPECT_EQ(LoadLinearMask(data_, copy)->lines, lm.lines);
    // The copy is the catalogue's: the point keeps its own link only.
    const auto links = storage::PointMasks(data_, point);
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].id, original);

    EXPECT_EQ(storage::MaskName(data_, CopyLinearMask(data_, original)), "bearing (3)");
    // Copying the copy named bearing (2) starts again from bearing; 2 and 3 are in use by now, so
    // it becomes 4.
    EXPECT_EQ(storage::MaskName(data_, CopyLinearMask(data_, copy)), "bearing (4)");
    // Only linear masks are copied, and only existing ones.
    const std::int64_t spectrum = SpectrumMaskRow(0, std::vector<float>(10, 1.0f), 0);
    EXPECT_EQ(CopyLinearMask(data_, spectrum), 0);
    EXPECT_EQ(CopyLinearMask(data_, copy + 100), 0);
}

TEST_F(MasksTest, CheckSetsTheAlarmState) {
    const std::int64_t point = Point();
    // Masks of 400 entries at 1.0 in A and 2.0 in V; a zero entry at line 3 of A.
    std::vector<float> maskA(400, 1.0f);
    maskA[2] = 0;
    SpectrumMaskRow(point, maskA, records::QuantityA);
    SpectrumMaskRow(point, std::vector<float>(400, 2.0f), records::QuantityV);
    struct Case {
        std::size_t line;
        double value;
        double excess;
        int alarm;
    };
    const Case cases[] = {
        {0, 1.0, 0, 1},    // equal is not above
        {0, 1.05, 5, 2},   // 5 % over A
        {0, 1.09, 9, 2},
        {0, 1.2, 20, 3},
        {2, 50.0, 0, 1},   // over a zero entry: no reference, no division
        {399, 1.5, 50, 3}, // the last line counts
    };
    for (const auto& c : cases) {
        auto rec = Spectrum(std::vector<double>(400, 0.5));
        rec.A[c.line] = c.value;
        const auto r = CheckMasks(data_, rec, point);
        EXPECT_NEAR(r.largestExcess, c.excess, 1e-9) << c.line << " " << c.value;
        EXPECT_EQ(r.alarm, c.alarm) << c.line << " " << c.value;
        // Both masks count as used even though only A rises above its limit.
        EXPECT_EQ(r.masksUsed, 2);
    }
    // V and S are checked too; S has no mask.
    auto rec = Spectrum(std::vector<double>(400, 0.5));
    rec.V[7] = 3.0;
    rec.S[7] = 100.0;
    // V gives (3 - 2) / 2 = 50 percent. The far larger value in S is ignored, having no mask to be
    // measured against.
    EXPECT_NEAR(CheckMasks(data_, rec, point).largestExcess, 50, 1e-9);
    // Without masks, and for kinds the check does not cover, the state is normal.
    EXPECT_EQ(CheckMasks(data_, Spectrum(std::vector<double>(400, 9.0)), Point()).alarm, 1);
    rec.DataKind = records::DataKindSignal;
    EXPECT_EQ(CheckMasks(data_, rec, point).alarm, 1);
}

TEST_F(MasksTest, CheckOfShortMasksAndOctaveSpectra) {
    const std::int64_t point = Point();
    // A mask row claiming 400 lines with a body of 3 entries: the rest reads as no reference.
    SpectrumMaskRow(point, {1.0f, 1.0f, 1.0f}, records::QuantityA, records::DataKindFft, 2, 400, 400);
    auto rec = Spectrum(std::vector<double>(400, 5.0));
    const auto r = CheckMasks(data_, rec, point);
    // Only the first three lines have a reference: (5 - 1) / 1 is 400 percent. The other 397 lines
    // are just as high and add nothing.
    EXPECT_NEAR(r.largestExcess, 400, 1e-9);

    // 1/3 octave: only the record's own quantity.
    records::TNodeData oct = records::CreateEmptyRecord(records::DataKindOctave, 34, records::QuantityV);
    for (std::size_t i = 0; i < 34; ++i) {
        oct.X[i] = records::kOctaveCentres[i];
        oct.OctaveValues[i] = 1.0;
    }
    oct.OctaveValues[5] = 1.3;
    SpectrumMaskRow(point, std::vector<float>(34, 1.0f), records::QuantityV, records::DataKindOctave, 0, 0);
    // This mask for A is a decoy: measured against 0.1, the bands would be at least 900 percent
    // over, so using it would spoil the expected 30.
    SpectrumMaskRow(point, std::vector<float>(34, 0.1f), records::QuantityA, records::DataKindOctave, 0, 0);
    const auto o = CheckMasks(data_, oct, point);
    EXPECT_NEAR(o.largestExcess, 30, 1e-4);
    EXPECT_EQ(o.alarm, 3);
    EXPECT_EQ(o.masksUsed, 1);
}

// Exactly 10 percent still gives state 2. The mask is 100 so that the limit can be hit exactly;
// with 1.0 and 1.1, binary rounding would put the excess slightly above 10.
TEST_F(MasksTest, TenPercentOverIsTheLastWarning) {
    const std::int64_t point = Point();
    SpectrumMaskRow(point, std::vector<float>(400, 100.0f), records::QuantityA);
    const std::pair<double, int> cases[] = {{110.0, 2}, {111.0, 3}};
    for (const auto& [value, alarm] : cases) {
        auto rec = Spectrum(std::vector<double>(400, 50.0));
        rec.A[5] = value;
        EXPECT_EQ(CheckMasks(data_, rec, point).alarm, alarm) << value;
    }
}

TEST_F(MasksTest, StoredAlarmKeepsTheModificationDate) {
    const std::int64_t point = Point();
    const std::int64_t m = Measurement(point);
    // A known date is planted so that any change made by storing the alarm would be visible.
    storage::RawSql(data_).Exec("UPDATE Measurements SET MODIFICATION_DATE = 100");
    StoreAlarm(data_, m, 3);
    EXPECT_EQ(storage::ReadMeasurementRow(data_, m)->alarm, 3);
    EXPECT_EQ(One("SELECT MODIFICATION_DATE FROM Measurements WHERE ID = ?", m), storage::Value{100.0});
    EXPECT_EQ(storage::MeasurementPointId(data_, m), point);
    EXPECT_FALSE(storage::MeasurementPointId(data_, m + 1).has_value());
}

TEST_F(MasksTest, ShownSpectrumGetsItsAlarmFromTheMasks) {
    const std::int64_t point = Point();
    SpectrumMaskRow(point, std::vector<float>(400, 1.0f), records::QuantityA);
    const std::int64_t m = Measurement(point);
    // Reads the row again on each call, so the checks see what is in the database and not the
    // returned value.
    auto storedAlarm = [&] { return storage::ReadMeasurementRow(data_, m)->alarm; };
    auto rec = Spectrum(std::vector<double>(400, 0.5));
    rec.Level = 4;
    rec.Id = static_cast<std::int32_t>(m);
    rec.A[10] = 1.5;  // 50 % over the mask
    EXPECT_EQ(EvaluateSpectrumAlarm(data_, rec), 3);
    EXPECT_EQ(storedAlarm(), 3);
    rec.A[10] = 0.5;
    // The state follows the latest evaluation down as well as up; an earlier 3 does not stick.
    EXPECT_EQ(EvaluateSpectrumAlarm(data_, rec), 1);
    EXPECT_EQ(storedAlarm(), 1);

    // Templates, other kinds and rows without a point are left as they are.
    rec.A[10] = 1.5;
    rec.IsTemplate = 1;
    EXPECT_FALSE(EvaluateSpectrumAlarm(data_, rec).has_value());
    rec.IsTemplate = 0;
    rec.DataKind = records::DataKindSignal;
    EXPECT_FALSE(EvaluateSpectrumAlarm(data_, rec).has_value());
    rec.DataKind = records::DataKindFft;
    rec.Id = static_cast<std::int32_t>(m + 100);
    EXPECT_FALSE(EvaluateSpectrumAlarm(data_, rec).has_value());
    EXPECT_EQ(storedAlarm(), 1);
}

// The renaming goes by line count: a mask with ten lines gets the standard names in the current
// language, and one with five keeps its own. The result is the number of masks rewritten.
TEST_F(MasksTest, ReferenceProcessingRewritesTenLineNamesOnly) {
    LinearMask ten;
    ten.geometry = {8, 6, 0, 30, 22, 38};
    ten.lines = StandardBearingLines(ten.geometry);
    // A name that no standard line has makes it visible which masks were touched.
    for (auto& l : ten.lines) l.name = "my line";
    ten.lines[3].active = true;
    LinearMask five = ten;
    five.lines.resize(5);
    const std::int64_t tenId = LinearMaskRow(0, ten);
    const std::int64_t fiveId = LinearMaskRow(0, five);

    app::TextTable::Instance().SetLanguage(app::Language::Russian);
    EXPECT_EQ(ProcessLinearMaskReference(data_), 1);
    const auto back = LoadLinearMask(data_, tenId);
    ASSERT_TRUE(back.has_value());
    ASSERT_EQ(back->lines.size(), 10u);
    EXPECT_EQ(back->lines[0].name, "Дефект наружного кольца");
    EXPECT_EQ(back->lines[4].name, "Частота вращения");
    EXPECT_EQ(back->lines[9].name, "Частота вращения (N)");
    // Only names may change; coefficients and active flags must survive the rewrite, including the
    // flag switched on above.
    for (std::size_t i = 0; i < 10; ++i) {
        EXPECT_EQ(back->lines[i].coefficient, ten.lines[i].coefficient);
        EXPECT_EQ(back->lines[i].active, ten.lines[i].active);
    }
    EXPECT_EQ(back->geometry, ten.geometry);
    EXPECT_EQ(LoadLinearMask(data_, fiveId)->lines[0].name, "my line");
}

}  // namespace
}  // namespace vmx::diagnostics::test
