#!/usr/bin/env bash
# "export xlsx" of 1,000 FFT spectra of 800 lines into one workbook, against the floor of exporting
# one of them (start, database and tree): the median wall time and peak resident memory of RUNS
# runs; the same selection to CSV files and to one UFF 58 file beside it.
#
# Usage: bench/export_workbook.sh [velmorix-cli] [vmx-fixtures] [runs, default 3]
# The data: the fixture generator's bench folder of 1,250 files (1,000 FFT spectra of 800 lines,
# 125 tachometer and 125 bearing readings, each a worksheet too), imported into a new database.
# Target: the workbook in under 10 s and 300 MB.
set -euo pipefail

HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$HERE/median_figures.sh"
CLI="$(realpath "${1:-$HERE/../build-rel/bin/velmorix-cli}")"
FIXTURES="$(realpath "${2:-$(dirname "$CLI")/vmx-fixtures}")"
RUNS="${3:-3}"
[ -x "$CLI" ] || { echo "no velmorix-cli at $CLI" >&2; exit 1; }
[ -x "$FIXTURES" ] || { echo "no vmx-fixtures at $FIXTURES" >&2; exit 1; }
WORK="$(mktemp -d "${TMPDIR:-/tmp}/vmx_bench_export_XXXXXX")"
trap 'rm -rf "$WORK"' EXIT

"$FIXTURES" bench "$WORK/files" --count 1250
"$CLI" --home "$WORK/home" db create "$WORK/db" >/dev/null 2>&1
# The files repeat one another: each is placed as a measurement of its own.
"$CLI" --home "$WORK/home" import folder "$WORK/files" "$WORK/db" --on-collision create >/dev/null 2>&1
PLANT="$("$CLI" --home "$WORK/home" tree show "$WORK/db" 2>/dev/null | sed -n 1p)"

# Median of RUNS exports with the arguments given: "seconds MB, CPU seconds" (on a loaded
# machine the wall time is mostly waiting for a processor; the CPU time says what the export costs).
measure() {
    : > "$WORK/figures"
    for _ in $(seq "$RUNS"); do
        rm -rf "$WORK/out" "$WORK/out.xlsx" "$WORK/out.unv"
        if ! /usr/bin/time -a -o "$WORK/figures" -f '%e %M %U %S' "$CLI" --home "$WORK/home" export "$@" \
            >"$WORK/summary" 2>"$WORK/err"; then
            cat "$WORK/err" >&2
            exit 1
        fi
    done
    local cpu
    cpu="$(awk '{ print $3 + $4 }' "$WORK/figures" | sort -g | sed -n "$(( (RUNS + 1) / 2 ))p")"
    echo "$(median_figures "$WORK/figures"), CPU $cpu s, $(grep -o '"sheets": [0-9]*' "$WORK/summary")"
}

echo "xlsx, whole plant:  $(measure xlsx "$WORK/db" --node "$PLANT" --out "$WORK/out.xlsx")"
echo "xlsx, floor (one):  $(measure xlsx "$WORK/db" --node '#4:1' --out "$WORK/out.xlsx")"
echo "csv, whole plant:   $(measure csv "$WORK/db" --node "$PLANT" --out "$WORK/out")"
echo "uff, whole plant:   $(measure uff "$WORK/db" --node "$PLANT" --out "$WORK/out.unv")"
