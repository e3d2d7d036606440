#!/usr/bin/env bash
# The product's sources through clang-tidy (.clang-tidy's checks, over the
# build's compile_commands.json), then clang-format's check (tools/format.sh).
#   tools/lint.sh [BUILD]   BUILD defaults to build; make lint configures it first
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
tidy=${CLANG_TIDY:-run-clang-tidy}
if ! command -v "$tidy" >/dev/null; then
  echo "lint: $tidy is not installed (Debian: clang-tidy)" >&2
  exit 77
fi
if [ ! -f "$build/compile_commands.json" ]; then
  echo "lint: no $build/compile_commands.json (configure the build first: make configure)" >&2
  exit 2
fi
# The game, the simulator, the tests, the benchmarks and the generators; the web and
# Windows files are not in a Linux build's commands, so they are not checked here.
dirs='app|audio|bench|cli|game|message|platform|render|scene|sim|tests|tools'
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
"$tidy" -quiet -j "${JOBS:-6}" -p "$build" "^$PWD/($dirs)/.*\\.(c|cpp)\$" >"$log" 2>&1 || status=$?
grep -E '(error|warning): ' "$log" | grep -v 'warnings generated' | sort -u >&2 || true
if [ "$status" != 0 ]; then
  echo "lint: clang-tidy found the above (.clang-tidy lists the checks)" >&2
  exit 1
fi
tools/format.sh --check
echo "lint: clean"
