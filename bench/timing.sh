# The timing helpers of the whole-run benchmarks, sourced by them. They expect $build (the
# build folder), and for timing $work (a scratch directory), $home (the board's home
# directory) and $runs to be set.

# Ends the benchmark unless the programs are built in $build and /usr/bin/time is there.
need_built() {
  local program
  for program in "$@"; do
    [ -x "$build/$program" ] || { echo "missing $build/$program: build first" >&2; exit 1; }
  done
  [ -x /usr/bin/time ] || { echo "missing /usr/bin/time: bash tools/install-deps" >&2; exit 1; }
}

calc() { awk "BEGIN { printf \"%.3f\", $1 }"; }

# Runs a command in the board's home directory; prints "<seconds> <peak KB>".
timed() {
  local start end
  start=$EPOCHREALTIME
  (cd "$home" && /usr/bin/time -f %M -o "$work/memory" "$@" >/dev/null)
  end=$EPOCHREALTIME
  echo "$(calc "$end - $start") $(tail -1 "$work/memory")"
}

# Repeats a step $runs times; prints the median seconds, the largest peak KB and the spread
# of the seconds.
measure() {
  local samples="$work/samples"
  : >"$samples"
  for _ in $(seq "$runs"); do "$@" >>"$samples"; done
  echo "$(sort -g "$samples" | awk '{ s[NR] = $1 } END { print s[int((NR + 1) / 2)] }')" \
    "$(sort -k2 -n "$samples" | tail -1 | cut -d' ' -f2)" \
    "$(sort -g "$samples" | awk 'NR == 1 { low = $1 } { high = $1 } END { printf "%.3f", high - low }')"
}
