// Any bytes as an alignment container, alone: normalised, derived, every flatness helper, and the
// record's value and summary tables. The input is used twice: as it stands (short and odd
// containers) and tiled over a full-size container, so that the far offsets (flatness statistics,
// late sections) hold fuzzed bytes too.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "records/alignment.h"
#include "records/alignment_tables.h"
#include "records/decoding.h"
#include "records/flatness.h"
#include "records/kinds.h"
#include "records/node_data.h"
#include "records/record_tables.h"

namespace {

using namespace vmx::records;

void Exercise(std::span<const std::uint8_t> blob) {
    const std::vector<std::uint8_t> container = NormaliseAlignContainer(blob);
    AlignContainerLength(container);
    const AlignDerived d = DeriveAlignment(container);
    AlignProgramName(d.program, d.readings);
    for (int kind = AlignUnitDistance; kind <= AlignUnitReading; ++kind) {
        AlignUnitName(d.units, kind);
        AlignDisplayValue(d.units, kind, 1.2345);
    }
    FlatnessShapeName(container);

    const FlatnessPlane plane(container);
    for (int c = 0; c <= plane.Columns() + 1; ++c) plane.GridX(c);
    for (int r = 0; r <= plane.Rows() + 1; ++r) {
        plane.GridY(r);
        for (int c = 0; c <= plane.Columns() + 1; ++c) {
            if (const auto v = plane.Deviation(c, r)) FlatnessPointClass(*v, plane.Tolerance());
            plane.IsReferencePoint(r, c);
        }
    }
    plane.FindExtremes();
    plane.ReferencePoints();

    MeasurementRow row;
    row.kind = DataKindAlignment;
    row.header.assign(blob.begin(), blob.end());
    const auto tolerance = blob.first(std::min<std::size_t>(blob.size(), 4));
    row.data.assign(tolerance.begin(), tolerance.end());
    row.creationDate = 45000.5;
    TNodeData rec;
    rec.Level = 4;
    LoadMeasurement(row, rec);
    DecodeRecord(rec, false);
    rec.Loaded = true;
    RecordTable values = MakeValueTable();
    FillValueTable(values, rec, false);
    RecordTable summary = MakeSummaryTable();
    FillSummaryTable(summary, rec, false);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> input(data, size);
    Exercise(input);
    if (size == 0) return 0;
    std::vector<std::uint8_t> tiled(kAlignMaxSize + 64);
    for (std::size_t i = 0; i < tiled.size(); ++i) tiled[i] = data[i % size];
    Exercise(tiled);
    return 0;
}
