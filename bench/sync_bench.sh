#!/usr/bin/env bash
# The synchronisation benchmark: on a board of 20 databases x 10,000 files, and again at
# 5,000 and 500 files each, times
#   (b) a quiet run that adds the files not yet listed (one in ten),
#   (a) a quiet run that finds nothing new,
#   (c) the floor: reading every record file and store and listing every database directory,
#       names only,
#   (s) the same floor with one stat per listed entry (the sizes a run refreshes),
# and prints (a) and (b) against both floors, the peak memory of the runs and how the times
# grow with the board. Every time is the median of three runs on a warm page cache, wall
# clock, program start included, with the spread (slowest less fastest) beside it.
#
# usage: bash bench/sync_bench.sh [BUILD_DIR]   (default build, a Release build)
# The boards are built in a fresh directory under ${TMPDIR:-/tmp} and removed afterwards.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
# shellcheck source=bench/timing.sh
source bench/timing.sh
need_built marlwick bench/make_sync_board bench/sync_floor

work=$(mktemp -d "${TMPDIR:-/tmp}/marlwick-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
runs=3
switches=(/Q /ID=0)  # descriptions from names only: no archiver is timed here

floor() { timed "$build/bench/sync_floor" "$root/FILEDB" "$root"/FILES/*; }
stat_floor() { timed "$build/bench/sync_floor" --stat "$root/FILEDB" "$root"/FILES/*; }

adding_run() {
  rm -rf "$root/FILEDB" && cp -a "$root/FILEDB.start" "$root/FILEDB"
  floor >/dev/null  # the restored files as warm as the rest
  timed "$build/marlwick" "${switches[@]}"
}

quiet_run() { timed "$build/marlwick" "${switches[@]}"; }

declare -A seconds
sizes=(10000 5000 500)
for files in "${sizes[@]}"; do
  export MARLWICK_DRIVE_C="$work/c$files"
  root="$MARLWICK_DRIVE_C/BBS"
  home="$root/HOME"
  "$build/bench/make_sync_board" "$MARLWICK_DRIVE_C" "$files"
  cp -a "$root/FILEDB" "$root/FILEDB.start"
  floor >/dev/null

  read -r c_before _ _ < <(measure floor)
  read -r s_before _ _ < <(measure stat_floor)
  read -r b b_memory b_spread < <(measure adding_run)
  added=$(grep -c '^Added' "$home/MARLWICK.LOG" || true)
  read -r c c_memory c_spread < <(measure floor)
  read -r s s_memory s_spread < <(measure stat_floor)
  read -r a a_memory a_spread < <(measure quiet_run)
  changes=$(grep -c -E '^(Added|Removed)' "$home/MARLWICK.LOG" || true)
  seconds[a$files]=$a seconds[b$files]=$b seconds[c$files]=$c seconds[s$files]=$s

  echo "20 databases x $files files = $((20 * files)) files; marlwick ${switches[*]}"
  printf '  (c) floor, names       %8.3f s +-%.3f                        %6.1f MB peak  (%.3f s before (b))\n' \
    "$c" "$c_spread" "$(calc "$c_memory / 1024")" "$c_before"
  printf '  (s) floor, one stat    %8.3f s +-%.3f                        %6.1f MB peak  (%.3f s before (b))\n' \
    "$s" "$s_spread" "$(calc "$s_memory / 1024")" "$s_before"
  printf '  (a) nothing new        %8.3f s +-%.3f  (a)/(s) %5.1f (a)/(c) %5.1f  %6.1f MB peak  %s changes\n' \
    "$a" "$a_spread" "$(calc "$a / $s")" "$(calc "$a / $c")" "$(calc "$a_memory / 1024")" "$changes"
  printf '  (b) adds the rest      %8.3f s +-%.3f  (b)/(s) %5.1f (b)/(c) %5.1f  %6.1f MB peak  %s added\n' \
    "$b" "$b_spread" "$(calc "$b / $s_before")" "$(calc "$b / $c_before")" \
    "$(calc "$b_memory / 1024")" "$added"
  echo
  rm -rf "$MARLWICK_DRIVE_C"  # the next board's room
done
echo "Growth from 10,000 to 200,000 files (20 would be linear):"
for step in a b c s; do
  printf '  (%s) %6.1f\n' "$step" "$(calc "${seconds[${step}10000]} / ${seconds[${step}500]}")"
done
