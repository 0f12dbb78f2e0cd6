#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "app/texts.h"
#include "records/kinds.h"
#include "support/scripted_prompter.h"
#include "trends/stack.h"

namespace vmx::trends {
namespace {

using records::TNodeData;

// An FFT spectrum of n lines up to `top` Hz (line k at k * top / n), amplitude A = line number,
// V = 10 x line number.
TNodeData Spectrum(int n, double top, double date = 40000, const std::string& name = "m") {
    TNodeData rec = records::CreateEmptyRecord(records::DataKindFft, n, records::QuantityA);
    for (int k = 1; k <= n; ++k) {
        const auto i = static_cast<std::size_t>(k - 1);
        rec.X[i] = k * top / n;
        rec.A[i] = k;
        rec.V[i] = 10.0 * k;
        rec.S[i] = 100.0 * k;
    }
    rec.PointCount = n;
    rec.XLast = top;
    rec.CreationDate = date;
    rec.Name = name;
    return rec;
}

std::vector<int> Lines(const std::vector<StackPoint>& points) {
    std::vector<int> lines;
    for (const StackPoint& p : points) lines.push_back(p.line);
    return lines;
}

TEST(Stack, CoarserSpectrumRepeatsItsLinesOnTheFinestGrid) {
    std::vector<TNodeData> spectra;
    spectra.push_back(Spectrum(400, 800));
    spectra.push_back(Spectrum(800, 800));
    StackView view(std::move(spectra));
    EXPECT_EQ(view.ReferenceRecord(), 1u);
    EXPECT_DOUBLE_EQ(view.GridSpacing(), 1.0);
    view.Build(records::QuantityA);

    // Both at the 799 grid positions: the 800-line spectrum its lines 1..799, the 400-line one
    // each of its lines 1..399 twice and line 400 once.
    std::vector<int> fine, coarse;
    for (int k = 1; k <= 799; ++k) fine.push_back(k);
    for (int k = 1; k <= 399; ++k) coarse.insert(coarse.end(), {k, k});
    coarse.push_back(400);
    EXPECT_EQ(Lines(view.Points(1)), fine);
    EXPECT_EQ(Lines(view.Points(0)), coarse);
    EXPECT_EQ(view.CursorSeries(), 1u);
    EXPECT_EQ(view.PointCount(), 799);
    // The first record lies at the back.
    EXPECT_EQ(view.Z(0), 1);
    EXPECT_EQ(view.Z(1), 0);
    EXPECT_DOUBLE_EQ(view.MaxY(), 799);
    EXPECT_DOUBLE_EQ(view.MinY(), 1);
}

TEST(Stack, GridsThatDoNotDivideEvenlyNeverSkipOrOverrunALine) {
    // 3200 lines over 1000 Hz against 6400 over 2500 Hz: 0.3125 against 0.390625 Hz.
    const TNodeData coarse = Spectrum(6400, 2500);
    const auto points = ResampleOnGrid(coarse, records::QuantityA, 1000.0 / 3200, std::nullopt);
    ASSERT_EQ(points.size(), 7999u);
    int last = 0;
    for (const StackPoint& p : points) {
        ASSERT_GE(p.line, last);
        ASSERT_LE(p.line - last, 1);
        // The line shown is the first at or beyond the grid position.
        ASSERT_GE(p.x + 1e-9, p.grid * 1000.0 / 3200);
        last = p.line;
    }
    EXPECT_EQ(last, 6400);
}

TEST(Stack, BandZoomKeepsTheCursorOnItsFrequencyAndTrendsReadIt) {
    std::vector<TNodeData> spectra;
    spectra.push_back(Spectrum(400, 800, 40010, "late"));
    spectra.push_back(Spectrum(800, 800, 40000, "early"));
    StackView view(std::move(spectra));
    view.Build(records::QuantityV);
    EXPECT_EQ(view.ModeLetter(), "V");
    view.SetCursorIndex(199);  // 200 Hz
    EXPECT_DOUBLE_EQ(view.CursorFrequency(), 200);

    view.SetBand(BandLimits{100, 300});
    EXPECT_EQ(view.Mode(), records::QuantityV);
    EXPECT_EQ(view.BandFirstGrid(), 100);
    EXPECT_EQ(view.BandLastGrid(), 300);
    EXPECT_EQ(view.PointCount(), 201);
    EXPECT_DOUBLE_EQ(view.CursorFrequency(), 200);
    EXPECT_EQ(view.IndexAtOrBeyond(250.5), 151);

    // The cursor reads line 100 of the coarse record and line 200 of the fine one.
    const auto atCursor = view.CursorTrend();
    ASSERT_EQ(atCursor.size(), 2u);
    EXPECT_DOUBLE_EQ(atCursor[0].value, 1000);
    EXPECT_DOUBLE_EQ(atCursor[0].date, 40010);
    EXPECT_DOUBLE_EQ(atCursor[1].value, 2000);
    EXPECT_EQ(view.AmplitudeText(1), "2000");

    // The band level takes each spectrum's own lines in the band: 100..300 Hz is lines 100..300
    // of the fine spectrum and lines 50..150 of the coarse one (not its lines 100..300, which lie
    // at 200..600 Hz).
    const auto level = [](int from, int to) {
        double sum = 0;
        for (int k = from; k <= to; ++k) sum += 100.0 * k * k;
        return std::sqrt(sum);
    };
    EXPECT_NEAR(view.BandTrend()[1].value, level(100, 300), 1e-6);
    EXPECT_NEAR(view.BandTrend()[0].value, level(50, 150), 1e-6);
    view.SetBand(BandLimits{700, 900});
    EXPECT_NEAR(view.BandTrend()[0].value, level(350, 399), 1e-6);  // 800 Hz is past the band's last point

    // A hidden spectrum leaves both trends; undoing the zoom shows every line again.
    view.SetActive(0, false);
    EXPECT_EQ(view.CursorTrend().size(), 1u);
    EXPECT_EQ(view.BandTrend().size(), 1u);
    view.SetBand(std::nullopt);
    EXPECT_EQ(view.PointCount(), 799);
}

TEST(Stack, FootTextsAreDistinctOnePerLine) {
    std::vector<TNodeData> spectra;
    spectra.push_back(Spectrum(10, 10, 1, "pump"));
    spectra.push_back(Spectrum(10, 10, 2, "fan"));
    spectra.push_back(Spectrum(10, 10, 3, "pump"));
    EXPECT_EQ(StackView(std::move(spectra)).FootTexts(), "pump\nfan");
}

TEST(Stack, DatesOutOfOrderAskWhetherToSort) {
    const auto names = [](const std::vector<TNodeData>& v) {
        std::string s;
        for (const TNodeData& r : v) s += r.Name;
        return s;
    };
    const std::vector<TNodeData> unsorted = {Spectrum(4, 4, 3, "c"), Spectrum(4, 4, 1, "a"), Spectrum(4, 4, 2, "b")};
    const struct {
        app::Button answer;
        std::optional<std::string> order;
    } cases[] = {{app::Button::Yes, "abc"}, {app::Button::No, "cab"}, {app::Button::Cancel, std::nullopt}};
    for (const auto& c : cases) {
        test::ScriptedPrompter prompter(c.answer);
        const auto ordered = OrderForStack(unsorted, prompter);
        ASSERT_EQ(prompter.keys, std::vector<std::string>{"strTrendNotSorted"});
        EXPECT_EQ(ordered ? std::optional(names(*ordered)) : std::nullopt, c.order);
    }
    test::ScriptedPrompter quiet;
    EXPECT_EQ(names(*OrderForStack({Spectrum(4, 4, 1, "a"), Spectrum(4, 4, 1, "b")}, quiet)), "ab");
    EXPECT_TRUE(quiet.keys.empty());
}

}  // namespace
}  // namespace vmx::trends
