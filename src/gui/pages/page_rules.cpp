/*
 * Works out names, visibility and sizes for the node pages from plain numbers and flags, touching
 * no widget and keeping no state. What a record kind has is looked up through TraitsOf, while the
 * special cases of templates, alignment programs and grid sizes are decided here.
 */
#include "page_rules.h"

#include <algorithm>

#include "records/coefficients.h"
#include "records/kind_traits.h"
#include "records/kinds.h"

namespace vmx::gui {

using namespace vmx::records;

// Level 4, kind 0 and a template give "Node4_0_1". Entries already stored are found by this exact
// text, so a changed format loses them.
std::string TabMemoryKey(int level, int kind, bool isTemplate) {
    return "Node" + std::to_string(level) + "_" + std::to_string(kind) + "_" + (isTemplate ? "1" : "0");
}

std::string SummaryHeightKey(int kind) { return "Node" + std::to_string(kind); }

bool HasPreview(int kind) { return TraitsOf(kind).chart; }

std::string MeasurementStartTab(int kind, bool isTemplate, bool spectrumShown) {
    // Tested before the kind, so a template of a tachometer record opens on its parameters too.
    if (isTemplate) return kTabParameters;
    switch (kind) {
        case DataKindTacho:
        case DataKindBearing:
        case DataKindBalance:
        case DataKindSlideBearing:
        case DataKindAlignment:
        case DataKindThermo:
            return kTabData;
        default:
            // A chart kind whose chart could not be drawn has no "Spectrum" tab to open.
            return spectrumShown ? kTabSpectrum : kTabData;
    }
}

bool ValueGridVisible(int kind) { return TraitsOf(kind).valueGrid; }

bool SummaryGridVisible(int kind, int alignProgram) { return SummaryGridShown(kind, alignProgram); }

bool CollectsSiblings(int kind) { return TraitsOf(kind).collectsSiblings; }

bool FilterPanelVisible(int kind, bool isTemplate) { return TraitsOf(kind).valueFilter && !isTemplate; }

int SummaryGridHeight(int kind, int alignProgram, const SummaryLayout& layout) {
    int height = kind == DataKindBalance ? 61 : 44;
    if (kind == DataKindAlignment) {
        if (alignProgram == 5)
            height = layout.tabHeight - layout.valueGridTop - 66;
        else if (alignProgram == 4 || alignProgram == 7 || alignProgram == 8)
            height = layout.rowsHeight;
    }
    // A stored height can only enlarge the grid. Program 5 with a tab of 400 and a grid top of 100
    // gives 400 - 100 - 66 = 234: a stored 300 wins, a stored 200 is ignored.
    if (layout.stored && *layout.stored > height) height = *layout.stored;
    // In a low tab the program 5 subtraction goes below zero.
    return std::max(height, 0);
}

std::vector<int> Program8ColumnWidths(int gridWidth, int columnCount) {
    std::vector<int> widths;
    if (columnCount <= 0) return widths;
    widths.push_back(30);
    if (columnCount == 1) return widths;
    widths.push_back(60);
    const int rest = columnCount - 2;
    // Two columns are complete here, and the division below needs rest above zero.
    if (rest == 0) return widths;
    // A width of 500 with 7 columns leaves 385 for 5 columns, 77 each; a width of 300 would give
    // 37, so 55 is used and the columns outgrow the grid. The division drops the remainder.
    const int each = std::max(55, (gridWidth - 30 - 60 - 25) / rest);
    widths.insert(widths.end(), static_cast<std::size_t>(rest), each);
    return widths;
}

// The range test relies on the quantity constants from QuantityA to QuantityS being consecutive. A
// deviation that is not a number fails the first comparison.
bool SetFilterEnabled(double deviation, int quantity) {
    return deviation > 0 && quantity >= QuantityA && quantity <= QuantityS;
}

}  // namespace vmx::gui
