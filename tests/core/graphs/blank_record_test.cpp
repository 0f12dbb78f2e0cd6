#include "graphs/blank_record.h"

#include <gtest/gtest.h>

#include "core/diagnostics/diag_fixture.h"
#include "graphs/spectrum_mask.h"
#include "graphs/spectrum_view.h"
#include "records/kinds.h"
#include "support/scripted_prompter.h"

namespace vmx::graphs {
namespace {

using records::TNodeData;

TEST(BlankSpectrumTest, FftLinesAmplitudesAndRange) {
    struct Case {
        int lines, minFrq, maxFrq, mode;
        double last;  // line `lines` at minFrq + (maxFrq - minFrq) * (lines - 1) / lines
    };
    for (const Case& c : {Case{400, 0, 400, records::QuantityV, 399}, Case{800, 10, 210, records::QuantityS, 209.75},
                          Case{1600, 2, 1002, records::QuantityA, 1001.375}}) {
        SCOPED_TRACE(c.lines);
        const TNodeData rec = BlankSpectrum({records::DataKindFft, c.mode, c.lines, c.minFrq, c.maxFrq}, "Mask 1");
        EXPECT_EQ(rec.Level, 4);
        EXPECT_EQ(rec.Id, 0);
        EXPECT_EQ(rec.Name, "Mask 1");
        EXPECT_EQ(rec.DataKind, records::DataKindFft);
        EXPECT_EQ(rec.Quantity, c.mode);
        EXPECT_EQ(rec.PointCount, c.lines);
        EXPECT_EQ(rec.LineCount, c.lines);
        EXPECT_EQ(rec.FreqMin, c.minFrq);
        EXPECT_EQ(rec.FreqMax, c.maxFrq);
        EXPECT_EQ(rec.Signal().FreqMax(), c.maxFrq);
        ASSERT_EQ(rec.X.size(), static_cast<std::size_t>(c.lines));
        EXPECT_EQ(rec.X.front(), c.minFrq);
        EXPECT_EQ(rec.X[1], c.minFrq + (c.maxFrq - c.minFrq) / static_cast<double>(c.lines));
        EXPECT_EQ(rec.X.back(), c.last);
        for (const auto* values : {&rec.A, &rec.V, &rec.S}) {
            ASSERT_EQ(values->size(), rec.X.size());
            for (double v : *values) ASSERT_EQ(v, kBlankAmplitude);
        }
        EXPECT_EQ(rec.MinA, -100);
        EXPECT_EQ(rec.MaxV, 100);
        EXPECT_EQ(rec.MinS, -100);
        EXPECT_EQ(rec.MaxValue, 100);
        // Shown as any decoded FFT: every line, the declared range in the chosen mode.
        const records::RecordChart chart = records::BuildRecordChart(rec, c.mode, false, false);
        EXPECT_EQ(chart.series[records::SeriesFft].size(), static_cast<std::size_t>(c.lines));
    }
}

TEST(BlankSpectrumTest, OctaveHasTheStandardBands) {
    const TNodeData rec = BlankSpectrum({records::DataKindOctave, records::QuantityS, 400, 4, 8000}, "");
    EXPECT_EQ(rec.DataKind, records::DataKindOctave);
    EXPECT_EQ(rec.Quantity, records::QuantityS);
    EXPECT_EQ(rec.PointCount, 34);
    ASSERT_EQ(rec.X.size(), 34u);
    EXPECT_TRUE(std::equal(rec.X.begin(), rec.X.end(), records::kOctaveCentres.begin()));
    EXPECT_EQ(rec.X.front(), 4);
    EXPECT_EQ(rec.X.back(), 8000);
    EXPECT_EQ(rec.OctaveValues, std::vector<double>(34, kBlankAmplitude));
    EXPECT_EQ(rec.MinS, 0);
    EXPECT_EQ(rec.MaxS, 10);
    EXPECT_EQ(rec.FreqMin, 4);
    EXPECT_EQ(rec.FreqMax, 8000);
}

// Attached to a measurement of a point, the blank spectrum is a place to make that point's mask:
// the mask rises by a part of the declared range, is stored for the shape, and is found again on a
// fresh blank spectrum with every line, also where a line's frequency is not exact in binary.
class BlankSpectrumMaskTest : public diagnostics::test::DiagDb {};

TEST_F(BlankSpectrumMaskTest, MaskMadeOverABlankSpectrumFitsItAgain) {
    const std::int64_t point = Point();
    const std::int64_t measurement = Measurement(point);
    const BlankSpectrumShape shape{records::DataKindFft, records::QuantityV, 400, 0, 1024};
    auto blank = [&] {
        TNodeData rec = BlankSpectrum(shape, "Pump DE");
        rec.Id = static_cast<std::int32_t>(measurement);
        return rec;
    };
    test::ScriptedPrompter prompter;
    SpectrumView view(data_, prompter);
    view.SetRecord(blank());
    EXPECT_EQ(view.Mode(), records::QuantityV);
    EXPECT_EQ(view.PointId(), point);
    EXPECT_EQ(view.MaxY(), 100);
    EXPECT_EQ(view.MinY(), -100);
    const records::AxisRange home = HomeYRange({0, 0.00105}, view);
    EXPECT_EQ(home.min, -100);
    EXPECT_EQ(home.max, 100);

    view.SetMaskDX(0);
    view.SetMaskDY(5);
    view.CreateMask();
    ASSERT_EQ(view.MaskPoints().size(), 400u);
    EXPECT_DOUBLE_EQ(view.MaskPoints()[7].y, kBlankAmplitude + 5);
    ASSERT_TRUE(view.SaveMask());
    const std::int64_t mask = view.LinkedMaskId();
    const auto row = storage::ReadMaskRow(data_, mask);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->name, "Pump DE");
    EXPECT_EQ(row->dataType, records::DataKindFft);
    EXPECT_EQ(row->dataSubType, records::QuantityV);
    EXPECT_EQ(row->lines, 400);
    EXPECT_EQ(row->minFrq, 0);
    EXPECT_EQ(row->maxFrq, 1024);

    SpectrumView again(data_, prompter);
    again.SetRecord(blank());
    EXPECT_EQ(again.LinkedMaskId(), mask);
    ASSERT_EQ(again.MaskPoints().size(), 400u);
    // Saved back unchanged it keeps every entry.
    prompter.answers = {{"strMaskExists", app::Button::Yes}};
    again.SetEditMask(true);
    again.SetCursorIndex(399);
    EXPECT_TRUE(again.HandleKeyDown(GraphKey::Up, true));
    ASSERT_TRUE(again.SaveMask());
    const auto entries = diagnostics::LoadSpectrumMask(data_, mask);
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 400u);
    EXPECT_FLOAT_EQ(entries->back().amplitude, static_cast<float>(kBlankAmplitude + 10));
    EXPECT_FLOAT_EQ(entries->back().frequency, 1021.44f);
}

// A mask made from a spectrum whose lines start at 0 Hz, shown from the point's mask list where the
// limits say 2 Hz: the blank spectrum stands on the mask's own frequencies, every entry is drawn,
// and saving it back unchanged keeps every entry by count, index and value.
TEST_F(BlankSpectrumMaskTest, MaskShownOnItsOwnFrequenciesIsSavedBackWhole) {
    const std::int64_t point = Point();
    const std::int64_t measurement = Measurement(point);
    std::vector<diagnostics::SpectrumMaskEntry> entries;
    for (int i = 0; i < 800; ++i)
        entries.push_back({static_cast<float>(i * 1.25), static_cast<float>(0.01 * (i % 7 + 1))});
    TNodeData source = records::CreateEmptyRecord(records::DataKindFft, 800, records::QuantityV);
    source.FreqMin = 2;
    source.FreqMax = 1000;
    const std::int64_t mask =
        diagnostics::SaveSpectrumMask(data_, entries, source, point, records::QuantityV, 0, "Pump DE");
    ASSERT_NE(mask, 0);

    BlankSpectrumShape shape{records::DataKindFft, records::QuantityV, 800, 2, 1000};
    for (const auto& e : entries) shape.frequencies.push_back(e.frequency);
    TNodeData blank = BlankSpectrum(shape, "Pump DE");
    blank.Id = static_cast<std::int32_t>(measurement);
    ASSERT_EQ(blank.PointCount, 800);
    EXPECT_EQ(blank.X[0], 0);
    EXPECT_EQ(blank.X[799], 998.75);
    EXPECT_EQ(blank.FreqMin, 2);

    test::ScriptedPrompter prompter;
    prompter.answers = {{"strMaskExists", app::Button::Yes}};
    SpectrumView view(data_, prompter);
    view.SetRecord(blank);
    EXPECT_EQ(view.LinkedMaskId(), mask);
    EXPECT_EQ(view.MaskPoints().size(), 800u);
    ASSERT_TRUE(view.SaveMask());
    const auto saved = diagnostics::LoadSpectrumMask(data_, mask);
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->size(), entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        ASSERT_EQ((*saved)[i].frequency, entries[i].frequency) << i;
        ASSERT_EQ((*saved)[i].amplitude, entries[i].amplitude) << i;
    }
}

}  // namespace
}  // namespace vmx::graphs
