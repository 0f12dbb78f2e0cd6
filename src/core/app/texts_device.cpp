#include "app/texts.h"

namespace vmx::app {
namespace {
constexpr TextEntry kTable[] = {
    {"", "", ""},  // keeps the array non-empty while the table is filled
};
}  // namespace
const std::span<const TextEntry> kDeviceTexts{kTable};
}  // namespace vmx::app
