#!/usr/bin/env bash
# What the terminal window costs a run: on the board of 20 databases x 5,000 files, times
#   a run that adds the files not yet listed (one in ten), and a run that finds nothing new,
# each as a quiet run (marlwick /Q /ID=0, the whole process) and as a run in the window
# (marlwick /ID=0 inside tmux: from pressing Enter on Update until the run empties the
# scratch directory, its last step before "Scanning Completed.", checked every 5 ms without
# asking tmux, whose screen reads would cost the machine more than the window does). Every
# time is the median of three runs, warm cache. Beside the wall clock the script reports the
# processor time the program itself used (user + system), which other work on a busy machine
# disturbs far less.
#
# usage: bash bench/window_bench.sh [BUILD_DIR]   (default build, a Release build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
for program in marlwick bench/make_sync_board; do
  [ -x "$build/$program" ] || { echo "missing $build/$program: build first" >&2; exit 1; }
done
command -v tmux >/dev/null || { echo "missing tmux: bash tools/install-deps" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/marlwick-window-bench.XXXXXX")
socket="marlwick-bench-$$"
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
runs=3
export MARLWICK_DRIVE_C="$work/c"
root="$MARLWICK_DRIVE_C/BBS"
home="$root/HOME"
"$build/bench/make_sync_board" "$MARLWICK_DRIVE_C" 5000
cp -a "$root/FILEDB" "$root/FILEDB.start"

mkfifo "$work/never"
exec 9<>"$work/never"

calc() { awk "BEGIN { printf \"%.3f\", $1 }"; }
restore() { rm -rf "$root/FILEDB" && cp -a "$root/FILEDB.start" "$root/FILEDB" && cat "$root"/FILEDB/* >/dev/null; }
screen() { tmux -L "$socket" capture-pane -p -t bench; }
wait_for() { until screen | grep -qF "$1"; do sleep 0.02; done; }

ticks=$(getconf CLK_TCK)
cpu_of() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

# Each run prints "<wall seconds> <processor seconds>".
quiet() {
  local start=$EPOCHREALTIME
  (cd "$home" && /usr/bin/time -f "%U %S" -o "$work/cpu" "$build/marlwick" /Q /ID=0)
  echo "$(calc "$EPOCHREALTIME - $start") $(awk '{ printf "%.3f", $1 + $2 }' "$work/cpu")"
}

window() {
  tmux -L "$socket" -f /dev/null new-session -d -s bench -x 100 -y 30 \
    "cd '$home' && exec env MARLWICK_DRIVE_C='$MARLWICK_DRIVE_C' '$build/marlwick' /ID=0"
  wait_for "[ Update ]"
  local pid cpu_start
  pid=$(tmux -L "$socket" list-panes -t bench -F '#{pane_pid}')
  cpu_start=$(cpu_of "$pid")
  touch "$root/SCRATCH/bench.mark"
  local start=$EPOCHREALTIME
  tmux -L "$socket" send-keys -t bench Enter
  # read -t on a pipe that never speaks: a pause without starting a process, so that the
  # polling takes nothing measurable from the run
  while [ -e "$root/SCRATCH/bench.mark" ]; do read -rt 0.005 -u 9 || true; done
  local end=$EPOCHREALTIME
  local cpu_end
  cpu_end=$(cpu_of "$pid")
  wait_for "Scanning Completed."
  tmux -L "$socket" send-keys -t bench Enter
  sleep 0.2
  tmux -L "$socket" send-keys -t bench Escape
  while tmux -L "$socket" has-session -t bench 2>/dev/null; do sleep 0.05; done
  echo "$(calc "$end - $start") $(calc "($cpu_end - $cpu_start) / $ticks")"
}

# The medians of a list of "<wall> <processor>" lines, each column on its own.
median() {
  local samples
  samples=$(cat)
  echo "$(cut -d' ' -f1 <<<"$samples" | sort -g | awk '{ s[NR] = $1 } END { print s[int((NR + 1) / 2)] }')" \
    "$(cut -d' ' -f2 <<<"$samples" | sort -g | awk '{ s[NR] = $1 } END { print s[int((NR + 1) / 2)] }')"
}

declare -A wall cpu
for face in quiet window; do
  read -r wall[adds_$face] cpu[adds_$face] < <(for _ in $(seq $runs); do restore; $face; done | median)
  read -r wall[same_$face] cpu[same_$face] < <(for _ in $(seq $runs); do $face; done | median)
done
echo "20 databases x 5,000 files = 100,000 files; median of $runs runs (load $(cut -d' ' -f1 /proc/loadavg))"
for step in adds same; do
  label=$([ $step = adds ] && echo "adds 10,000 files" || echo "nothing new      ")
  printf '  %s  wall: quiet %6.3f s window %6.3f s (%5.3f)   cpu: quiet %6.3f s window %6.3f s (%5.3f)\n' \
    "$label" "${wall[${step}_quiet]}" "${wall[${step}_window]}" \
    "$(calc "${wall[${step}_window]} / ${wall[${step}_quiet]}")" \
    "${cpu[${step}_quiet]}" "${cpu[${step}_window]}" \
    "$(calc "${cpu[${step}_window]} / ${cpu[${step}_quiet]}")"
done
