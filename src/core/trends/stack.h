#pragma once
// The spectrum stack without pixels: several FFT spectra resampled onto the finest frequency grid
// among them, a cursor that reads every spectrum at the same grid position, and the numbers one
// spectrum gives for a trend (the level of the displayed band, the amplitude at the cursor).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/interaction.h"
#include "graphs/graph_cursor.h"
#include "records/node_data.h"

namespace vmx::trends {

inline constexpr int kStackNoMode = 255;

// One resampled point: the grid position o (1-based), the record's line k (1-based) it shows,
// its frequency and its amplitude in the unit mode.
struct StackPoint {
    int grid = 0;
    int line = 0;
    double x = 0;
    double y = 0;
};

// The X limits of the displayed band in whole Hz, both ends included.
struct BandLimits {
    int from = 0;
    int to = 0;
};

// The top of the frequency range over the line count; 0 for a record without lines.
double LineSpacing(const records::TNodeData& rec);

// The record's lines on a grid of spacing `grid`: for o = 1 .. round(largest X / grid) - 1 the
// line k = ceil(o * grid / spacing), kept when round(X[k]) lies inside `limits`. A coarser record
// repeats its lines so that every spectrum has a point at every grid position.
std::vector<StackPoint> ResampleOnGrid(const records::TNodeData& rec, int mode, double grid,
                                       const std::optional<BandLimits>& limits);

// A value of one spectrum at a date, for the forecast.
struct DatedValue {
    double date = 0;
    double value = 0;
};

// The FFT spectra of the stack in the order given. Dates out of order ask "sort them?": Yes
// sorts by creation date, No keeps the order, Cancel gives nullopt.
std::optional<std::vector<records::TNodeData>> OrderForStack(std::vector<records::TNodeData> spectra,
                                                            app::Prompter& prompter);

// Whether a measurement can join the stack: an FFT spectrum that is not a template.
bool StackableKind(int kind, bool isTemplate);

class StackView final : public graphs::GraphCursor {
public:
    // Takes decoded FFT records; each becomes one series, the first with the largest Z.
    explicit StackView(std::vector<records::TNodeData> spectra);

    std::size_t Count() const { return spectra_.size(); }
    const records::TNodeData& Record(std::size_t i) const { return spectra_[i]; }
    // The record of the finest line spacing and the series with the most lines (the cursor's).
    std::size_t ReferenceRecord() const { return reference_; }
    std::size_t CursorSeries() const { return cursorSeries_; }
    double GridSpacing() const { return grid_; }

    // Resamples every spectrum in unit mode `mode` (0 A, 1 V, 2 S) over the band; the cursor keeps
    // its grid position.
    void Build(int mode);
    int Mode() const { return mode_; }
    // "A", "V" or "S".
    std::string ModeLetter() const;

    const std::vector<StackPoint>& Points(std::size_t series) const { return points_[series]; }
    // Z of a series: the first spectrum is at the back.
    int Z(std::size_t series) const { return static_cast<int>(spectra_.size() - 1 - series); }

    // The band: zooming sets whole-Hz limits and rebuilds; none shows every line.
    void SetBand(const std::optional<BandLimits>& limits);
    const std::optional<BandLimits>& Band() const { return band_; }
    // First and last grid position of the displayed band (0, 0 when nothing is shown).
    int BandFirstGrid() const { return bandFirst_; }
    int BandLastGrid() const { return bandLast_; }

    bool Active(std::size_t series) const { return active_[series] != 0; }
    void SetActive(std::size_t series, bool on);

    // The cursor index as a frequency: X of the cursor series' point (0 outside it).
    double CursorFrequency() const { return XAt(CursorIndex()); }
    // Amplitude of a series at a point index; 0 outside the series.
    double AmplitudeAt(std::size_t series, int index) const;
    // The read-outs of a series at the cursor: "0.###" of the amplitude, the stored phase (0 when
    // the record carries none).
    std::string AmplitudeText(std::size_t series) const;
    std::int64_t PhaseAt(std::size_t series) const;
    // The first point of the cursor series at or beyond `x` Hz (the last one when none is).
    int IndexAtOrBeyond(double x) const;

    // "Trend on sample": per active spectrum, the root of the sum of squares of its amplitudes on
    // its lines within the displayed band.
    std::vector<DatedValue> BandTrend() const;
    // "Trend on cursor": per active spectrum, its amplitude at the cursor.
    std::vector<DatedValue> CursorTrend() const;
    // The distinct foot texts of the records, one per line.
    std::string FootTexts() const;

protected:
    double XAt(int i) const override;
    double YAt(int) const override { return 0; }

private:
    const std::vector<StackPoint>& CursorPoints() const;

    std::vector<records::TNodeData> spectra_;
    std::vector<std::vector<StackPoint>> points_;
    std::vector<char> active_;
    std::optional<BandLimits> band_;
    std::size_t reference_ = 0;
    std::size_t cursorSeries_ = 0;
    double grid_ = 0;
    int mode_ = kStackNoMode;
    int bandFirst_ = 0, bandLast_ = 0;
};

}  // namespace vmx::trends
