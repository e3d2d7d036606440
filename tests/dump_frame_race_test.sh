#!/usr/bin/env bash
# Two corvane-sim runs dumping different frames to the two names of one
# hard-linked file, round after round, while a reader takes a shared lock and
# reads it: every frame read, and the one each round leaves, is one of the two
# whole frames. The file is rewritten in place (its names stay one file), under
# an exclusive lock, so the writers never mix their frames.
set -euo pipefail
sim=$(realpath "$1")
work=$(realpath -m "$2")
rounds=${3:-100}
rm -rf "$work"
mkdir -p "$work"
cd "$work"
printf 'key 32\ntick 5\n' >a.sim
printf 'tick 1\n' >b.sim
"$sim" --dump-frame - a.sim >a.bmp
"$sim" --dump-frame - b.sim >b.bmp
cmp -s a.bmp b.bmp && { echo "FAIL: the two scripts give the same frame"; exit 1; }
cp a.bmp target
ln target other

whole() { cmp -s "$1" a.bmp || cmp -s "$1" b.bmp; }
torn=0 reads=0
for round in $(seq "$rounds"); do
  "$sim" --dump-frame target a.sim & first=$!
  "$sim" --dump-frame other b.sim & second=$!
  while kill -0 "$first" 2>/dev/null || kill -0 "$second" 2>/dev/null; do
    flock -s target cat target >read.bmp
    reads=$((reads + 1))
    whole read.bmp || torn=$((torn + 1))
  done
  wait "$first" || { echo "FAIL: round $round: the first run failed"; exit 1; }
  wait "$second" || { echo "FAIL: round $round: the second run failed"; exit 1; }
  [ target -ef other ] || { echo "FAIL: round $round: the two names are no longer one file"; exit 1; }
  whole target || torn=$((torn + 1))
done
echo "$rounds rounds, $((reads + rounds)) reads, $torn torn"
[ "$torn" = 0 ] || { echo "FAIL: $torn reads were neither frame"; exit 1; }
echo "dump frame race test passed"
