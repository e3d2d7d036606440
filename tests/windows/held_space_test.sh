#!/bin/bash
# corvane.exe under Wine, the X server repeating fast: a space held 1.5 s in a
# round climbs by the game's own renewals, and the repeats Windows delivers
# are dropped (the tick log shows both). The recording, replayed by the Linux simulator, has a renewal
# every two ticks and nothing else, and the shuttle never sinks below where
# the press found it.
#   held_space_test.sh LINUX_SIM GAME_EXE WORK_DIR
set -uo pipefail
linux_sim=$1 game=$2 work=$3
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../xvfb_lib.sh"
. "$here/wine_lib.sh"
begin_wine_game_test "$game" "$work"

"$linux_sim" --dump-frame linux-start.bmp </dev/null || fail "the Linux simulator wrote no start frame"
xset r on
xset r rate 100 60
start_wine_game SDL_AUDIODRIVER=dummy CORVANE_TICK_LOG=ticks "$game" --record held.sim
wait_wine_window || fail "no window titled Corvane appeared; the game said: $(cat game.out)"
shows_start() { client_shot start.png && [ "$(pixels_differ start.png linux-start.bmp)" = 0 ]; }
POLL_EVERY=0.5 poll_until 60 shows_start || fail "the start frame never showed; the game said: $(cat game.out)"
xdotool windowfocus --sync "$win"
# Through the server's keyboard (XTEST), which repeats a held key.
xdotool key space
sleep 0.25
xdotool keydown space
sleep 1.5
xdotool keyup space
sleep 0.5
close_wine_game_cleanly

# After the held press (the second space), only renewals: `tick 2`, `key 32`.
renewals=$(awk '$0 == "key 32" && ++n == 2 { on = 1; next }
                on && $0 == "key 32" { if (last != "tick 2") bad = 1; k++ }
                on { last = $0 }
                END { print bad ? -1 : k + 0 }' held.sim)
[ "$renewals" -ge 15 ] || fail "not a renewal every two ticks after the held press: $(cat held.sim)"
# The Top at the held press, and its highest and lowest until six ticks after
# the last renewal (its boost still runs), while the shuttle shows.
read -r top lowest highest <<<"$("$linux_sim" --trace held.sim |
  sed -E 's/^\{"ev":"([a-z]+)".*"Image1":\[-?[0-9]+,(-?[0-9]+),(true|false).*/\1 \2 \3/' |
  awk -v renewals="$renewals" '
    $1 == "key" && ++keys == 2 { top = max = min = $2; on = 1; next }
    $1 == "key" && on { if (++seen == renewals) after = 0 }
    on && $1 == "tick" && (seen < renewals || after++ < 6) && $3 == "true" {
      if ($2 > max) max = $2
      if ($2 < min) min = $2
    }
    END { print top, max, min }')"
echo "held 1.5 s under Wine: Top $top at the press, $lowest at the lowest, $highest at the highest; $renewals renewals"
[ "$lowest" -le $((top + 20)) ] || fail "held, the shuttle sank to $lowest from $top"
[ "$highest" -le $((top - 100)) ] || fail "held, the shuttle climbed only to $highest from $top"
# Windows' repeats came (and were dropped), and the first renewal came within
# 100 ms of the press.
read -r repeats renew_ms <<<"$(awk '$1 == "key" && $2 == 32 && $3 == "press" && ++n == 2 { press = $4 }
  $1 == "key" && $2 == 32 && $3 == "renew" && press && !renew { renew = $4 }
  $1 == "key" && $2 == 32 && $3 == "repeat" { repeats++ }
  END { printf "%d %.1f\n", repeats, renew ? (renew - press) / 1e6 : -1 }' ticks)"
echo "$repeats repeats of space dropped; the first renewal $renew_ms ms after the press"
[ "$repeats" -gt 10 ] || fail "Windows repeated a held space only $repeats times"
awk -v ms="$renew_ms" 'BEGIN { exit !(ms >= 0 && ms <= 100) }' || fail "the first renewal came $renew_ms ms after the press"
summary=$("$linux_sim" --summary held.sim)
[[ "$summary" == *'"rounds":1,'* ]] || fail "$summary: not the one round"
echo "Windows held space test passed"
