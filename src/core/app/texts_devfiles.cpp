/*
 * Holds one English and Russian message, exposed through a span over a file-local table.
 */
#include "app/texts.h"

namespace vmx::app {
namespace {
constexpr TextEntry kTable[] = {
    {"devFilesUnreadable", "Cannot read %s", "Не удается прочитать %s"},
};
}  // namespace
const std::span<const TextEntry> kDevFilesTexts{kTable};
}  // namespace vmx::app
