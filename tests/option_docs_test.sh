#!/usr/bin/env bash
# The option tables are the one place options are written: README's lists and
# the page's address options name exactly the table's options, and each row of
# a table reaches its own branch of the program's parse.
set -euo pipefail
optdoc=$1 source=$2 game=$3 sim=$4
fail() { echo "FAIL: $*" >&2; exit 1; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"

# The backquoted options (`--scale N`, `-h`) in README's paragraph or table
# after the line that starts with START, one a line, sorted.
readme_options() {
  awk -v start="$1" 'index($0, start) == 1 { on = 1; print; next } on && /^$/ && seen { exit } on && NF { seen = 1; print }' \
    "$source/README.md" | grep -oE '`-[^`]*`' | tr -d '`' | grep -vE '^--?$|=' | LC_ALL=C sort -u
}
table_options() { "$optdoc" names "$@" | LC_ALL=C sort -u; }

readme=$(readme_options 'Options (`corvane --help`')
[ "$readme" = "$(table_options corvane)" ] || fail "README's table of the game's options is not the option table:
$(diff <(echo "$readme") <(table_options corvane))"
# corvane-sim's are named in a paragraph that names some twice and leaves out --help.
readme=$(readme_options 'Commands: `key CODE`' | grep '^--' | sed 's/ .*//' | LC_ALL=C sort -u)
table=$(table_options corvane-sim | grep -vE '^(-h|--help|--version)$' | sed 's/ .*//' | LC_ALL=C sort -u)
[ "$readme" = "$table" ] || fail "README's options of corvane-sim are not its option table:
$(diff <(echo "$readme") <(echo "$table"))"

# The page passes the options the table marks for the web (from its address,
# the replays it opens, and --record for its Save button), and no other.
page=$(cat "$source"/web/index.html "$source"/web/*.js | grep -oE 'args\.push\("--[a-z-]+' | sed 's/.*"//' | LC_ALL=C sort -u)
table=$(table_options corvane web | sed 's/ .*//' | LC_ALL=C sort -u)
[ "$page" = "$table" ] || fail "the page's options are not the table's web options:
$(diff <(echo "$page") <(echo "$table"))"

# Every row is parsed: given alone (with a value where it takes one) it is
# neither unknown nor left without a branch, which would end the program by
# an uncaught exception.
printf 'rules 1\n' >x.sim
value() {
  case $1 in
    FILE) echo x.sim ;;
    LIST) echo 100 ;;
    [a-z]*) echo "$1" ;;
    *) echo 1 ;;
  esac
}
for program in corvane corvane-sim; do
  bin=$game
  [ "$program" = corvane ] || bin=$sim
  while read -r name arg; do
    status=0
    # shellcheck disable=SC2046  # no value is no word
    out=$(env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy XDG_RUNTIME_DIR="$scratch" \
      timeout 20 "$bin" "$name" $([ -z "$arg" ] || value "$arg") 2>&1 </dev/null >/dev/null) || status=$?
    case $status in 0 | 1 | 2) ;; *) fail "$program $name $arg: status $status: $out" ;; esac
    [[ "$out" != *"unknown option"* && "$out" != *"takes no value"* ]] || fail "$program $name $arg: $out"
    rm -f x.bmp
  done < <("$optdoc" names "$program")
done
echo "option docs test passed"
