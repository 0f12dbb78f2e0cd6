#pragma once
// The one error boundary of the program and the one way a page, window or dialog writes the
// database. A write runs as a body: a silent cancel passes quietly, any other failure is logged
// once and shown once (an engine failure in the database error dialog). The workbench hands its
// own writer to the widgets it shows; a widget shown on its own (tests, tools) writes over its
// prompter with the same boundary.
#include <functional>

namespace vmx::app {
class Prompter;
}

namespace vmx::gui {

using WriteBody = std::function<void()>;

enum class GuardEnd { Done, Cancelled, Failed };

// Runs `body` inside the boundary; without a prompter a failure is only logged.
GuardEnd RunGuarded(vmx::app::Prompter* prompter, const WriteBody& body);

// Writes through the boundary; true when the body ran to its end.
using DatabaseWriter = std::function<bool(const WriteBody& body)>;

DatabaseWriter WriterOver(vmx::app::Prompter* prompter);

}  // namespace vmx::gui
