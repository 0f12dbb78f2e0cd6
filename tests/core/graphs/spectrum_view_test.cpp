#include "graphs/spectrum_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "core/diagnostics/diag_fixture.h"
#include "diagnostics/bearing.h"
#include "diagnostics/defect_types.h"
#include "graphs/spectrum_mask.h"
#include "records/coefficients.h"
#include "support/scripted_prompter.h"

namespace vmx::graphs {
namespace {

using diagnostics::test::DiagDb;
using diagnostics::test::Spectrum;
using records::ChartPoint;

std::vector<double> Flat(std::size_t n, double v = 1) { return std::vector<double>(n, v); }
// Line i carries the value i.
std::vector<double> Ramp(std::size_t n) {
    std::vector<double> values(n);
    for (std::size_t i = 0; i < n; ++i) values[i] = static_cast<double>(i);
    return values;
}

class SpectrumViewTest : public DiagDb {
protected:
    // An FFT spectrum of the values (line k at k Hz) stored under a fresh point.
    records::TNodeData Stored(const std::vector<double>& values, double tacho = 0) {
        point_ = Point(tacho);
        records::TNodeData rec = Spectrum(values);
        rec.Id = static_cast<std::int32_t>(Measurement(point_));
        rec.Name = "2026/12/15 10:00:00 - FFT";
        return rec;
    }
    std::vector<float> StoredMask(std::int64_t id) {
        std::vector<float> out;
        const auto entries = diagnostics::LoadSpectrumMask(data_, id);
        if (entries)
            for (const auto& e : *entries) out.push_back(e.amplitude);
        return out;
    }
    std::vector<double> MaskYs(const SpectrumView& v) {
        std::vector<double> out;
        for (const ChartPoint& p : v.MaskPoints()) out.push_back(p.y);
        return out;
    }

    std::int64_t point_ = 0;
    test::ScriptedPrompter prompter_;
};

TEST_F(SpectrumViewTest, MaskFromASinglePeak) {
    struct Case {
        int dx;
        double dy;
        std::vector<double> expected;
    };
    // MaxY is 8: MaskDY 5 lifts by 0.4.
    const std::vector<Case> cases{
        {2, 0, {1, 1, 1, 8, 8, 8, 8, 8, 1, 1}},
        {0, 0, {1, 1, 1, 1, 1, 8, 1, 1, 1, 1}},
        {1, 5, {1.4, 1.4, 1.4, 1.4, 8.4, 8.4, 8.4, 1.4, 1.4, 1.4}},
        {20, 0, Flat(10, 8)},
    };
    std::vector<double> values = Flat(10);
    values[5] = 8;
    const auto rec = Stored(values);
    for (const Case& c : cases) {
        SpectrumView v(data_, prompter_);
        v.SetRecord(rec);
        v.SetMaskDX(c.dx);
        v.SetMaskDY(c.dy);
        v.CreateMask();
        EXPECT_FALSE(v.MaskSaved());
        const auto ys = MaskYs(v);
        ASSERT_EQ(ys.size(), c.expected.size());
        for (std::size_t i = 0; i < ys.size(); ++i) EXPECT_NEAR(ys[i], c.expected[i], 1e-12) << c.dx << " at " << i;
        EXPECT_DOUBLE_EQ(v.MaskPoints()[3].x, 4);  // at the lines' own X
    }
}

TEST_F(SpectrumViewTest, GeneralLevelOfTheSelectedBand) {
    // With the default references 0.3136 m/s^2 is 60 dB and 3.136 is 80 dB.
    const auto rec = Stored({0.3136, 3.136, 3.136, 0.3136});
    SpectrumView v(data_, prompter_);
    v.SetRecord(rec);
    EXPECT_NEAR(v.GeneralLevel(), std::sqrt(2 * 0.3136 * 0.3136 + 2 * 3.136 * 3.136), 1e-9);  // the whole record
    v.SetStartX(1.5);
    v.SetEndX(3);  // lines 2 and 3
    EXPECT_NEAR(v.GeneralLevel(), std::sqrt(2) * 3.136, 1e-9);
    ASSERT_TRUE(v.SetDecibels(true));
    EXPECT_NEAR(v.GeneralLevel(), std::sqrt(2 * 80.0 * 80.0), 1e-6);
    v.SetStartX(0);
    v.SetEndX(1);
    EXPECT_NEAR(v.GeneralLevel(), 60, 1e-6);
    EXPECT_EQ(v.LevelCaption(), " T = 60 ");
    EXPECT_EQ(v.RangeCaption(), "from 0 to 1 Hz");
}

TEST_F(SpectrumViewTest, OrdersNeedARotationSpeed) {
    const auto rec = Stored(Flat(100));
    SpectrumView v(data_, prompter_);
    v.SetRecord(rec);
    v.SetCursorIndex(19);
    const auto message = v.ToggleOrders();
    ASSERT_TRUE(message);
    EXPECT_EQ(*message, "Active value of tachometer in point = 0\nSet acceptable value of tachometer");
    EXPECT_FALSE(v.InOrders());
    EXPECT_EQ(v.CursorXText(), "20");

    storage::SetPointTacho(data_, point_, 600);  // 10 Hz
    v.ReloadActiveRpm();
    EXPECT_FALSE(v.ToggleOrders());
    EXPECT_TRUE(v.InOrders());
    EXPECT_EQ(v.CursorXText(), "2");
    EXPECT_EQ(v.AxisLabel(25), "2.5");
    v.SetStartX(10);
    v.SetEndX(35);
    EXPECT_EQ(v.RangeCaption(), "from 1 to 3.5 Hz");
    EXPECT_EQ(v.OrdersHint(), "Set X-Axis units -  Hz");
    // The speed dropping to 0 in orders empties the read-outs and the level.
    storage::SetPointTacho(data_, point_, 0);
    v.ReloadActiveRpm();
    EXPECT_EQ(v.CursorXText(), "");
    EXPECT_EQ(v.GeneralLevel(), 0);
    EXPECT_EQ(v.RangeCaption(), "from 0 to 0 Hz");
}

TEST_F(SpectrumViewTest, ClosingWithAnUnsavedMask) {
    struct Case {
        app::Button save, rewrite;
        bool stored;  // the new mask replaced the old one
    };
    for (const Case c : std::vector<Case>{{app::Button::No, app::Button::Yes, false},
                                          {app::Button::Yes, app::Button::No, false},
                                          {app::Button::Yes, app::Button::Yes, true}}) {
        const auto rec = Stored(Flat(10, 2));
        const std::int64_t id = SpectrumMaskRow(point_, std::vector<float>(10, 3.0f), 0);
        test::ScriptedPrompter prompter;
        prompter.answers = {{"strMaskSaveOnClose", c.save}, {"strMaskExists", c.rewrite}};
        SpectrumView v(data_, prompter);
        v.SetRecord(rec);
        EXPECT_EQ(v.LinkedMaskId(), id);
        EXPECT_EQ(MaskYs(v), Flat(10, 3));
        v.SetMaskDY(0);
        v.CreateMask();
        v.Close();
        EXPECT_EQ(StoredMask(id), std::vector<float>(10, c.stored ? 2.0f : 3.0f));
        EXPECT_EQ(storage::PointMasks(data_, point_).size(), 1u);  // never a second mask
    }
}

TEST_F(SpectrumViewTest, UnsavedMaskQuestionGuardsModeAndDb) {
    const auto rec = Stored(Flat(10, 2));
    test::ScriptedPrompter prompter(app::Button::No);
    SpectrumView v(data_, prompter);
    v.SetRecord(rec);
    EXPECT_TRUE(v.SetMode(records::QuantityV));  // nothing unsaved: no question
    EXPECT_TRUE(prompter.keys.empty());
    v.CreateMask();
    EXPECT_FALSE(v.SetMode(records::QuantityS));
    EXPECT_FALSE(v.SetDecibels(true));
    EXPECT_EQ(v.Mode(), records::QuantityV);
    EXPECT_FALSE(v.Decibels());
    EXPECT_EQ(prompter.keys, (std::vector<std::string>{"strMaskNotSaved", "strMaskNotSaved"}));
    prompter.otherwise = app::Button::Yes;
    EXPECT_TRUE(v.SetMode(records::QuantityS));
    EXPECT_TRUE(v.MaskSaved());  // the point's (missing) mask was drawn again
    EXPECT_TRUE(v.MaskPoints().empty());
}

TEST_F(SpectrumViewTest, EditingAndSavingTheMask) {
    const std::vector<double> values{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    const auto rec = Stored(values);
    prompter_.answers = {{"strMaskExists", app::Button::Yes}};
    SpectrumView v(data_, prompter_);
    v.SetRecord(rec);
    v.SetMaskDX(0);
    v.SetMaskDY(0);
    v.CreateMask();
    v.SetEditMask(true);
    v.SetCursorIndex(4);
    EXPECT_EQ(v.CrossPoint().y, 5);
    v.SetMaskDX(2);
    EXPECT_TRUE(v.HandleKeyDown(GraphKey::Right, true));  // 5 over lines 4..6, cursor to 6
    EXPECT_EQ(v.CursorIndex(), 6);
    EXPECT_TRUE(v.HandleKeyDown(GraphKey::Left, true));  // 5 over 4..6 again, back to 4
    EXPECT_EQ(v.CursorIndex(), 4);
    v.SetMaskDY(10);                                   // 10 % of MaxY 10
    EXPECT_TRUE(v.HandleKeyDown(GraphKey::Up, true));
    EXPECT_TRUE(v.HandleKeyDown(GraphKey::Up, true));
    EXPECT_TRUE(v.HandleKeyDown(GraphKey::Down, true));
    EXPECT_EQ(MaskYs(v), (std::vector<double>{1, 2, 3, 4, 6, 5, 5, 8, 9, 10}));
    EXPECT_EQ(v.CrossPoint().y, 6);  // the cursor follows the mask while editing
    EXPECT_FALSE(v.MaskSaved());

    ASSERT_TRUE(v.SaveMask());
    EXPECT_TRUE(v.MaskSaved());
    const std::int64_t id = v.LinkedMaskId();
    ASSERT_NE(id, 0);
    EXPECT_EQ(storage::MaskName(data_, id), "2026/12/15 10:00:00 - FFT");
    EXPECT_EQ(StoredMask(id), (std::vector<float>{1, 2, 3, 4, 6, 5, 5, 8, 9, 10}));
    EXPECT_TRUE(prompter_.keys.empty());  // a new mask: nothing to rewrite

    // Saved from dB the amplitudes go back to the mode's unit.
    ASSERT_TRUE(v.SetDecibels(true));
    v.SetMaskDX(0);
    v.SetMaskDY(0);
    v.CreateMask();
    ASSERT_TRUE(v.SaveMask());
    EXPECT_EQ(prompter_.keys, std::vector<std::string>{"strMaskExists"});
    EXPECT_EQ(v.LinkedMaskId(), id);
    const auto stored = StoredMask(id);
    for (std::size_t i = 0; i < values.size(); ++i) EXPECT_NEAR(stored[i], values[i], 1e-4) << i;
}

// Entries outside the record's X range are not drawn; saved back, the mask keeps them where they
// were, with the drawn ones edited in their places. A mask made anew replaces the whole.
TEST_F(SpectrumViewTest, EntriesNotDrawnAreKeptWhenTheMaskIsSaved) {
    const auto rec = Stored(Flat(6, 1));  // lines at 1..6 Hz
    std::vector<float> amplitudes{7, 2, 2, 2, 2, 2, 2, 9, 9};
    const std::int64_t id = SpectrumMaskRow(point_, amplitudes, 0);  // entries at 1..9 Hz
    {
        // The first entry below the record's range.
        storage::Statement st(storage::RawSql(data_), "UPDATE Masks SET Data = ? WHERE ID = ?");
        std::vector<diagnostics::SpectrumMaskEntry> entries;
        for (std::size_t i = 0; i < amplitudes.size(); ++i) entries.push_back({static_cast<float>(i), amplitudes[i]});
        st.BindBlob(1, diagnostics::EncodeSpectrumMask(entries)).BindInt(2, id).Run();
    }
    prompter_.answers = {{"strMaskExists", app::Button::Yes}};
    SpectrumView v(data_, prompter_);
    v.SetRecord(rec);
    ASSERT_EQ(v.LinkedMaskId(), id);
    ASSERT_EQ(MaskYs(v), Flat(6, 2));  // entries 1..6 Hz
    v.SetEditMask(true);
    v.SetMaskDY(50);
    v.SetCursorIndex(0);
    EXPECT_TRUE(v.HandleKeyDown(GraphKey::Up, true));  // 2 + 50 % of MaxY 1
    ASSERT_TRUE(v.SaveMask());
    EXPECT_EQ(StoredMask(id), (std::vector<float>{7, 2.5f, 2, 2, 2, 2, 2, 9, 9}));
    ASSERT_TRUE(v.SaveMask());  // again: still whole
    EXPECT_EQ(StoredMask(id).size(), 9u);

    v.SetMaskDX(0);
    v.SetMaskDY(0);
    v.CreateMask();
    ASSERT_TRUE(v.SaveMask());
    EXPECT_EQ(StoredMask(id), std::vector<float>(6, 1.0f));
}

// In dB a mask step is a part of the top of the dB scale, not of the linear amplitude.
TEST_F(SpectrumViewTest, MaskStepsInDecibelsFollowTheDbScale) {
    // 0.3136 m/s^2 is 60 dB, 3.136 is 80 dB.
    const auto rec = Stored({0.3136, 3.136, 0.3136});
    SpectrumView v(data_, prompter_);
    v.SetRecord(rec);
    ASSERT_TRUE(v.SetDecibels(true));
    EXPECT_NEAR(v.MaskStepBase(), 80, 1e-6);
    v.SetMaskDX(0);
    v.SetMaskDY(5);
    v.CreateMask();
    EXPECT_NEAR(v.MaskPoints()[0].y, 64, 1e-6);
    v.SetEditMask(true);
    v.SetCursorIndex(1);
    EXPECT_TRUE(v.HandleKeyDown(GraphKey::Up, true));
    EXPECT_NEAR(v.MaskPoints()[1].y, 88, 1e-6);
}

TEST_F(SpectrumViewTest, ChoosingAndUnlinkingMasks) {
    const auto rec = Stored(Flat(10, 2));
    const std::int64_t first = SpectrumMaskRow(point_, std::vector<float>(10, 3.0f), 0);
    const std::int64_t second = SpectrumMaskRow(0, std::vector<float>(10, 4.0f), 0);
    prompter_.otherwise = app::Button::No;
    SpectrumView v(data_, prompter_);
    v.SetRecord(rec);
    v.CreateMask();
    EXPECT_FALSE(v.MayDiscardMask());
    v.ChooseMask(second);
    EXPECT_EQ(v.LinkedMaskId(), second);
    EXPECT_EQ(MaskYs(v), Flat(10, 4));
    EXPECT_FALSE(v.UnlinkMask(diagnostics::kSpectrumMask));  // answered No
    EXPECT_EQ(v.LinkedMaskId(), second);
    prompter_.otherwise = app::Button::Yes;
    EXPECT_TRUE(v.UnlinkMask(diagnostics::kSpectrumMask));
    EXPECT_EQ(v.LinkedMaskId(), 0);
    EXPECT_TRUE(v.MaskPoints().empty());
    EXPECT_TRUE(storage::PointMasks(data_, point_).empty());
    EXPECT_TRUE(diagnostics::LoadSpectrumMask(data_, first));  // unlinking deletes nothing
}

TEST_F(SpectrumViewTest, HarmonicSubharmonicAndSidebandMarkers) {
    const auto rec = Stored(Ramp(100));
    SpectrumView v(data_, prompter_);
    v.SetRecord(rec);
    v.SetCursorIndex(10);
    v.SetHarmonicCount(3);
    v.SetSubharmonicCount(2);
    v.SetSidebandCount(2);
    v.SetSidebandSpacing(3);
    EXPECT_TRUE(v.Markers().empty());
    v.SetShowHarmonics(true);
    EXPECT_DOUBLE_EQ(v.CursorStep(), 1.0 / 3);
    v.SetShowSubharmonics(true);
    v.SetShowSidebands(true);
    // h = MaxX / PointCount / 2 = 0.5; line i is at i + 1 Hz with value i.
    const std::vector<MarkerPoint> expected{
        {11.5, 10, kMarkerWhite}, {21.5, 20, kMarkerRed}, {31.5, 30, kMarkerWhite},  // harmonics
        {11.5, 10, kMarkerGreen}, {6.5, 5, kMarkerGreen},                            // subharmonics
        {8.5, 7, kMarkerGreen},   {14.5, 13, kMarkerBlue},                           // sidebands c = 1
        {5.5, 4, kMarkerGreen},   {17.5, 16, kMarkerBlue},                           // c = 2
    };
    EXPECT_EQ(v.Markers(), expected);

    // Near the end the harmonics stop on the last line; the counts keep their ranges.
    v.SetCursorIndex(60);
    EXPECT_EQ(v.Markers()[1], (MarkerPoint{100.5, 99, kMarkerRed}));
    v.SetHarmonicCount(5000);
    EXPECT_EQ(v.HarmonicCount(), 1000);
    EXPECT_DOUBLE_EQ(v.CursorStep(), 1);  // the count changed while shown
    v.SetSidebandCount(0);
    EXPECT_EQ(v.SidebandCount(), 1);
    v.SetSidebandSpacingHz(3);  // mean line spacing (100 - 1) / 100
    EXPECT_NEAR(v.SidebandSpacing(), 3 / 0.99, 1e-12);
    v.SetShowHarmonics(false);
    EXPECT_DOUBLE_EQ(v.CursorStep(), 1);
}

// Harmonic k sits on the line of k times the cursor's fractional position, not k times its line;
// a sideband that would fall on line 0 or before is not drawn.
TEST_F(SpectrumViewTest, MarkersFromAFractionalCursorAndNearTheFirstLine) {
    const auto rec = Stored(Ramp(100));
    struct Case {
        const char* name;
        double position;
        bool harmonics;
        std::vector<MarkerPoint> expected;
    };
    const std::vector<Case> cases{
        // 10.4: lines R(10.4) = 10, R(20.8) = 21, R(31.2) = 31.
        {"harmonics at 10.4", 10.4, true, {{11.5, 10, kMarkerWhite}, {22.5, 21, kMarkerRed}, {32.5, 31, kMarkerWhite}}},
        // Cursor 6, spacing 3: c = 1 below on line 3, c = 2 would be line 0.
        {"sidebands at 6", 6, false, {{4.5, 3, kMarkerGreen}, {10.5, 9, kMarkerBlue}, {13.5, 12, kMarkerBlue}}},
    };
    for (const Case& c : cases) {
        SpectrumView v(data_, prompter_);
        v.SetRecord(rec);
        v.SetHarmonicCount(3);
        v.SetSidebandCount(2);
        v.SetSidebandSpacing(3);
        v.SetShowHarmonics(c.harmonics);
        v.SetShowSidebands(!c.harmonics);
        v.SetCursorPosition(c.position);
        EXPECT_EQ(v.Markers(), c.expected) << c.name;
    }
}

TEST_F(SpectrumViewTest, CrossPointAndUserMarks) {
    const auto rec = Stored(Ramp(100));
    SpectrumView v(data_, prompter_);
    v.SetRecord(rec);
    v.SetCursorIndex(10);
    EXPECT_EQ(v.CrossPoint(), (ChartPoint{11.5, 10}));
    v.SetCursorIndex(99);
    EXPECT_EQ(v.CrossPoint(), (ChartPoint{99.5, 99}));  // not past the end: MaxX - h
    EXPECT_TRUE(v.HandleKeyDown(GraphKey::Space, false));
    v.SetCursorIndex(3);
    v.HandleKeyDown(GraphKey::Space, false);
    EXPECT_EQ(v.UserMarks(), (std::vector<ChartPoint>{{99.5, 99}, {4.5, 3}}));
    v.SetCursorIndex(99);
    v.HandleKeyDown(GraphKey::Space, false);
    EXPECT_EQ(v.UserMarks(), (std::vector<ChartPoint>{{4.5, 3}}));
    // Marks stand on the curve: a redraw in other units or values takes them away.
    const std::function<void()> redraws[] = {[&] { v.SetDecibels(!v.Decibels()); },
                                             [&] { v.SetThreeLineValues(!v.ThreeLineValues()); }};
    for (const auto& redraw : redraws) {
        v.HandleKeyDown(GraphKey::Space, false);
        ASSERT_FALSE(v.UserMarks().empty());
        redraw();
        EXPECT_TRUE(v.UserMarks().empty());
    }
}

TEST_F(SpectrumViewTest, DoubleClickPlacesTheCursorPerKind) {
    SpectrumView v(data_, prompter_);
    // FFT of 400 lines up to 400 Hz (header Fmax), first line 3.
    records::TNodeData fft = records::CreateEmptyRecord(records::DataKindFft, 400, 0);
    for (int i = 0; i < 400; ++i) fft.X[static_cast<std::size_t>(i)] = i;
    fft.Header[64] = 400 & 0xFF;
    fft.Header[65] = 400 >> 8;
    fft.Header[16] = 3;
    records::TNodeData signal = records::CreateEmptyRecord(records::DataKindSignal, 64, 0);
    for (int i = 0; i < 64; ++i) signal.X[static_cast<std::size_t>(i)] = 0.5 * i;  // ms
    records::TNodeData apfc = records::CreateEmptyRecord(records::DataKindSignal, 50, 0);
    apfc.DataKind = records::DataKindApfc;
    for (int i = 0; i < 50; ++i) apfc.X[static_cast<std::size_t>(i)] = 10 + 100.0 * i / 49;
    struct Case {
        const records::TNodeData* rec;
        double x;
        int index;
    };
    for (const Case c : std::vector<Case>{{&fft, 12.4, 12}, {&fft, 12.6, 13}, {&fft, 1, 3}, {&fft, 900, 399},
                                          {&signal, 3.2, 6}, {&signal, 3.3, 7}, {&apfc, 30, 8}, {&apfc, 10, 0}}) {
        v.SetRecord(*c.rec);
        EXPECT_EQ(v.ClickedIndex(c.x), c.index) << c.rec->DataKind << " at " << c.x;
        v.PlaceCursorAt(c.x);
        EXPECT_EQ(v.CursorIndex(), c.index);
    }
    v.SetRecord(fft);
    EXPECT_EQ(v.CursorIndex(), 3);  // opened on the first displayed line
}

TEST_F(SpectrumViewTest, KindsDecideWhatIsOffered) {
    SpectrumView v(data_, prompter_);
    v.SetRecord(records::CreateEmptyRecord(records::DataKindSignal, 16, records::QuantityV));
    EXPECT_FALSE(v.ModeEnabled());
    EXPECT_FALSE(v.MasksAvailable());
    EXPECT_FALSE(v.HarmonicsAvailable());
    EXPECT_FALSE(v.SetMode(records::QuantityA));
    EXPECT_EQ(v.Mode(), records::QuantityV);
    v.SetShowHarmonics(true);
    EXPECT_FALSE(v.ShowHarmonics());
    EXPECT_FALSE(v.ToggleOrders());
    EXPECT_FALSE(v.InOrders());

    records::TNodeData octave = records::CreateEmptyRecord(records::DataKindOctave, 34, records::QuantityA);
    v.SetRecord(octave);
    EXPECT_TRUE(v.LogX());
    EXPECT_TRUE(v.MasksAvailable());
    EXPECT_FALSE(v.ModeEnabled());
}

TEST_F(SpectrumViewTest, TachometerReadingBecomesTheActiveSpeed) {
    const auto rec = Stored(Flat(10), 900);
    auto tacho = [&](std::uint16_t rpm, bool isTemplate) {
        records::MeasurementRow m;
        m.pointId = point_;
        m.kind = records::DataKindTacho;
        m.isTemplate = isTemplate;
        m.creationDate = isTemplate ? std::nullopt : std::optional<double>(40000);
        m.header.assign(10, 0);
        m.header[2] = rpm & 0xFF;
        m.header[3] = rpm >> 8;
        storage::StoreMeasurement(data_, m);
    };
    tacho(1200, false);
    tacho(1500, false);
    tacho(3000, true);  // a template carries no reading
    SpectrumView v(data_, prompter_);
    v.SetRecord(rec);
    EXPECT_EQ(v.ActiveRpm(), 900);
    EXPECT_EQ(v.PointTachoRpm(), 1500);
    EXPECT_EQ(v.TachoButtonText(), "Freq. 1500.00 rpm");
    ASSERT_TRUE(v.TakeTachoReading());
    EXPECT_EQ(v.ActiveRpm(), 1500);
    EXPECT_EQ(storage::GetPointTacho(data_, point_), 1500);
}

TEST_F(SpectrumViewTest, RefinedFrequencyKeepsTheLastOfEqualSums) {
    std::vector<double> values(400, 1);
    point_ = Point(600);  // 10 Hz
    records::TNodeData rec = records::CreateEmptyRecord(records::DataKindFft, 400, 0);
    for (std::size_t i = 0; i < 400; ++i) {
        rec.X[i] = 0.25 * static_cast<double>(i);
        rec.A[i] = rec.V[i] = rec.S[i] = 1;
    }
    rec.Id = static_cast<std::int32_t>(Measurement(point_));
    SpectrumView v(data_, prompter_);
    v.SetRecord(rec);
    EXPECT_FALSE(v.RefinedFrequency(3));  // not an envelope spectrum
    rec.IntegratorMode = records::IntegratorEnvelope;
    v.SetRecord(rec);
    // 9.7 .. 10.3 Hz by 0.25 Hz: without defect types every sum is 0 and the last one wins.
    const auto f = v.RefinedFrequency(3);
    ASSERT_TRUE(f);
    EXPECT_NEAR(*f, 10.2, 1e-9);
    EXPECT_EQ(SpectrumView::RefinedFrequencyText(*f), "612 rpm");
}

TEST_F(SpectrumViewTest, RefinedFrequencyFindsThePeakOfTheDefectLevels) {
    // An envelope spectrum (1 Hz lines) with one peak at 100 Hz; the point turns at 6000 rpm and
    // a defect type watches the rotation frequency.
    std::vector<double> values(400, 1.0);
    values[99] = 4.0;
    records::TNodeData rec = Stored(values, 6000);
    rec.IntegratorMode = records::IntegratorEnvelope;
    rec.RmsA = 1.0;
    diagnostics::LinearMask bearing;
    bearing.geometry = {9, 7.94f, 0, 39, 30, 48};
    bearing.lines = diagnostics::StandardBearingLines(bearing.geometry);
    LinearMaskRow(point_, bearing);
    LevelType(30, -1, "Fvr", std::array<double, 3>{20, 40, 70}, {},
              diagnostics::EncodeDefectLines(std::vector<diagnostics::DefectLine>{{"Fvr", "[Fvr]", 1}}));
    SpectrumView v(data_, prompter_);
    v.SetRecord(rec);
    // 97 .. 103 Hz: only frequencies whose lines reach the peak have a level; a search that kept
    // the last frequency of the range would give 103.
    const auto f = v.RefinedFrequency(3);
    ASSERT_TRUE(f);
    EXPECT_GE(*f, 99);
    EXPECT_LE(*f, 101);
}

}  // namespace
}  // namespace vmx::graphs

namespace vmx::graphs {
namespace {

TEST_F(SpectrumViewTest, ApfcAndMiddleLineReadouts) {
    SpectrumView v(data_, prompter_);
    records::TNodeData apfc = records::CreateEmptyRecord(records::DataKindSignal, 4, 0);
    apfc.DataKind = records::DataKindApfc;
    apfc.X = {10, 20, 30, 40};
    apfc.A = {1, 2, 12.345, 3};
    apfc.S = {0, 10, -45.4, 90};
    v.SetRecord(apfc);
    v.SetCursorIndex(2);
    auto r = v.ApfcReadout();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->amplitude, "12.3");
    EXPECT_EQ(r->frequency, "35.000");  // the cursor's line centre
    EXPECT_EQ(r->phase, "-45\u00B0");
    v.SetApfcAmplitude(false);  // the cursor follows the phase curve
    EXPECT_EQ(v.CursorY(), -45.4);

    std::vector<double> values(400, 1.0);
    values[99] = 4.0;
    records::TNodeData rec = Stored(values);
    v.SetRecord(rec);
    EXPECT_FALSE(v.ApfcReadout());
    EXPECT_FALSE(v.MiddleLineReadout(std::vector<double>(400, 0.5)));  // not an envelope spectrum
    rec.IntegratorMode = records::IntegratorEnvelope;
    rec.RmsA = 1.0;
    v.SetRecord(rec);
    std::vector<double> middle(400, 0.5);
    middle[100] = 0.25;
    middle[399] = 0.75;
    v.SetCursorIndex(99);
    auto m = v.MiddleLineReadout(middle);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->approximated, "0.25");  // one point right of the cursor
    EXPECT_EQ(m->delta, "  3.7500");
    EXPECT_FALSE(m->modulationShown);
    ASSERT_FALSE(m->modulation.empty());  // the peak stands out of the calculator's middle line
    EXPECT_EQ(m->modulation.back(), '%');
    v.SetCursorIndex(399);
    m = v.MiddleLineReadout(middle);
    EXPECT_EQ(m->approximated, "0.75");
    EXPECT_EQ(m->modulation, "");  // flat: no level
    ASSERT_TRUE(v.SetDecibels(true));
    EXPECT_TRUE(v.MiddleLineReadout(middle)->modulationShown);
}

}  // namespace
}  // namespace vmx::graphs

namespace vmx::graphs {
namespace {

TEST_F(SpectrumViewTest, PhaseMarkersFromTheHeaderTable) {
    records::TNodeData rec = Stored(Ramp(20));
    rec.HasPhase = 1;
    rec.Header[16] = 4;  // first used line
    const auto entry = [&](std::size_t i, int doubledLine) {
        rec.Header[24 + 4 * i] = static_cast<std::uint8_t>(doubledLine & 0xFF);
        rec.Header[25 + 4 * i] = static_cast<std::uint8_t>(doubledLine >> 8);
    };
    entry(0, 10);   // line 5
    entry(1, 3);    // before the first used line
    entry(2, 38);   // line 19, the last
    entry(3, 40);   // line 20: past the record
    entry(4, 400);  // far past it
    entry(5, 11);   // line 5 again
    SpectrumView v(data_, prompter_);
    v.SetRecord(rec);
    EXPECT_TRUE(v.ShowPhases());
    EXPECT_EQ(v.PhaseMarkers(), (std::vector<double>{6, 20}));
    // With the first line 0 the unused entries (line 0, written 0 or 1) draw nothing; line 1 does.
    rec.Header[16] = 0;
    entry(6, 1);
    v.SetRecord(rec);
    EXPECT_EQ(v.PhaseMarkers(), (std::vector<double>{6, 2, 20}));
    rec.Header[3] = 1;  // a phase spectrum follows the amplitudes: no table markers
    v.SetRecord(rec);
    EXPECT_TRUE(v.PhaseMarkers().empty());
    rec.Header[3] = 0;
    rec.HasPhase = 0;
    v.SetRecord(rec);
    EXPECT_FALSE(v.ShowPhases());
    EXPECT_TRUE(v.PhaseMarkers().empty());
}

}  // namespace
}  // namespace vmx::graphs
