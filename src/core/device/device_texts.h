#pragma once
// The device module's texts.
#include <span>

#include "app/texts.h"

namespace vmx::device {

extern const std::span<const app::TextEntry> kDeviceTexts;    // serial link and memory image files
extern const std::span<const app::TextEntry> kDevFilesTexts;  // instrument files
extern const std::span<const app::TextEntry> kReadingTexts;   // reading from the instrument and placing
extern const std::span<const app::TextEntry> kWritingTexts;   // writing tasks and template parameters

// Adds the tables above to the shared text table (see core_texts.h).
void RegisterTexts();

}  // namespace vmx::device
