#pragma once
// The spectrum, signal and response window without pixels: one stored record of the graphic
// kinds (1/3-octave and FFT spectra, time signals, APFC) with its unit mode and dB scale, the
// cursor and its markers, the general level of a band, X in orders of the rotation speed, user
// marks, and the point's spectrum mask (drawn, created, edited, saved, chosen, unlinked). The
// window draws what this class exposes and asks through the prompter it was given.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/interaction.h"
#include "graphs/graph_cursor.h"
#include "graphs/spectrum_mask.h"
#include "records/chart_model.h"
#include "records/node_data.h"
#include "storage/dm_data.h"

namespace vmx::diagnostics {
class TDefectCalculator;
}

namespace vmx::graphs {

// Marker colours (0xRRGGBB).
inline constexpr std::uint32_t kMarkerRed = 0xFF0000;
inline constexpr std::uint32_t kMarkerWhite = 0xFFFFFF;
inline constexpr std::uint32_t kMarkerGreen = 0x008000;
inline constexpr std::uint32_t kMarkerBlue = 0x0000FF;

struct MarkerPoint {
    double x = 0;
    double y = 0;
    std::uint32_t colour = 0;
    bool operator==(const MarkerPoint&) const = default;
};

// Ranges of the marker settings.
inline constexpr int kMaxHarmonicCount = 1000;
inline constexpr int kMaxSidebandCount = 1000;
inline constexpr double kMaxSidebandSpacing = 10000;

// The rotation speed of the point's stored tachometer reading, rpm: the last non-template
// tachometer measurement of the point in ID order; 0 without one.
double PointTachoRpm(storage::TdmData& data, std::int64_t pointId);

// The record's amplitudes a window shows in a unit mode, unconverted: the bands of a 1/3-octave
// spectrum, the mode's array of an FFT spectrum, a time signal's own quantity, the amplitude (or
// the phase) of an APFC. Empty for other kinds.
std::vector<double> ShownValues(const records::TNodeData& rec, int mode, bool apfcAmplitude = true);

// The name a mask made from this record is stored under: the record's foot text, its name.
std::string RecordFootText(const records::TNodeData& rec);

// The read-outs of an APFC at the cursor.
struct ApfcReadouts {
    std::string amplitude;  // "##0.0"
    std::string frequency;  // "##0.000"
    std::string phase;      // "##0°;-##0°"
};

// The read-outs of an envelope spectrum's middle line at the cursor.
struct MiddleLineReadouts {
    std::string approximated;  // "0.####" of the middle line
    std::string delta;         // "%8.4f" of the curve above it
    std::string modulation;    // "%6.2f%%" of the defect level, empty when 0
    bool modulationShown = false;  // only in dB
};

class SpectrumView;

// The left axis the window starts from: the drawn chart's range, widened to cover the point's mask
// and, for spectra shown unconverted, the view's Y extremes (a blank spectrum's declared range).
records::AxisRange HomeYRange(records::AxisRange drawn, const SpectrumView& view);

class SpectrumView final : public GraphCursor {
public:
    static constexpr int kNoMode = 255;

    // `data` and `prompter` outlive the view.
    SpectrumView(storage::TdmData& data, app::Prompter& prompter);
    ~SpectrumView() override;

    // Shows a decoded record: point, rotation speeds, LogX by kind, its own unit mode, the
    // cursor on the first displayed line, the point's mask.
    void SetRecord(const records::TNodeData& rec);
    const records::TNodeData& Record() const { return rec_; }
    int Kind() const { return rec_.DataKind; }
    std::int64_t PointId() const { return pointId_; }
    bool HasRecord() const { return hasRecord_; }

    // ---- What each kind offers ----
    bool ModeEnabled() const { return modeEnabled_; }                 // FFT only
    bool HarmonicsAvailable() const;                                  // FFT only
    bool MasksAvailable() const;                                      // 1/3-octave and FFT
    bool OrdersAvailable() const;                                     // FFT only
    bool PhasesAvailable() const;                                     // phases, not 1/3-octave
    bool EnvelopeSpectrum() const;                                    // FFT of integration state 3
    int FirstShownLine() const;                                       // 0-based

    // ---- Mode and dB ----
    int Mode() const { return mode_; }
    // False when nothing changed: the same mode, the mode is fixed, or the user kept an unsaved
    // mask ("Current mask is not saved and will be lost, continue?" answered No).
    bool SetMode(int mode);
    bool Decibels() const { return decibels_; }
    bool SetDecibels(bool on);
    // FFT lines as the root of the sum of squares of each line and its neighbours.
    bool ThreeLineValues() const { return threeLine_; }
    void SetThreeLineValues(bool on);
    // APFC: amplitude shown (else the phase is the cursor's curve, unscaled).
    bool ApfcAmplitude() const { return apfcAmplitude_; }
    void SetApfcAmplitude(bool shown);

    // The record's amplitudes the main series shows (unconverted).
    const std::vector<double>& CurrentY() const { return currentY_; }
    // Y of the main series at point i (converted, dB when on).
    double MainY(int i) const;
    // The main series as drawn.
    std::vector<records::ChartPoint> MainCurve() const;

    // The fixed minimum of a logarithmic left axis.
    double LogYMinimum() const { return MaxY() / 1000; }

    // ---- Cursor ----
    // Where the cursor cross stands: the point's centre of line (half a line right unless LogX),
    // the mask's point in mask editing.
    records::ChartPoint CrossPoint() const { return cross_; }
    // Moves the cursor to the point under a double click at x (per kind), never before the first
    // displayed line.
    int ClickedIndex(double x) const;
    void PlaceCursorAt(double x);
    // Read-outs in Hz, or in orders ("" while the rotation speed is 0).
    std::string XText(double x) const override;
    // Axis and mark labels of X: "0.#" in Hz, "0.###" in orders.
    std::string AxisLabel(double x) const;

    // APFC only: amplitude, frequency and phase at the cursor.
    std::optional<ApfcReadouts> ApfcReadout() const;
    // Against the middle line as drawn (`middleLine`, one value per point): its value one point
    // right of the cursor (on the last point at the cursor). Nothing without a middle line.
    std::optional<MiddleLineReadouts> MiddleLineReadout(std::span<const double> middleLine);

    // ---- Markers ----
    bool ShowHarmonics() const { return showHarmonics_; }
    bool ShowSubharmonics() const { return showSubharmonics_; }
    bool ShowSidebands() const { return showSidebands_; }
    void SetShowHarmonics(bool on);
    void SetShowSubharmonics(bool on);
    void SetShowSidebands(bool on);
    int HarmonicCount() const { return harmonicCount_; }
    int SubharmonicCount() const { return subharmonicCount_; }
    int SidebandCount() const { return sidebandCount_; }
    double SidebandSpacing() const { return sidebandSpacing_; }
    void SetHarmonicCount(int n);     // 0..1000
    void SetSubharmonicCount(int n);  // 0..1000
    void SetSidebandCount(int n);     // 1..1000
    void SetSidebandSpacing(double lines);  // 0..10000
    // Sideband spacing entered in Hz, by the mean line spacing.
    void SetSidebandSpacingHz(double hz);
    // Whether the markers series shows (any kind on).
    bool MarkersShown() const { return showHarmonics_ || showSubharmonics_ || showSidebands_; }
    const std::vector<MarkerPoint>& Markers() const { return markers_; }
    // X of each phase marker (vertical lines); empty for 1/3-octave spectra and without phases.
    std::vector<double> PhaseMarkers() const;
    bool ShowPhases() const { return showPhases_; }
    void SetShowPhases(bool on);

    // ---- User marks (Space) ----
    const std::vector<records::ChartPoint>& UserMarks() const { return userMarks_; }
    void ToggleUserMark();

    // ---- Rotation speed and orders ----
    double ActiveRpm() const { return activeRpm_; }
    double PointTachoRpm() const { return pointTachoRpm_; }
    // Reads the point's TACHO again (after the window's field was edited).
    void ReloadActiveRpm();
    // Stores the tachometer reading as the point's TACHO and makes it the active speed; false when
    // it could not be written.
    bool TakeTachoReading();
    // "Freq. %3f rpm" with the tachometer reading.
    std::string TachoButtonText() const;
    bool InOrders() const { return inOrders_; }
    // Switches X units. While the rotation speed is 0 nothing changes and the message to show
    // (information, two lines) is returned.
    std::optional<std::string> ToggleOrders();
    // The hint of the units button.
    std::string OrdersHint() const;

    // ---- General level ----
    // " T = 0.### " and "from 0.### to 0.### Hz" of the level and the selected band.
    std::string LevelCaption() const;
    std::string RangeCaption() const;
    // Undoing the zoom selects the whole record again.
    void ResetRange();

    // ---- Spectrum mask ----
    const std::vector<records::ChartPoint>& MaskPoints() const { return maskPoints_; }
    std::int64_t LinkedMaskId() const { return linkedMask_; }
    bool MaskSaved() const { return maskSaved_; }
    bool EditMask() const { return editMask_; }
    void SetEditMask(bool on);
    int MaskDX() const { return maskDX_; }
    double MaskDY() const { return maskDY_; }
    void SetMaskDX(int lines);
    void SetMaskDY(double percent);
    // Loads the point's mask for (record, mode, dB) again; saved, not editing.
    void DrawMask();
    // A new mask from the main series with MaskDX and MaskDY; not saved.
    void CreateMask();
    // What a mask step (creating, Ctrl+Up/Down) is a percentage of: MaxY in the shown units, so
    // in dB the top of the dB scale rather than the linear amplitude.
    double MaskStepBase() const;
    // Stores the mask under the record's foot text, replacing the linked one after "Mask already
    // exists, rewrite?" or linking a new one. False when nothing was stored (no points, no point,
    // or the user said No). Entries of the loaded mask that lie outside the record's range were
    // not drawn and are stored back as they were.
    bool SaveMask();
    // Before the mask choice dialog opens: true when it may (the unsaved mask may be lost).
    bool MayDiscardMask();
    // Links the chosen mask in place of the linked one and draws it.
    void ChooseMask(std::int64_t maskId);
    // Unlinks the point's mask of that type (spectrum or linear) after "Unlink mask from the
    // current point"; the masks are drawn again. False when nothing was unlinked.
    bool UnlinkMask(int maskType);
    // The window closes: an unsaved mask is saved when "Current mask not saved, save?" gets Yes.
    void Close();

    // ---- Refined rotation frequency (envelope FFT) ----
    // The rotation frequency in Hz within ±percent of the active speed whose summed defect-type
    // levels are largest (the later one on a tie); nullopt when not an envelope FFT, no speed or
    // no line width.
    std::optional<double> RefinedFrequency(double percent);
    // F × 60 as "0.## rpm".
    static std::string RefinedFrequencyText(double hz);

    // The calculator of the record and mode (made on first use).
    diagnostics::TDefectCalculator& Calculator();

protected:
    double XAt(int i) const override;
    double YAt(int i) const override { return MainY(i); }
    void RefreshCursor() override;
    void UpdateGeneralLevel() override;
    bool HandleKey(GraphKey key, bool ctrl) override;
    void ApplyLogX() override;

private:
    int Points() const;  // points the arrays really hold
    void ChooseCurrentY();
    void Redraw();
    void UpdateMarkers();
    double Convert(double v) const;
    double LineHalfWidth() const;
    bool ConfirmDiscard();
    double OrdersDivisor() const { return activeRpm_ / 60; }

    storage::TdmData& data_;
    app::Prompter& prompter_;
    records::TNodeData rec_;
    bool hasRecord_ = false;
    std::int64_t pointId_ = 0;

    int mode_ = kNoMode;
    bool modeEnabled_ = true;
    bool decibels_ = false;
    bool threeLine_ = false;
    bool apfcAmplitude_ = true;
    std::vector<double> currentY_;
    records::ChartPoint cross_;

    bool showHarmonics_ = false, showSubharmonics_ = false, showSidebands_ = false, showPhases_ = false;
    int harmonicCount_ = 0, subharmonicCount_ = 0, sidebandCount_ = 1;
    double sidebandSpacing_ = 0;
    std::vector<MarkerPoint> markers_;
    std::vector<records::ChartPoint> userMarks_;

    double activeRpm_ = 0, pointTachoRpm_ = 0;
    bool inOrders_ = false;

    std::vector<records::ChartPoint> maskPoints_;
    MaskSeries loadedMask_;  // the stored entries behind maskPoints_ until a mask is made anew
    std::int64_t linkedMask_ = 0;
    bool maskSaved_ = true;
    bool editMask_ = false;
    int maskDX_ = 1;
    double maskDY_ = 5;

    std::unique_ptr<diagnostics::TDefectCalculator> calculator_;
};

}  // namespace vmx::graphs
