#!/usr/bin/env bash
# Archive speed against gzip on the same data: "archive create --level 3" of a database-like
# folder against "gzip -9" of the folder as one tar file, and "archive extract" against "gzip -d".
# Each figure is the best of RUNS runs; outputs are removed before every run so that no tool pays
# for overwriting files.
#
# Usage: bench/archive_vs_gzip.sh [velmorix-cli] [size in MB, default 200] [runs, default 3]
# Targets: create <= 1.15 x gzip -9, extract <= 1.2 x gzip -d.
set -euo pipefail

HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
CLI="$(realpath "${1:-$HERE/../build/bin/velmorix-cli}")"
SIZE_MB="${2:-200}"
RUNS="${3:-3}"
command -v gzip >/dev/null || { echo "gzip is needed" >&2; exit 1; }
[ -x "$CLI" ] || { echo "no velmorix-cli at $CLI" >&2; exit 1; }

WORK="$(mktemp -d "${TMPDIR:-/tmp}/vmx_bench_XXXXXX")"
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"

echo "Making a ${SIZE_MB} MB database-like folder..."
python3 "$HERE/make_database_folder.py" Data "$SIZE_MB"
tar -cf Data.tar Data
sync

# Best wall time in seconds of RUNS runs of: cleanup-command, then the timed command.
best() {
    local cleanup="$1" cmd="$2" best="" t0 t1 dt
    for _ in $(seq "$RUNS"); do
        eval "$cleanup"
        sync
        t0=$(date +%s.%N)
        eval "$cmd"
        t1=$(date +%s.%N)
        dt=$(echo "$t1 - $t0" | bc -l)
        if [ -z "$best" ] || [ "$(echo "$dt < $best" | bc -l)" = 1 ]; then best=$dt; fi
    done
    printf '%.3f' "$best"
}

V="\"$CLI\" --home \"$WORK/home\""
create_z=$(best 'rm -f Data.z' "$V archive create Data.z Data --level 3 >/dev/null 2>&1")
create_gz=$(best 'rm -f Data.tar.gz' 'gzip -9 -c Data.tar > Data.tar.gz')
extract_z=$(best 'rm -rf Out' "$V archive extract Data.z Out >/dev/null 2>&1")
extract_gz=$(best 'rm -f Out.tar' 'gzip -d -c Data.tar.gz > Out.tar')

# Both round trips must give the data back.
diff -r Data Out >/dev/null
cmp -s Data.tar Out.tar

size_in=$(du -sb Data | cut -f1)
size_z=$(stat -c %s Data.z)
size_gz=$(stat -c %s Data.tar.gz)
ratio() { echo "scale=3; $1 / $2" | bc -l; }
printf 'data         %d bytes\n' "$size_in"
printf 'archive .z   %d bytes (%.1f%%)   tar.gz %d bytes (%.1f%%)\n' \
    "$size_z" "$(echo "100 * $size_z / $size_in" | bc -l)" "$size_gz" "$(echo "100 * $size_gz / $size_in" | bc -l)"
printf 'create       %ss  vs gzip -9 %ss  ratio %s (target <= 1.15)\n' "$create_z" "$create_gz" "$(ratio "$create_z" "$create_gz")"
printf 'extract      %ss  vs gzip -d %ss  ratio %s (target <= 1.2)\n' "$extract_z" "$extract_gz" "$(ratio "$extract_z" "$extract_gz")"
