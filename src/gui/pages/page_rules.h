#pragma once
// The rules behind the node pages, kept apart from the widgets so that they can be checked
// directly: the names and memory keys of the tabs, which tab a node opens on, which grids of the
// "Data" tab show and how high, and the value filter of the FFT value grid. What a record kind
// has (chart, grids, filter) comes from the core's kind table (records/kind_traits.h).
#include <optional>
#include <string>
#include <vector>

#include "records/coefficients.h"

namespace vmx::gui {

// Tab names as stored in section `Tabs` of the settings file.
inline constexpr const char* kTabPicture = "tsPicture";
inline constexpr const char* kTabData = "tsData";
inline constexpr const char* kTabSpectrum = "tsSpectrum";
inline constexpr const char* kTabParameters = "tsParameters";
inline constexpr const char* kTabProperties = "tsProperties";
inline constexpr const char* kTabMask = "tsMask";
inline constexpr const char* kTabNodeResource = "tsNodeResource";
inline constexpr const char* kTabAttributes = "tsAttributes";

// "Node" + level + "_" + record kind + "_" + template flag; nodes above measurements have kind 0.
std::string TabMemoryKey(int level, int kind, bool isTemplate);
// "Node" + kind.
std::string SummaryHeightKey(int kind);

// Kinds that have a preview chart: 1/3-octave and FFT spectra, time signals, APFC.
bool HasPreview(int kind);
// The tab a measurement opens on before the remembered one is applied: "Parameters" for
// templates, "Spectrum" for a drawn chart kind, otherwise "Data". `spectrumShown` says whether the
// chart was drawn (the tab is visible).
std::string MeasurementStartTab(int kind, bool isTemplate, bool spectrumShown);

// The "Data" tab's grids.
bool ValueGridVisible(int kind);
bool SummaryGridVisible(int kind, int alignProgram);
// Sibling measurements of the same kind join the value grid for tachometer, bearing, slide
// bearing and thermometer records.
bool CollectsSiblings(int kind);
// The filter panel for FFT spectra that are not templates.
bool FilterPanelVisible(int kind, bool isTemplate);

struct SummaryLayout {
    int tabHeight = 0;      // height of the "Data" tab
    int valueGridTop = 0;   // top of the value grid in the tab
    int rowsHeight = 0;     // height that shows every summary row
    std::optional<int> stored;  // the height kept in `SummaryHeight`
};
// Height of a shown summary grid: 61 for balancing, 44 otherwise; alignment program 5 fills the
// tab, programs 4, 7 and 8 fit their rows; a larger stored height wins.
int SummaryGridHeight(int kind, int alignProgram, const SummaryLayout& layout);
// Column widths of the summary grid of alignment program 8: 30, 60, then the rest of
// (gridWidth - 90 - 25) shared evenly, each at least 55.
std::vector<int> Program8ColumnWidths(int gridWidth, int columnCount);

// The value filter is the reports' too: it lives with the dB conversion.
using records::PassesValueFilter;
// "Set filter" is usable with a value above 0 and a chosen quantity.
bool SetFilterEnabled(double deviation, int quantity);

}  // namespace vmx::gui
