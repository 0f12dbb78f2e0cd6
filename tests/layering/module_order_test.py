#!/usr/bin/env python3
"""The include check on small source trees: each case plants one include and expects it to pass or
to be refused for its reason."""

import os
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import module_order  # noqa: E402

ROOT_HERE = "target_include_directories(t PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})\n"

# A tree shaped like ours: include roots declared the ways our CMake files declare them.
TREE = {
    "cmake/Warnings.cmake": "function(vmx_core_module name)\n"
                            "  target_include_directories(velmorix_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src/core)\n"
                            "endfunction()\n",
    "src/render/CMakeLists.txt": "target_include_directories(r PUBLIC ${PROJECT_SOURCE_DIR}/src)  # ${X}\n",
    "src/gui/CMakeLists.txt": ROOT_HERE,
    "src/gui/widgets/CMakeLists.txt": ROOT_HERE,
    "src/gui/views/CMakeLists.txt": ROOT_HERE,
    "src/gui/features/reports/CMakeLists.txt": ROOT_HERE,
    "src/gui/features/tree/CMakeLists.txt": ROOT_HERE,
    "src/core/base/error.h": "",
    "src/core/tree/plant_tree.h": '#include "base/error.h"\n',
    "src/core/device/link.h": '#include "tree/plant_tree.h"\n',
    "src/core/reports/document.h": "",
    "src/core/core_texts.h": "",
    "src/render/page.h": '#include "reports/document.h"\n',
    "src/cli/cli_context.h": "",
    "src/gui/shell/workbench.h": "",
    "src/gui/widgets/wait_window.h": "",
    "src/gui/views/graph_window.h": "",
    "src/gui/features/reports/report_preview.h": "",
    "src/gui/features/tree/graph_window.h": "",
}

# (including file, what it includes, None when allowed or the reason it is refused)
CASES = [
    ("src/core/device/files.cpp", "tree/plant_tree.h", None),
    ("src/core/tree/commands.cpp", "device/link.h", "core module tree comes before device"),
    ("src/core/reports/x.cpp", "core_texts.h", "core module reports comes before core_texts"),
    ("src/core/base/x.cpp", "render/page.h", "core never includes render"),
    ("src/core/base/x.cpp", "wait_window.h", "core never includes the gui program"),
    ("src/render/x.cpp", "cli/cli_context.h", "render never includes the cli program"),
    ("src/render/x.cpp", "gui/shell/workbench.h", "render never includes the gui program"),
    ("src/cli/x.cpp", "shell/workbench.h", "never include each other"),
    ("src/cli/x.cpp", "render/page.h", None),
    ("src/gui/features/reports/x.cpp", "wait_window.h", None),
    ("src/gui/views/x.cpp", "report_preview.h", "window parts never include a feature"),
    ("src/gui/widgets/x.cpp", "features/reports/report_preview.h", "window parts never include a feature"),
    # The including file's own folder comes first: this one is the views' own header.
    ("src/gui/views/x.cpp", "graph_window.h", None),
    ("src/gui/shell/x.cpp", "graph_window.h", "is ambiguous"),
    ("src/gui/shell/x.cpp", "missing.h", "names no file of the project"),
]


def make_tree(base, files):
    for path, text in files.items():
        full = os.path.join(base, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write(text)


class ModuleOrderTest(unittest.TestCase):
    def test_planted_includes(self):
        for where, name, reason in CASES:
            with self.subTest(where=where, include=name), tempfile.TemporaryDirectory() as base:
                make_tree(base, {**TREE, where: f'#include <vector>\n\n#include "{name}"\n'})
                src = os.path.realpath(os.path.join(base, "src"))
                offences, _ = module_order.check(src, os.path.dirname(src))
                if reason is None:
                    self.assertEqual(offences, [])
                else:
                    self.assertEqual(len(offences), 1, offences)
                    self.assertIn(f'{os.path.relpath(where, "src")}:3: "{name}"', offences[0])
                    self.assertIn(reason, offences[0])

    def test_graph_and_exit_status(self):
        script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "module_order.py")
        with tempfile.TemporaryDirectory() as base:
            make_tree(base, TREE)
            src = os.path.join(base, "src")
            run = subprocess.run([sys.executable, script, "--graph", src], capture_output=True, text=True)
            self.assertEqual(run.returncode, 0, run.stderr)
            self.assertIn("core/device -> core/tree(1)\n", run.stdout)
            self.assertIn("render -> core/reports(1)\n", run.stdout)
            make_tree(base, {"src/core/base/bad.h": '#include "tree/plant_tree.h"\n'})
            run = subprocess.run([sys.executable, script, src], capture_output=True, text=True)
            self.assertEqual(run.returncode, 1)
            self.assertIn('core/base/bad.h:1: "tree/plant_tree.h" (core/tree)', run.stderr)


if __name__ == "__main__":
    unittest.main()
