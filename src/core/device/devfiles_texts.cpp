/*
 * Supplies the English and Russian wording for a file that cannot be read.
 */
#include "device/device_texts.h"

namespace vmx::device {
namespace {
constexpr app::TextEntry kTable[] = {
    {"devFilesUnreadable", "Cannot read %s", "Не удается прочитать %s"},
};
}  // namespace
const std::span<const app::TextEntry> kDevFilesTexts{kTable};
}  // namespace vmx::device
