#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/oem_text.h"
#include "export/sheet_names.h"

namespace vmx::xport::test {
namespace {

// The options of the dialog give the wanted name; the numbering runs per workbook.
TEST(SheetNames, WantedNameFromOptions) {
    struct Case {
        bool withPath, byName;
        int number;
        const char* expected;
    };
    const Case cases[] = {
        {false, false, 2, "2"},
        {false, true, 2, "12.05.08 10-30-00"},
        {true, false, 1, "Plant|Shop|Route|Pump|1"},
        {true, true, 1, "Plant|Shop|Route|Pump|12.05.08 10-30-00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WantedSheetName("Plant/Shop/Route/Pump", "12/05/08 10:30:00", c.number, c.withPath, c.byName),
                  c.expected)
            << c.withPath << c.byName;
}

// What the spreadsheet refuses becomes a name it takes: forbidden characters, 31 characters at
// most (the path's start goes first), apostrophes at the ends, the reserved name, and names equal
// but for letter case (Cyrillic too) numbered.
TEST(SheetNames, LegalAndUnique) {
    struct Case {
        const char* wanted;
        bool keepEnd;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"a[b]c*d?e/f\\g:h", false, "a_b_c_d_e_f_g-h"},
        {"'quoted'", false, "_quoted_"},
        {"", false, "_"},
        {"history", false, "history_"},
        {"Line\nbreak", false, "Line_break"},
        {"Plant|Workshop number one|Route|Pump 12|2", true, "shop number one|Route|Pump 12|2"},
        {"A measurement name longer than thirty-one", false, "A measurement name longer than "},
        {"Насос", false, "Насос"},
        {"НАСОС", false, "НАСОС (2)"},
        {"насос", false, "насос (3)"},
        {"A measurement name longer than thirty-one", false, "A measurement name longer t (2)"},
        {"Plant|Workshop number one|Route|Pump 12|2", true, " number one|Route|Pump 12|2 (2)"},
    };
    SheetNames names;
    for (const Case& c : cases) {
        const std::string got = names.Add(c.wanted, c.keepEnd);
        EXPECT_EQ(got, c.expected) << c.wanted;
        EXPECT_LE(base::Utf8Length(got), SheetNames::kMaxLength) << c.wanted;
    }
}

// File names from paths: separators and reserved characters replaced, repeated names numbered.
TEST(SheetNames, FileNamesSafeAndUnique) {
    FileNames files;
    EXPECT_EQ(files.Add("Plant/Shop/Route/Pump (12/05/08 10:30:00)", ".csv"), "Plant_Shop_Route_Pump (12_05_08 10_30_00).csv");
    EXPECT_EQ(files.Add("Plant/Shop/Route/Pump (12/05/08 10:30:00)", ".csv"),
              "Plant_Shop_Route_Pump (12_05_08 10_30_00) (2).csv");
    EXPECT_EQ(files.Add("..", ".xlsx"), "_.xlsx");
    EXPECT_EQ(files.Add("a<b>c|d\"e*f?g\x01", ".unv"), "a_b_c_d_e_f_g_.unv");
    EXPECT_LE(files.Add(std::string(300, 'x'), ".xlsx").size(), 255u);
}

}  // namespace
}  // namespace vmx::xport::test
