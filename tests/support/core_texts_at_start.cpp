// Test programs start with every core module's texts in the shared table, as the programs do.
#include "core_texts.h"

namespace {

[[maybe_unused]] const bool gRegistered = (vmx::RegisterCoreTexts(), true);

}  // namespace
