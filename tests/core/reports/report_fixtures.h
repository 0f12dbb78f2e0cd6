#pragma once
// Decoded records made from the fixture generator's instrument files, as a report receives them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/device/device_test_support.h"
#include "device/file_conversion.h"
#include "device/file_loader.h"
#include "fixtures/instrument_fixtures.h"
#include "records/decoding.h"
#include "records/node_data.h"
#include "reports/document.h"

namespace vmx::reports::test {

// The first measurement of an instrument file, loaded and decoded as an open node.
inline std::unique_ptr<records::TNodeData> SampleRecord(int fileKind, const fixtures::Bytes& bytes,
                                                        const std::string& path) {
    auto file = device::LoadMeasurementFile(fileKind, bytes, 45000.5);
    EXPECT_TRUE(file.has_value());
    if (!file) return nullptr;
    auto converted = device::ConvertFile(*file, "m");
    EXPECT_FALSE(converted.empty());
    if (converted.empty()) return nullptr;
    const auto& c = converted.front();
    records::MeasurementRow row;
    row.id = 1;
    row.name = c.Name;
    row.kind = c.Type;
    row.creationDate = c.CreationDate;
    row.header = c.Header;
    row.data = c.Data;
    auto rec = std::make_unique<records::TNodeData>();
    rec->Level = 4;
    records::LoadMeasurement(row, *rec);
    records::DecodeRecord(*rec, false);
    rec->Path = path;
    rec->Loaded = true;
    return rec;
}

// Every block of one type in a document, in order.
template <typename T>
std::vector<const T*> BlocksOf(const Document& doc) {
    std::vector<const T*> out;
    for (const Group& g : doc.groups)
        for (const Block& b : g.blocks)
            if (const auto* t = std::get_if<T>(&b)) out.push_back(t);
    return out;
}

// The blocks point into the document: a temporary one would leave them dangling.
template <typename T>
std::vector<const T*> BlocksOf(const Document&&) = delete;

}  // namespace vmx::reports::test
