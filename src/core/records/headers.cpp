/*
 * Works out the header values that need a lookup table, a fallback or a comparison rather than a
 * plain field read.
 */
#include "records/headers.h"

#include "base/rounding.h"

namespace vmx::records {

double SignalHeader::EnvelopeCarrier() const {
    static constexpr double kCarrier[] = {31.5, 16, 8, 4};
    return kCarrier[(ByteAt(h_, 2) >> 2) & 3];
}

int SignalHeader::FftLineCount() const {
    if (ExplicitSizes()) {
        int n = SizeField();
        // A zero size means 800 lines only when no phase spectrum follows; otherwise it stays 0.
        if (n == 0 && !PhaseFollows()) n = 800;
        return n;
    }
    static constexpr int kLines[] = {400, 800, 1600, 3200};
    return kLines[LineCountSelect()];
}

int SignalHeader::FreqMax() const {
    if (FmaxField() != 0) return FmaxField();
    if (SamplingPeriod() == 0) return 0;
    // A period of 400 gives 976.5625, so 977.
    return static_cast<int>(base::RoundHalfEven(390625.0 / SamplingPeriod()));
}

int BearingHeader::Condition() const {
    const int a = DBm() - DBi();
    const int b = DBc() - DBi();
    if (a > 39 || b > 39) return 3;
    if (a > 19 || b > 19) return 2;
    return 1;
}

}  // namespace vmx::records
