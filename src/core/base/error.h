#pragma once
// Errors of the core. A user-visible failure is an Error carrying the text already in the
// active language; a SilentCancel unwinds the current command without any message.
#include <stdexcept>
#include <string>

namespace vmx {

class Error : public std::runtime_error {
public:
    explicit Error(const std::string& text) : std::runtime_error(text) {}
};

// The user said No or Cancel in the middle of a command, or a precondition failed.
class SilentCancel : public std::exception {
public:
    const char* what() const noexcept override { return "cancelled"; }
};

}  // namespace vmx
