/*
 * Holds one constant table of what each record kind can show and answers lookups into it. The kind
 * code is also the row index, so the rows must stay in code order, with the error record at 5.
 */
#include "records/kind_traits.h"

#include <array>

#include "records/kinds.h"

namespace vmx::records {

namespace {

// kind, chart, value grid, summary grid, value filter, collects siblings
constexpr std::array<KindTraits, 12> kTraits = {{
    {DataKindNothing, false, true, false, false, false},
    {DataKindTacho, false, true, false, false, true},
    {DataKindBearing, false, true, false, false, true},
    {DataKindOctave, true, true, true, false, false},
    {DataKindFft, true, true, true, true, false},
    {DataKindError, false, true, false, false, false},
    {DataKindSignal, true, false, true, false, false},
    {DataKindBalance, false, true, true, false, false},
    {DataKindApfc, true, true, false, false, false},
    {DataKindSlideBearing, false, true, false, false, true},
    {DataKindAlignment, false, true, true, false, false},
    {DataKindThermo, false, true, false, false, true},
}};

}  // namespace

std::span<const KindTraits> AllKindTraits() { return kTraits; }

const KindTraits& TraitsOf(int kind) {
    // Rejecting negatives here keeps the cast to an unsigned index below valid; -1 and 12 both
    // give the error row.
    if (kind < 0 || kind >= static_cast<int>(kTraits.size())) return kTraits[DataKindError];
    return kTraits[static_cast<std::size_t>(kind)];
}

bool SummaryGridShown(int kind, int alignProgram) {
    // Alignments are decided by their program alone; their summary flag in the table is not
    // consulted.
    if (kind == DataKindAlignment) {
        return alignProgram == 4 || alignProgram == 5 || alignProgram == 7 || alignProgram == 8;
    }
    return TraitsOf(kind).summaryGrid;
}

}  // namespace vmx::records
