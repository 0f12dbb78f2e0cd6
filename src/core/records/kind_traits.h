#pragma once
// What each record kind has, in one table that the windows, print and the command line read:
// a chart, the value grid, the summary grid (for alignments only some programs), the value
// filter, and whether sibling measurements of the same kind join its value grid.
#include <span>

namespace vmx::records {

struct KindTraits {
    int kind = 0;
    bool chart = false;             // 1/3-octave and FFT spectra, time signals, APFC
    bool valueGrid = true;
    bool summaryGrid = false;       // alignments: see SummaryGridShown
    bool valueFilter = false;       // the FFT value filter (not for templates)
    bool collectsSiblings = false;  // tachometer, bearing, slide bearing, thermometer
};

// Kinds 0..11 in order; a code outside them gives the traits of an error record.
std::span<const KindTraits> AllKindTraits();
const KindTraits& TraitsOf(int kind);
// Whether a record of `kind` shows the summary grid; alignments by their program (4, 5, 7, 8).
bool SummaryGridShown(int kind, int alignProgram);

}  // namespace vmx::records
