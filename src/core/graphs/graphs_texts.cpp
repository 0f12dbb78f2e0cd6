#include "graphs/graphs_texts.h"

namespace vmx::graphs {
namespace {
constexpr app::TextEntry kTable[] = {
    {"strMaskNotSaved", "Current mask is not saved and will be lost, continue?",
     "Текущая маска не сохранена и будет потеряна, продолжить?"},
};
}  // namespace
const std::span<const app::TextEntry> kGraphsTexts{kTable};

void RegisterTexts() {
    app::AddTexts(kGraphsTexts);
}
}  // namespace vmx::graphs
