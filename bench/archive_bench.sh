#!/usr/bin/env bash
# The archive benchmark: what reading archive descriptions in-process costs against the
# configured command, and against the floor of a run that adds archives.
#   (1) one database of 10,000 files whose 1,000 new files are zip archives with a FILE_ID.DIZ
#       (tens of KB to a few MB, the description file first in half of them): a quiet run with
#       /ID on, in-process, and the same with MARLWICK_ARCHIVES=external, through unzip;
#   (2) the synchronisation benchmark's board at 5,000 and 10,000 files per database (100,000
#       and 200,000 files) with its new files in the ten .zip databases made archives (half
#       the new files): the adding run with /ID on against the floor, which is the names-and-
#       stat floor of sync_bench.sh plus reading each new archive once.
# Every time is the median of three runs on a warm page cache, wall clock, program start
# included, with the spread; peak memory is the largest resident set of the three.
#
# usage: bash bench/archive_bench.sh [BUILD_DIR]   (default build, a Release build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
# shellcheck source=bench/timing.sh
source bench/timing.sh
need_built marlwick bench/make_sync_board bench/sync_floor
command -v unzip >/dev/null || { echo "missing unzip: bash tools/install-deps" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/marlwick-archive-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
runs=3

# The floor: every record file and store read, every directory listed with a stat per entry,
# every new archive read once.
floor() {
  timed "$build/bench/sync_floor" --stat --read-list "$drive/new-archives.txt" "$root/FILEDB" \
    "$root"/FILES/*
}

# A quiet run on the board as made, its databases put back first.
adding_run() {
  rm -rf "$root/FILEDB" && cp -a "$root/FILEDB.start" "$root/FILEDB"
  # Written back before the clock starts: the run's own flushes must not wait for the copy's.
  sync
  floor >/dev/null  # the restored files as warm as the rest
  timed "$@" "$build/marlwick" /Q
}

make_board() {
  drive="$work/c$1"
  root="$drive/BBS"
  home="$root/HOME"
  export MARLWICK_DRIVE_C="$drive"
  "$build/bench/make_sync_board" "$drive" "$@"
  cp -a "$root/FILEDB" "$root/FILEDB.start"
  sync  # the board's gigabytes written back, not written meanwhile
  floor >/dev/null
}

described() { grep -c '^Added.*Benchmark archive' "$home/MARLWICK.LOG" || true; }

make_board 10000 --archives --databases 1
archives=$(wc -l <"$drive/new-archives.txt")
megabytes=$(tr "\n" "\0" <"$drive/new-archives.txt" | xargs -0 stat -c %s | awk '{ s += $1 } END { printf "%.1f", s / 1048576 }')
read -r inside inside_memory inside_spread < <(measure adding_run env)
inside_described=$(described)
read -r outside outside_memory outside_spread < <(measure adding_run env MARLWICK_ARCHIVES=external)
outside_described=$(described)
echo "(1) one database, $archives new zip archives ($megabytes MB), marlwick /Q"
printf '  in-process             %8.3f s +-%.3f  %6.1f MB peak  %s described\n' \
  "$inside" "$inside_spread" "$(calc "$inside_memory / 1024")" "$inside_described"
printf '  external (unzip)       %8.3f s +-%.3f  %6.1f MB peak  %s described\n' \
  "$outside" "$outside_spread" "$(calc "$outside_memory / 1024")" "$outside_described"
printf '  external / in-process  %8.1f times\n\n' "$(calc "$outside / $inside")"
rm -rf "$drive"

for files in 5000 10000; do
  make_board "$files" --archives
  read -r s s_memory s_spread < <(measure floor)
  read -r b b_memory b_spread < <(measure adding_run env)
  echo "20 databases x $files files = $((20 * files)) files, $(wc -l <"$drive/new-archives.txt") of the new ones zip archives; marlwick /Q"
  printf '  floor, stat + archives %8.3f s +-%.3f                %6.1f MB peak\n' \
    "$s" "$s_spread" "$(calc "$s_memory / 1024")"
  printf '  adds the rest          %8.3f s +-%.3f  (b)/floor %4.1f  %6.1f MB peak  %s added, %s described\n' \
    "$b" "$b_spread" "$(calc "$b / $s")" "$(calc "$b_memory / 1024")" \
    "$(grep -c '^Added' "$home/MARLWICK.LOG" || true)" "$(described)"
  echo
  rm -rf "$drive"
done
