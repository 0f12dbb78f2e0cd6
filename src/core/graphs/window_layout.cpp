/*
 * Turns one record's kind, template flag, phase flag and step length into the set of controls its
 * window offers, in one pass without stored state.
 */
#include "graphs/window_layout.h"

#include "graphs/overlays.h"
#include "records/chart_model.h"
#include "records/kinds.h"

namespace vmx::graphs {

using namespace vmx::records;

WindowLayout LayoutFor(const TNodeData& rec) {
    WindowLayout l;
    const int kind = rec.DataKind;
    l.shown = MainSeriesIndex(kind) >= 0 && !rec.IsTemplate;
    // Templates and kinds without a main series leave here with each flag still false.
    if (!l.shown) return l;
    const bool fft = kind == DataKindFft;
    l.harmonics = fft;
    l.masks = fft || kind == DataKindOctave;
    l.apfc = kind == DataKindApfc;
    l.middleLine = HasMiddleLine(rec);
    l.refinedFrequency = l.middleLine;
    l.modeEnabled = fft;
    l.ordersEnabled = fft;
    l.phasesEnabled = rec.HasPhase != 0 && kind != DataKindOctave;
    l.printMenu = fft;
    l.logX = kind == DataKindOctave || (kind == DataKindApfc && rec.StepLength != 0);
    return l;
}

}  // namespace vmx::graphs
