// Any bytes as a stored measurement row: loaded, decoded, named and shown in every table.
#include <cstddef>
#include <cstdint>
#include <span>

#include "records/attributes.h"
#include "records/decoding.h"
#include "records/measurement_name.h"
#include "records/parameter_list.h"
#include "records/record_tables.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vmx::records;
    if (size < 3) return 0;
    // Byte 0: kind; byte 1: flags (bit 0 template, bit 1 dB, bit 2 noise reduction); byte 2: header
    // length in units of 4 (alignment containers grow past 74 bytes); the rest: header then DATA.
    const int kind = data[0] % 13;
    const std::uint8_t flags = data[1];
    const std::span<const std::uint8_t> rest(data + 3, size - 3);
    const std::size_t headerLen = std::min<std::size_t>(rest.size(), std::size_t{data[2]} * 4);
    MeasurementRow row;
    row.kind = kind;
    row.isTemplate = flags & 1;
    const auto headerBytes = rest.first(headerLen);
    const auto dataBytes = rest.subspan(headerLen);
    row.header.assign(headerBytes.begin(), headerBytes.end());
    row.data.assign(dataBytes.begin(), dataBytes.end());
    row.creationDate = 38790.4;

    TNodeData rec;
    rec.Level = 4;
    LoadMeasurement(row, rec);
    DecodeRecord(rec, flags & 4);
    rec.Loaded = &rec;
    RecordTable values = MakeValueTable();
    FillValueTable(values, rec, flags & 2);
    RecordTable summary = MakeSummaryTable();
    FillSummaryTable(summary, rec, flags & 2);
    BuildParameterRows(&rec, nullptr);
    MeasurementName(kind, row.header, *row.creationDate);
    MeasurementName(kind, row.header, "prefix");
    TNodeData copy = rec;
    ConvertForStorage(copy, "080101000", flags & 4);
    WriteAttributes(ReadAttributes(row.data));
    return 0;
}
