#pragma once
// The text export of a shown curve (".prn"): one line with the record's header values, then the
// X values and the shown amplitudes.
#include <filesystem>
#include <span>
#include <string>

#include "records/node_data.h"

namespace vmx::graphs {

// The line, ended by CR LF: the point count; the header words at 4, 6 and 8; the sensitivity
// (mantissa 12, exponent 14) and the amplifier gain as "%10.5f"; the first used line (16); the
// size field (20), halved when byte 15 bit 1 is set, else times 1024; of byte 0 bit 7, bits 2-4;
// of byte 1 bits 0-1; of byte 0 bits 5-6, bit 1; of byte 1 bits 2-3; the word at 10 / 1000 as
// "%10.3f"; then every X and every value of `values` as "%10.4f". Values are separated by one
// blank, numbers written with a point whatever the language.
std::string PrnLine(const records::TNodeData& rec, std::span<const double> values);

// Writes the line to `file` so that a failure leaves no half-written file (an existing file
// stays as it was). Throws vmx::Error naming the file when it cannot be written.
void ExportPrn(const std::filesystem::path& file, const records::TNodeData& rec, std::span<const double> values);

}  // namespace vmx::graphs
