#pragma once
// States for the tests of the features' enabling rules.
#include <functional>

#include "shell/command_enabling.h"

namespace vmx::test {

// A usable database of `tree` with a node of `level` selected.
inline gui::EnablingState Selected(int level, gui::CurrentTree tree = gui::CurrentTree::Main) {
    gui::EnablingState s;
    s.tree = tree;
    s.databaseUsable = true;
    s.hasSelection = true;
    s.selectionLevel = level;
    return s;
}

// `base` changed by `change`, for one row of a table of cases.
inline gui::EnablingState With(gui::EnablingState base, const std::function<void(gui::EnablingState&)>& change) {
    change(base);
    return base;
}

// One row: a named state and what must hold for the states computed from it.
template <class States>
struct RuleCase {
    const char* name;
    gui::EnablingState state;
    std::function<bool(const States&)> holds;
};

}  // namespace vmx::test
