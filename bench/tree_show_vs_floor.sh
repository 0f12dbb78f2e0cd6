#!/usr/bin/env bash
# "tree show" (text and --json) of a large database against the floor of reading the rows the tree
# needs most of with sqlite3, each from a cold page cache (the file's pages dropped with
# posix_fadvise DONTNEED before every run). Prints the median wall time and the median peak
# resident memory of RUNS runs.
#
# Usage: bench/tree_show_vs_floor.sh DBFOLDER [velmorix-cli] [runs, default 5]
# DBFOLDER: e.g. the folder bench_tree keeps ("bench_tree 10000 1000000 64 1000 DIR" makes DIR/Data).
# Targets: tree show within 2x of the floor; memory of --json not above that of the text output.
set -euo pipefail

HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$HERE/median_figures.sh"
DB="$(realpath "$1")"
CLI="$(realpath "${2:-$HERE/../build-rel/bin/velmorix-cli}")"
RUNS="${3:-5}"
FILE="$DB/Velmorix.db"
[ -f "$FILE" ] || { echo "no database at $FILE" >&2; exit 1; }
[ -x "$CLI" ] || { echo "no velmorix-cli at $CLI" >&2; exit 1; }
HOME_DIR="$(mktemp -d "${TMPDIR:-/tmp}/vmx_bench_home_XXXXXX")"
trap 'rm -rf "$HOME_DIR"' EXIT

evict() {
    python3 -c 'import os,sys; fd=os.open(sys.argv[1], os.O_RDONLY); os.fdatasync(fd); os.posix_fadvise(fd, 0, 0, os.POSIX_FADV_DONTNEED); os.close(fd)' "$FILE"
}

# Median of RUNS cold runs: "seconds MB".
measure() {
    : > "$HOME_DIR/figures"
    for _ in $(seq "$RUNS"); do
        evict
        /usr/bin/time -a -o "$HOME_DIR/figures" -f '%e %M' "$@" >/dev/null 2>/dev/null
    done
    median_figures "$HOME_DIR/figures"
}

echo "floor: sqlite3 select id,pid,name from Measurements: $(measure sqlite3 "$FILE" 'select id,pid,name from Measurements')"
echo "tree show:         $(measure "$CLI" --home "$HOME_DIR" tree show "$DB")"
echo "tree show --json:  $(measure "$CLI" --home "$HOME_DIR" tree show "$DB" --json)"
