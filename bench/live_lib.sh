# The live benchmarks' start (sourced by bench/live.sh and bench/smooth.sh):
# with NAME for their messages, `begin_live NAME TRACK` skips the figures where
# Xvfb is missing, and otherwise gives a scratch folder to work in, the floor's
# copy of the track, one Xvfb for the runs, and a trap that ends the program
# under test and the server; then the helpers both read their figures with.
begin_live() {
  if ! command -v Xvfb >/dev/null; then
    echo "$1 figures skipped: Xvfb is not installed (apt-get install xvfb)"
    exit 0
  fi
  . "$(dirname "${BASH_SOURCE[0]}")/../tests/xvfb_lib.sh"
  work=$(mktemp -d)
  trap '[ -n "${pid:-}" ] && kill -9 "$pid" 2>/dev/null; [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT
  cd "$work"
  cp "$2" floor.mp3
  start_xvfb
}
# Nanoseconds on the CPU of every thread of a process, summed.
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{s += $1} END {printf "%d\n", s}'; }
median() { sort -g | awk '{v[NR] = $1} END {if (NR) print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2)}'; }
