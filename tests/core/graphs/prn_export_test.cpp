#include "graphs/prn_export.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/error.h"
#include "records/kinds.h"

namespace vmx::graphs {
namespace {

namespace fs = std::filesystem;

// Three FFT lines with a header whose every exported field differs from the others.
records::TNodeData HandMade() {
    records::TNodeData rec = records::CreateEmptyRecord(records::DataKindFft, 3, 0);
    auto& h = rec.Header;
    h[0] = 0xAE;                    // bit 7 set, bits 2-4 = 3, bits 5-6 = 1, bit 1 set
    h[1] = 0x09;                    // bits 0-1 = 1, bits 2-3 = 2
    h[4] = 0xD2, h[5] = 0x04;       // 1234
    h[6] = 56;                      // 56
    h[8] = 0xFE, h[9] = 0xFF;       // -2 averages
    h[10] = 0x00, h[11] = 0x0A;     // 2560 us -> 2.560
    h[12] = 0x00, h[13] = 0x60;     // mantissa 24576
    h[14] = 14;                     // / 2^14 -> 1.5
    h[15] = 0x02;                   // explicit sizes: the size field halved
    h[16] = 2;                      // first used line
    h[18] = 4;                      // gain step 2: calibration words 2 and 11
    h[20] = 0x91, h[21] = 0x01;     // 401 -> 200
    rec.Calibration[4] = 0x00, rec.Calibration[5] = 0x50;  // mantissa 20480
    rec.Calibration[22] = 12;                              // / 2^12 -> 5
    rec.X = {0, 12.5, 25.03125};
    rec.A = {0.1, 1234.56789, -0.00004};
    return rec;
}

TEST(PrnExport, LineFieldByField) {
    const records::TNodeData rec = HandMade();
    EXPECT_EQ(PrnLine(rec, rec.A),
              "3 1234 56 -2    1.50000    5.00000 2 200 1 3 1 1 1 2      2.560"
              "     0.0000    12.5000    25.0313"  // halves away from zero
              "     0.1000  1234.5679     0.0000\r\n");  // no "-0"
    // Without explicit sizes the field counts units of 1024 samples.
    records::TNodeData old = rec;
    old.Header[15] = 0;
    old.Header[20] = 2, old.Header[21] = 0;
    EXPECT_NE(PrnLine(old, old.A).find(" 2 2048 1 3 "), std::string::npos);
    // Only the points the record has and the values cover.
    EXPECT_EQ(PrnLine(rec, std::span<const double>(rec.A).first(1)).substr(0, 2), "1 ");
}

TEST(PrnExport, WritesWholeFilesOnly) {
    char pattern[] = "/tmp/vmx_prn_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const fs::path dir = pattern;
    const records::TNodeData rec = HandMade();
    const fs::path file = dir / "curve.prn";
    ExportPrn(file, rec, rec.A);
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), PrnLine(rec, rec.A));

    // A folder that cannot be written: an error naming the file, the old file untouched.
    ::chmod(dir.c_str(), 0500);
    if (::access(dir.c_str(), W_OK) != 0) {  // not when run with every right
        records::TNodeData other = rec;
        other.A[0] = 9;
        try {
            ExportPrn(file, other, other.A);
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find("curve.prn"), std::string::npos) << e.what();
        }
        std::ifstream again(file, std::ios::binary);
        std::stringstream kept;
        kept << again.rdbuf();
        EXPECT_EQ(kept.str(), PrnLine(rec, rec.A));
        EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    }
    ::chmod(dir.c_str(), 0700);
    EXPECT_THROW(ExportPrn(dir / "missing" / "x.prn", rec, rec.A), Error);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace vmx::graphs
