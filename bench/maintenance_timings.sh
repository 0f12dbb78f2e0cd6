#!/usr/bin/env bash
# Timings of the database care commands on generated databases:
#   backup    "backup create" of a database of SIZE_MB against "gzip -9" of its file (target <= 1.3x);
#   transfer  "db transfer" of a plant of MEASUREMENTS measurements into an empty folder (target < 30 s
#             for 100,000);
#   pack      "db pack" of that SIZE_MB database after half of its measurements were deleted
#             (target < 60 s for 1 GB).
#
# Usage: bench/maintenance_timings.sh [velmorix-cli] [SIZE_MB, default 200] [MEASUREMENTS, default 100000]
set -euo pipefail

HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
CLI="$(realpath "${1:-$HERE/../build/bin/velmorix-cli}")"
SIZE_MB="${2:-200}"
MEASUREMENTS="${3:-100000}"
command -v gzip >/dev/null || { echo "gzip is needed" >&2; exit 1; }
[ -x "$CLI" ] || { echo "no velmorix-cli at $CLI" >&2; exit 1; }

WORK="$(mktemp -d "${TMPDIR:-/tmp}/vmx_bench_XXXXXX")"
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"
V=("$CLI" --home "$WORK/home")

seconds() { local t0 t1; t0=$(date +%s.%N); "$@" >/dev/null 2>&1; t1=$(date +%s.%N); echo "$t1 - $t0" | bc -l; }

echo "Making a plant of $MEASUREMENTS measurements and a database of about $SIZE_MB MB..."
"${V[@]}" db create Plant >/dev/null 2>&1
"${V[@]}" db create Big >/dev/null 2>&1
python3 "$HERE/make_plant_database.py" Plant/Velmorix.db "$MEASUREMENTS" 0
python3 "$HERE/make_plant_database.py" Big/Velmorix.db 0 "$SIZE_MB"
sync

backup=$(seconds "${V[@]}" backup create Big --to Copies)
gzip_s=$(seconds sh -c 'gzip -9 -c Big/Velmorix.db > Big.gz')
mkdir Empty
transfer=$(seconds "${V[@]}" db transfer Plant Empty)
rows=$(python3 -c "import sqlite3; print(sqlite3.connect('Empty/Velmorix.db').execute('select count(*) from Measurements').fetchone()[0])")
python3 -c "import sqlite3; c = sqlite3.connect('Big/Velmorix.db'); c.execute('delete from Measurements where ID % 2 = 0'); c.commit()"
before=$(stat -c %s Big/Velmorix.db)
pack=$(seconds "${V[@]}" db pack Big)
after=$(stat -c %s Big/Velmorix.db)

printf 'backup    %.2fs  vs gzip -9 %.2fs  ratio %.2f (target <= 1.3); archive %d bytes, gzip %d bytes\n' \
    "$backup" "$gzip_s" "$(echo "$backup / $gzip_s" | bc -l)" "$(stat -c %s Copies/*.z)" "$(stat -c %s Big.gz)"
printf 'transfer  %.2fs  for %d measurements (target < 30 s for 100000)\n' "$transfer" "$rows"
printf 'pack      %.2fs  %d -> %d bytes (target < 60 s for 1 GB)\n' "$pack" "$before" "$after"
