#pragma once
// Every core module's texts, added to the shared text table. The programs, the tests and the
// benchmarks call this once at start, before the language is chosen; a module with texts of its
// own adds its RegisterTexts() call in core_texts.cpp.
namespace vmx {

void RegisterCoreTexts();

}  // namespace vmx
