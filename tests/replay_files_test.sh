#!/usr/bin/env bash
# Files that corvane --record and --replay cannot use: each is refused with one
# line naming the fault and status 2, before the window would open (there is no
# display here, so getting further would end with status 1), and nothing is
# overwritten. Getting further, with no display, leaves no recording.
set -euo pipefail
game=$1
work=$2
rm -rf "$work" && mkdir -p "$work" && cd "$work"
unset DISPLAY WAYLAND_DISPLAY
fail() { echo "FAIL: $*" >&2; exit 1; }

# refused MESSAGE ARGS...: the game exits with 2 and says MESSAGE in one line.
refused() {
  local want=$1 status=0
  shift
  timeout -s KILL 60 "$game" "$@" >out.txt 2>err.txt || status=$?
  [ "$status" = 2 ] || fail "corvane $*: status $status, not 2; it said: $(cat err.txt)"
  grep -qF -- "$want" err.txt || fail "corvane $*: said '$(cat err.txt)', not '$want'"
  [ "$(wc -l <err.txt)" = 1 ] || fail "corvane $*: more than one line: $(cat err.txt)"
  [ ! -s out.txt ] || fail "corvane $*: wrote to standard output: $(cat out.txt)"
}

printf 'seed 7\nkey 32\ntick 20\njump 3\n' >faulty.sim
refused "corvane: faulty.sim: line 4: unknown command 'jump'" --replay faulty.sim
printf 'key 32\nseed 5\n' >late_seed.sim
refused "line 2: 'seed' must come before any other command" --replay late_seed.sim
printf 'seed 5\n# again\nseed 5\n' >two_seeds.sim
refused "line 3: 'seed' may be given only once" --replay two_seeds.sim
# A recording made under other rules would replay another game.
printf 'seed 7\nrules 2\nkey 32\n' >newer.sim
refused "corvane: newer.sim: line 2: the script needs rules 2; this program plays rules 1" --replay newer.sim
printf 'seed 7\nkey 32\nrules 1\n' >late_rules.sim
refused "line 3: 'rules' may be given only once, before any key, tick or auto" --replay late_rules.sim
printf 'key 32\ntick \033[2J\n' >escape.sim
refused "line 2: 'tick' count '\\x1b[2J' is not" --replay escape.sim
# A name a terminal would act on is quoted as the rest is.
printf 'seed 1\njump\n' >"$(printf 'bad\033[2J.sim')"
refused "corvane: 'bad\\x1b[2J.sim': line 2: unknown command" --replay "$(printf 'bad\033[2J.sim')"
refused "cannot open replay 'missing.sim': No such file or directory" --replay missing.sim
refused "cannot read replay '.': Is a directory" --replay .
refused "--replay needs a file name (see --help)" --replay
# A FIFO with no writer (and a device) is refused at once, never waited on.
mkfifo pipe.sim
refused "cannot replay 'pipe.sim': not a regular file" --replay pipe.sim
refused "cannot replay '/dev/zero': not a regular file" --replay /dev/zero
printf 'key 32\n' >good.sim
# A refused replay makes no recording, even when one is asked for.
refused "corvane: faulty.sim: line 4: unknown command 'jump'" --replay faulty.sim --record new.sim
refused "--replay and --autopilot exclude each other" --autopilot --replay good.sim
[ ! -e new.sim ] || fail "a refused command line left a recording behind"

# A recording never replaces a file, of any kind.
printf 'my own notes\n' >notes.txt
refused "'notes.txt' already exists; a recording never replaces a file" --record notes.txt
[ "$(cat notes.txt)" = "my own notes" ] || fail "notes.txt was changed"
ln -s notes.txt link.txt
refused "'link.txt' already exists" --record link.txt
ln -s nowhere dangling.txt
refused "'dangling.txt' already exists" --record dangling.txt
[ ! -e nowhere ] || fail "a recording was written through a dangling link"
refused "cannot create the recording 'no/such/folder.sim': No such file or directory" --record no/such/folder.sim

# A session that never opened a window (no display: status 1) played nothing:
# its recording goes, so the retry with a display is not refused.
for try in first second; do
  status=0
  DISPLAY= timeout -s KILL 60 "$game" --record best.sim >out.txt 2>err.txt || status=$?
  [ "$status" = 1 ] || fail "$try start with no display: status $status, not 1: $(cat err.txt)"
  [ ! -e best.sim ] || fail "$try start with no display left best.sim behind: $(cat best.sim)"
  grep -qxF "corvane: the recording 'best.sim' was removed: nothing was played" err.txt ||
    fail "$try start with no display does not say the recording went: $(cat err.txt)"
done
echo "replay files test passed"
