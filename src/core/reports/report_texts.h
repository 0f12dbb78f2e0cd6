#pragma once
// The texts of the printed reports in both languages, looked up in the active language of the
// shared text table.
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "app/texts.h"

namespace vmx::reports {

extern const std::span<const app::TextEntry> kReportTexts;

// The text of the active language; an unknown key gives the key itself.
const std::string& Text(std::string_view key);
std::string TextF(std::string_view key, std::initializer_list<base::FormatArg> args);

}  // namespace vmx::reports
