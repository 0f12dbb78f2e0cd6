#pragma once
// A measurement stored as the instruments' files give it: the fixture generator's file converted
// and kept under a point, for tests that export from a real database.
#include <cstdint>
#include <string>

#include "device/file_conversion.h"
#include "device/file_loader.h"
#include "device/instrument_files.h"
#include "fixtures/instrument_fixtures.h"
#include "storage/measurement_store.h"

namespace vmx::xport::test {

// The first measurement of a spectrum file (.FFT: spectra and time signals) under `point`; a
// template keeps the header alone. False when the file gives no measurement.
inline bool StoreSpectrumFile(storage::TdmData& ctx, std::int64_t point, const std::string& name,
                              const fixtures::Bytes& bytes, bool templ = false) {
    const auto file = device::LoadMeasurementFile(device::FileKindSpectrum, bytes, 45000.5);
    if (!file) return false;
    const auto converted = device::ConvertFile(*file, "x");
    if (converted.empty()) return false;
    const device::ConvertedMeasurement& c = converted.front();
    records::MeasurementRow row;
    row.pointId = point;
    row.name = name;
    row.kind = c.Type;
    row.isTemplate = templ;
    row.alarm = templ ? 0 : 1;
    if (!templ) {
        row.creationDate = c.CreationDate;
        row.data = c.Data;
    }
    row.header = c.Header;
    storage::StoreMeasurement(ctx, row);
    return true;
}

}  // namespace vmx::xport::test
