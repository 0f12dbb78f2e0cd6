/*
 * Builds the name of a measurement from a leading text, the kind name and details decoded from the
 * header. The two public overloads differ in the leading text and in whether the plane shape may
 * follow, and both leave the details to WithSuffix.
 */
#include "records/measurement_name.h"

#include "base/date_time.h"
#include "base/number_format.h"
#include "records/alignment.h"
#include "records/headers.h"
#include "records/kinds.h"

namespace vmx::records {
namespace {

std::string WithSuffix(std::string text, int kind, std::span<const std::uint8_t> header, bool withShape) {
    if (kind == DataKindFft) {
        const SignalHeader h(header);
        return base::FormatText("%s %s (%d)", {text, IntegratorModeName(h.IntegratorMode()),
                                               static_cast<std::int64_t>(h.FftLineCount())});
    }
    if (kind == DataKindAlignment) {
        // For alignments the header argument is the whole container, which is normalised before
        // its program and shape are read.
        const auto container = NormaliseAlignContainer(header);
        const AlignDerived d = DeriveAlignment(container);
        text = base::FormatText("%s - %s", {text, AlignProgramName(d.program, d.readings)});
        if (withShape && d.program == AlignFlatness)
            text += base::FormatText("(%s)", {FlatnessShapeName(container)});
    }
    // Kinds without details keep the text as it came.
    return text;
}

}  // namespace

std::string MeasurementName(int kind, std::span<const std::uint8_t> header, double creationDate) {
    return WithSuffix(base::FormatDayCount("yyyy/mm/dd hh:nn:ss", creationDate) + " - " + KindName(kind), kind,
                      header, false);
}

std::string MeasurementName(int kind, std::span<const std::uint8_t> header, std::string_view prefix) {
    return WithSuffix(std::string(prefix) + " - " + KindName(kind), kind, header, true);
}

}  // namespace vmx::records
