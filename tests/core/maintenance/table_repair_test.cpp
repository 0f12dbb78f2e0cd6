// The Test/Cure window's rules: messages by status and progress bars by phase.
#include "maintenance/table_repair.h"

#include <gtest/gtest.h>

namespace {

using namespace vmx::maintenance;

// Feeds fixed codes to the two lookup functions of the repair window and compares the message or
// bar that comes back, including codes that have no entry of their own: 7 and -1 both give the
// general failure text.
TEST(TableRepair, MessagesAndBars) {
    const std::pair<int, const char*> messages[] = {
        {0, "Verification Successful. Table has no errors."},
        {1, "Verification Successful. Verification completed."},
        {2, "Verification Successful. Verification could not be completed."},
        {3, "Verification Successful. Table must be rebuild manually."},
        {4, "Verification Successful. Table cannot be rebuilt."},
        {7, "Verification unsuccessful."},
        {-1, "Verification unsuccessful."},
    };
    for (const auto& [status, text] : messages) EXPECT_EQ(DesktopStatusMessage(status), text) << status;

    // In these cases the top byte picks the bar and the lower bytes do not matter: 0x02FFFFFF
    // gives 2 and 0x08000010 gives 3. A top byte of 3 or 0xFF has no bar and gives -1.
    const std::pair<std::uint32_t, int> bars[] = {
        {0x00000032, 0}, {0x01000000, 1}, {0x02FFFFFF, 2}, {0x08000010, 3}, {0x03000000, -1}, {0xFF000000, -1}};
    for (const auto& [code, bar] : bars) EXPECT_EQ(ProgressBarOfPhase(code), bar) << std::hex << code;
}

}  // namespace
