#pragma once
// The core speaks UTF-8 std::string; Qt speaks QString. One conversion for every Qt layer.
#include <QString>
#include <string>

namespace vmx {

inline QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace vmx
