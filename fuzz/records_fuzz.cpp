// Any bytes as a stored measurement row: loaded, decoded, named and shown in every table.
#include <cstddef>
#include <cstdint>
#include <span>

#include "base/error.h"
#include "fuzz_inputs.h"
#include "records/attributes.h"
#include "records/decoding.h"
#include "records/measurement_name.h"
#include "records/parameter_list.h"
#include "records/record_tables.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vmx::records;
    namespace fz = vmx::fuzz;
    if (size < fz::kRowPrefix) return 0;
    // The header length takes two bytes: alignment containers grow far past 74 bytes.
    const int kind = data[0] % 13;
    const std::uint8_t flags = data[1];
    const std::span<const std::uint8_t> rest(data + fz::kRowPrefix, size - fz::kRowPrefix);
    const std::size_t headerLen = std::min<std::size_t>(rest.size(), std::size_t{data[2]} | std::size_t{data[3]} << 8);
    MeasurementRow row;
    row.kind = kind;
    row.isTemplate = flags & fz::kRowTemplate;
    const auto headerBytes = rest.first(headerLen);
    const auto dataBytes = rest.subspan(headerLen);
    row.header.assign(headerBytes.begin(), headerBytes.end());
    row.data.assign(dataBytes.begin(), dataBytes.end());
    row.creationDate = 38790.4;

    TNodeData rec;
    rec.Level = 4;
    LoadMeasurement(row, rec);
    DecodeRecord(rec, flags & fz::kRowNoiseReduction);
    rec.Loaded = true;
    RecordTable values = MakeValueTable();
    FillValueTable(values, rec, flags & fz::kRowDecibel);
    RecordTable summary = MakeSummaryTable();
    FillSummaryTable(summary, rec, flags & fz::kRowDecibel);
    BuildParameterRows(&rec, nullptr);
    MeasurementName(kind, row.header, *row.creationDate);
    MeasurementName(kind, row.header, "prefix");
    TNodeData copy = rec;
    ConvertForStorage(copy, "080101000", flags & fz::kRowNoiseReduction);
    try {
        WriteAttributes(ReadAttributes(row.data));
    } catch (const vmx::Error&) {
        // Text the Windows code page cannot hold is refused, never anything else.
    }
    return 0;
}
