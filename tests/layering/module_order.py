#!/usr/bin/env python3
"""Checks that every quoted #include of the source tree goes the way the modules are layered.

Each include is resolved to the file it really names: first the including file's folder, then
every include root the CMake files declare (target_include_directories and the core module
function). An include naming no file, or two different files, is itself a failure: the check
never guesses from the text.

Rules:
  * core modules: base -> app -> records -> storage -> maintenance -> tree -> diagnostics -> graphs -> trends -> device
    -> reports -> export; a module includes only itself and those to its left (core_texts, the
    list of every module's texts, comes after all of them);
  * src/core and src/render never include src/gui or src/cli; src/core never includes src/render;
  * the two front ends, src/gui and src/cli, never include each other;
  * the window parts (src/gui/views, pages, dialogs, widgets) never include src/gui/features.

usage: module_order.py [--graph] [SOURCE_DIR]   (SOURCE_DIR defaults to the project's src)
Exit status 0 when every include keeps the order, 1 otherwise (each offence on stderr).
"""

import argparse
import collections
import os
import re
import sys

CORE_ORDER = ["base", "app", "records", "storage", "maintenance", "tree", "diagnostics", "graphs", "trends", "device",
              "reports", "export", "core_texts"]
GUI_PARTS = {"views", "pages", "dialogs", "widgets", "printing"}

INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*"([^"]+)"', re.MULTILINE)
INCLUDE_DIRS = re.compile(r"target_include_directories\s*\(([^)]*)\)", re.IGNORECASE)
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".c")


def cmake_files(project_dir, src_dir):
    """Every CMake file that can declare an include root for the sources."""
    for top in (src_dir, os.path.join(project_dir, "cmake")):
        for folder, _, names in os.walk(top):
            for name in names:
                if name == "CMakeLists.txt" or name.endswith(".cmake"):
                    yield os.path.join(folder, name)


def include_roots(project_dir, src_dir):
    """The folders the CMake files put on the include path, as real paths, in a stable order."""
    roots = []
    for path in sorted(cmake_files(project_dir, src_dir)):
        with open(path, encoding="utf-8") as f:
            text = re.sub(r"#[^\n]*", "", f.read())
        for call in INCLUDE_DIRS.finditer(text):
            for word in call.group(1).split():
                word = (word.replace("${CMAKE_CURRENT_SOURCE_DIR}", os.path.dirname(path))
                        .replace("${PROJECT_SOURCE_DIR}", project_dir)
                        .replace("${CMAKE_SOURCE_DIR}", project_dir))
                # Only folders of this project count: package variables name outside headers.
                if "$" in word or not os.path.isabs(word):
                    continue
                word = os.path.realpath(word)
                if os.path.isdir(word) and word not in roots:
                    roots.append(word)
    return roots


def module_of(path, src_dir):
    """The module a file belongs to: "core/tree", "core/core_texts", "render", "gui/views",
    "gui/features/reports", "cli", ..."""
    parts = os.path.relpath(path, src_dir).split(os.sep)
    if parts[0] == "core":
        return "core/" + (parts[1] if len(parts) > 2 else os.path.splitext(parts[1])[0])
    if parts[0] == "gui" and len(parts) > 2:
        return "/".join(parts[:3] if parts[1] == "features" else parts[:2])
    return parts[0]


def offence(src, dst):
    """Why src may not include dst, or None when it may."""
    if src == dst:
        return None
    src_layer, dst_layer = src.split("/")[0], dst.split("/")[0]
    if src_layer == "core" and dst_layer == "core":
        a, b = src.split("/")[1], dst.split("/")[1]
        if a not in CORE_ORDER or b not in CORE_ORDER:
            return "a core folder outside the module order"
        if CORE_ORDER.index(b) > CORE_ORDER.index(a):
            return f"core module {a} comes before {b}"
        return None
    if src_layer in ("core", "render") and dst_layer in ("gui", "cli"):
        return f"{src_layer} never includes the {dst_layer} program"
    if src_layer == "core" and dst_layer == "render":
        return "core never includes render"
    if {src_layer, dst_layer} == {"gui", "cli"}:
        return "the window program and the command line never include each other"
    if src.split("/")[:2] in (["gui", p] for p in GUI_PARTS) and dst.startswith("gui/features/"):
        return "window parts never include a feature"
    return None


def resolve(name, folder, roots):
    """The real files an include of `name` from `folder` can name."""
    here = os.path.join(folder, name)
    if os.path.isfile(here):
        return [os.path.realpath(here)]
    found = []
    for root in roots:
        candidate = os.path.realpath(os.path.join(root, name))
        if os.path.isfile(candidate) and candidate not in found:
            found.append(candidate)
    return found


def check(src_dir, project_dir):
    """Returns (offences, graph): offence lines and {(from, to): count} of every include."""
    roots = include_roots(project_dir, src_dir)
    offences, graph = [], collections.Counter()
    for folder, _, names in sorted(os.walk(src_dir)):
        for file_name in sorted(names):
            if not file_name.endswith(SOURCE_SUFFIXES):
                continue
            path = os.path.join(folder, file_name)
            with open(path, encoding="utf-8") as f:
                text = f.read()
            where = os.path.relpath(path, src_dir)
            src = module_of(path, src_dir)
            for match in INCLUDE.finditer(text):
                name = match.group(1)
                line = text.count("\n", 0, match.start()) + 1
                targets = resolve(name, folder, roots)
                if len(targets) != 1:
                    what = "names no file of the project" if not targets else \
                        "is ambiguous: " + ", ".join(os.path.relpath(t, src_dir) for t in targets)
                    offences.append(f'{where}:{line}: "{name}" {what}')
                    continue
                if os.path.commonpath([targets[0], src_dir]) != src_dir:
                    offences.append(f'{where}:{line}: "{name}" names a file outside {src_dir}')
                    continue
                dst = module_of(targets[0], src_dir)
                graph[(src, dst)] += 1
                why = offence(src, dst)
                if why:
                    offences.append(f'{where}:{line}: "{name}" ({dst}): {why}')
    return offences, graph


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--graph", action="store_true",
                        help="print the module graph that was checked (module -> what it includes)")
    parser.add_argument("source_dir", nargs="?",
                        default=os.path.join(here, os.pardir, os.pardir, "src"))
    args = parser.parse_args()
    src_dir = os.path.realpath(args.source_dir)
    offences, graph = check(src_dir, os.path.dirname(src_dir))
    if args.graph:
        uses = collections.defaultdict(list)
        for (src, dst), count in sorted(graph.items()):
            if src != dst:
                uses[src].append(f"{dst}({count})")
        for src in sorted({s for s, _ in graph}):
            print(f"{src} -> {' '.join(uses[src]) or '-'}")
    for line in offences:
        print(line, file=sys.stderr)
    if offences:
        print(f"{len(offences)} include(s) against the module order", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
