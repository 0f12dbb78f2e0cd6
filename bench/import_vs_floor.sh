#!/usr/bin/env bash
# "import folder" of a folder of instrument files into a new database, against the floor of
# importing one file of the same folder: the median wall time and the median peak resident
# memory of RUNS runs, each into a new database.
#
# Usage: bench/import_vs_floor.sh FILES [velmorix-cli] [runs, default 5]
# FILES: a folder of instrument files, e.g. the one bench_placing keeps ("bench_placing 30000 DIR"
# writes DIR when it is missing). The empty-database archives (VelmorixData*.z) must sit beside
# velmorix-cli, as the build puts them.
# Target: the memory of the import within a few MB of the floor, whatever the number of files.
set -euo pipefail

HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$HERE/median_figures.sh"
FILES="$(realpath "$1")"
CLI="$(realpath "${2:-$HERE/../build-rel/bin/velmorix-cli}")"
RUNS="${3:-5}"
[ -d "$FILES" ] || { echo "no folder at $FILES" >&2; exit 1; }
[ -x "$CLI" ] || { echo "no velmorix-cli at $CLI" >&2; exit 1; }
WORK="$(mktemp -d "${TMPDIR:-/tmp}/vmx_bench_import_XXXXXX")"
trap 'rm -rf "$WORK"' EXIT

# One spectrum file in a point folder of its own: what an import costs without the files.
ONE="$WORK/one/Plant/Shop/Route/Point"
mkdir -p "$ONE"
cp "$(find "$FILES" -iname '*.fft' -print -quit)" "$ONE/"

# Median of RUNS runs importing FOLDER: "seconds MB".
measure() {
    : > "$WORK/figures"
    for _ in $(seq "$RUNS"); do
        rm -rf "$WORK/db"
        "$CLI" --home "$WORK/home" db create "$WORK/db" >/dev/null 2>&1
        # A failed import (no database, say) would time the read alone.
        if ! /usr/bin/time -a -o "$WORK/figures" -f '%e %M' "$CLI" --home "$WORK/home" import folder "$1" \
            "$WORK/db" --on-collision skip >/dev/null 2>"$WORK/err"; then
            cat "$WORK/err" >&2
            exit 1
        fi
    done
    median_figures "$WORK/figures"
}

echo "import folder, $(find "$FILES" -type f | wc -l) files: $(measure "$FILES")"
echo "floor, one file:             $(measure "$WORK/one")"
