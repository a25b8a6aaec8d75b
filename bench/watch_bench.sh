#!/usr/bin/env bash
# The watch-mode benchmark, side by side in one run:
#   (l) latency: on a board of 20 databases x 5,000 files (100,000), a file copied into a
#       watched database until its record is in the record file, five times, against the
#       settle time (MARLWICK_SETTLE_SECONDS=1 here);
#   (i) idle: the watcher's processor time over 60 s with nothing changing;
#   (u) burst: on a board of 100 databases x 500 files, 10,000 files arriving evenly over a
#       minute, 100 in each database, with the default settle time (5 s): the watcher's
#       processor time from the first file until every record is there, against the processor
#       time of one full synchronisation of that board (a quiet run that finds nothing new);
# and the watcher's peak memory on both boards. Processor time is read from
# /proc/PID/schedstat (nanoseconds on the processor), memory from /proc/PID/status (VmHWM).
#
# usage: bash bench/watch_bench.sh [BUILD_DIR]   (default build, a Release build; Linux)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
# shellcheck source=bench/timing.sh
source bench/timing.sh
need_built marlwick bench/make_sync_board

work=$(mktemp -d "${TMPDIR:-/tmp}/marlwick-watch-bench.XXXXXX")
watcher=0
cleanup() {
  if [ "$watcher" -gt 0 ]; then kill "$watcher" 2>/dev/null || true; wait "$watcher" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

cpu_ns() { awk '{ print $1 }' "/proc/$1/schedstat"; }
peak_mb() { awk '/^VmHWM/ { printf "%.1f", $2 / 1024 }' "/proc/$1/status"; }
records() { echo $(($(stat -c %s "$1") / 582)); }
summaries() { grep -c "^marlwick: " "$work/watch.log" || true; }

# Starts the watcher on the board of $MARLWICK_DRIVE_C and waits for its first summary.
start_watcher() {
  (cd "$home" && exec "$build/marlwick" --watch 2>"$work/watch.log" </dev/null) &
  watcher=$!
  until [ "$(summaries)" -ge 1 ]; do sleep 0.05; done
}
stop_watcher() {
  kill -TERM "$watcher"
  wait "$watcher" || true
  watcher=0
}

echo "== (l) latency and (i) idle, 100,000 files"
export MARLWICK_DRIVE_C="$work/c" MARLWICK_SETTLE_SECONDS=1 MARLWICK_RESCAN_MINUTES=600
root="$MARLWICK_DRIVE_C/BBS"
home="$root/HOME"
"$build/bench/make_sync_board" "$MARLWICK_DRIVE_C" 5000 >/dev/null
sync
start_watcher
echo "first synchronisation: $(sed -n 1p "$work/watch.log")"
latencies=()
for trial in 1 2 3 4 5; do
  before=$(records "$root/FILEDB/DB01.DAT")
  start=$EPOCHREALTIME
  cp "$root/FILES/DB01/F0000001.ZIP" "$root/FILES/DB01/NEW$trial.ZIP"
  until [ "$(records "$root/FILEDB/DB01.DAT")" -gt "$before" ]; do sleep 0.01; done
  latencies+=("$(calc "$EPOCHREALTIME - $start")")
done
echo "latency (s), settle 1 s: ${latencies[*]}"
echo "worst less the settle time: $(printf '%s\n' "${latencies[@]}" | sort -g | tail -1 | awk '{ printf "%.3f", $1 - 1 }') s (goal: under 1 s)"
sleep 2
idle_before=$(cpu_ns "$watcher")
sleep 60
idle_after=$(cpu_ns "$watcher")
echo "idle 60 s: $(calc "($idle_after - $idle_before) / 1000000") ms of processor time (goal: under 10 ms)"
echo "peak memory: $(peak_mb "$watcher") MB"
stop_watcher
rm -rf "$MARLWICK_DRIVE_C"

echo "== (u) burst: 10,000 files into 100 databases over a minute"
unset MARLWICK_SETTLE_SECONDS
export MARLWICK_DRIVE_C="$work/u"
root="$MARLWICK_DRIVE_C/BBS"
home="$root/HOME"
"$build/bench/make_sync_board" "$MARLWICK_DRIVE_C" 500 --databases 100 >/dev/null
(cd "$home" && "$build/marlwick" /Q >/dev/null 2>&1) || true
sync
full=$( (cd "$home" && /usr/bin/time -f "%U %S" "$build/marlwick" /Q 2>&1 >/dev/null) | tail -1 | awk '{ print $1 + $2 }')
echo "one full synchronisation of the board (nothing new): $full s of processor time"
start_watcher
burst_before=$(cpu_ns "$watcher")
directories=("$root"/FILES/*)
for second in $(seq 0 59); do
  # 10,000 files in 60 seconds: 167 a second, each database in turn.
  for n in $(seq 0 166); do
    i=$((second * 167 + n))
    [ "$i" -lt 10000 ] || break
    echo "upload $i" >"${directories[$((i % 100))]}/up$i.txt"
  done
  sleep 1
done
expected=$((100 * 500 + 10000))
count() { local total=0 f; for f in "$root"/FILEDB/*.DAT; do total=$((total + $(records "$f"))); done; echo "$total"; }
until [ "$(count)" -ge "$expected" ]; do sleep 0.5; done
burst_after=$(cpu_ns "$watcher")
burst=$(calc "($burst_after - $burst_before) / 1000000000")
echo "watcher's processor time for the burst: $burst s; synchronisations of one database: $(grep -c '^marlwick: DB' "$work/watch.log")"
echo "against one full synchronisation: $(calc "$burst / $full")x; against one per database touched (100): $(calc "$burst / (100 * $full)")x (goal: under 1)"
echo "peak memory: $(peak_mb "$watcher") MB (goal: under 64 MB)"
stop_watcher
