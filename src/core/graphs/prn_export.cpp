/*
 * Writes one record as a single text line: header fields, then the X values, then the caller's
 * values. PrnLine builds the whole text in memory before ExportPrn hands it over, so an error
 * while formatting comes before anything is written.
 */
#include "graphs/prn_export.h"

#include <algorithm>

#include "app/texts.h"
#include "storage/user_output.h"
#include "base/error.h"
#include "base/number_format.h"
#include "records/blob_fields.h"
#include "records/decoding.h"
#include "records/headers.h"

namespace vmx::graphs {

std::string PrnLine(const records::TNodeData& rec, std::span<const double> values) {
    using records::ByteAt;
    const records::Bytes h(rec.Header);
    const records::SignalHeader sh(h);
    // The smallest of the three lengths, so neither loop reads past its array; a negative
    // PointCount becomes 0.
    const std::size_t n = std::min({static_cast<std::size_t>(std::max(rec.PointCount, 0)), rec.X.size(), values.size()});
    const int b0 = ByteAt(h, 0), b1 = ByteAt(h, 1);
    // An explicit field of 4096 gives 2048; otherwise a field of 2 gives 2048.
    const int size = sh.ExplicitSizes() ? sh.SizeField() / 2 : sh.SizeField() * 1024;

    // Numbers in the machine form: the file is data, not a read-out.
    std::string line = base::FormatText(
        "%d %d %d %d %10.5f %10.5f %d %d %d %d %d %d %d %d %10.3f",
        {static_cast<std::int64_t>(n), records::U16At(h, 4), records::U16At(h, 6), records::I16At(h, 8),
         sh.Sensitivity(), records::GainK(rec), sh.FirstLine(), size, (b0 >> 7) & 1, (b0 >> 2) & 7, b1 & 3,
         (b0 >> 5) & 3, (b0 >> 1) & 1, (b1 >> 2) & 3, records::U16At(h, 10) / 1000.0});
    // Two numbers a point, each a space and at least ten characters, make 22; the final 2 are the
    // line end.
    line.reserve(line.size() + 22 * n + 2);
    for (std::size_t i = 0; i < n; ++i) line += base::FormatText(" %10.4f", {rec.X[i]});
    for (std::size_t i = 0; i < n; ++i) line += base::FormatText(" %10.4f", {values[i]});
    line += "\r\n";
    return line;
}

void ExportPrn(const std::filesystem::path& file, const records::TNodeData& rec, std::span<const double> values) {
    if (const auto why = storage::WriteUserOutput(file, PrnLine(rec, values)))
        throw Error(app::TrF("strPrnUnwritable", {file.string(), *why}));
}

}  // namespace vmx::graphs
