#!/usr/bin/env bash
# The tracker killed at random moments: a long check, run by hand, of what an
# interrupted run leaves. On a PC in a temporary folder with a watched folder
# of FILES files (20,000 unless given), it kills VELTRANE with SIGKILL at a
# random moment of a first run, KILLS times (30 unless given), and as often
# in a second run. After every kill it checks that UNINSTAL.INI is there and
# whole and that the register lost or cut no line, then starts VELTRANE again
# as the user would and notes what that run shows; after a savings clash it
# deletes the files the run names and checks that the run after that goes
# through. (The kills at each file step of both runs, one system call after
# the other, are a test of the suite: tests/tracker_kills_test.cpp.)
#
#   tools/kill_loop.sh BUILD [KILLS] [FILES]
#
# BUILD is a build folder with the suite built (make build). Exit code 0 when
# every check held, 1 otherwise; a table of what the user saw goes to stdout.
set -uo pipefail

build=${1:?usage: $0 BUILD [KILLS] [FILES]}
kills=${2:-30}
files=${3:-20000}
build=$(cd "$build" && pwd)
[ -x "$build/tracker/VELTRANE" ] || { echo "VELTRANE is not built in $build" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/kill-loop-XXXXXX")
[ -n "${KEEP:-}" ] && echo "work: $work" || trap 'rm -rf "$work"' EXIT
drive_c=$work/drive_c
program_dir=$drive_c/VELTRANE
save=$program_dir/SAVE
windows=$drive_c/WINDOWS
big=$drive_c/BIG
mkdir -p "$work/prefix/dosdevices" "$drive_c" "$work/drive_a" "$windows" "$big" "$save"
ln -s "$drive_c" "$work/prefix/dosdevices/c:"
ln -s "$work/drive_a" "$work/prefix/dosdevices/a:"
export WINEPREFIX=$work/prefix
cmake --install "$build" --prefix "$program_dir" >/dev/null

dos_lines() {
  local file=$1
  shift
  printf '%s\r\n' "$@" >"$file"
}

settings() {
  dos_lines "$1" "; UNINSTAL.INI of the kill loop" "[Lingua]" "english" \
    "[SaveDir]" 'C:\VELTRANE\SAVE' "[WinDir]" 'C:\WINDOWS' "[RichiestaNome]" "$2" \
    "[NomiFile]" "Ini files: 2" "Watched dirs:   2" "WIN" "SYSTEM" \
    'C:\WINDOWS' "WINDIR" 'C:\BIG' "BIGDIR" "; end"
}
settings "$work/ini.nonchiesto" nonchiesto
settings "$work/ini.chiesto" chiesto

catalogue() { sed -n "${1}p" "$program_dir/english.MES" | tr -d '\r'; }
clash_text=$(catalogue 14)
temp_missing_text=$(catalogue 19)
second_prompt_text=$(catalogue 34)
first_notice_text=$(catalogue 80)

dos_lines "$windows/SYSTEM.INI" "[boot]" "shell=progman.exe"
echo MZ >"$windows/WIN.COM"
(cd "$big" && seq -f 'F%05g.DAT' 1 "$files" | xargs touch)

# The register of two earlier installations: every check compares with it.
old_register=$'1 Older\r\n4 Second\r\n'

# Back to the state before the first run: the two installations recorded,
# nothing else in the store, the installer's files gone, first run due.
reset_pc() {
  find "$save" -mindepth 1 -delete
  printf '%s' "$old_register" >"$save/NOMEINST.DAT"
  cp "$work/ini.nonchiesto" "$program_dir/UNINSTAL.INI"
  rm -f "$big"/NEW*.DAT "$windows/MYAPP.DLL"
  # Every file changed since: the archive bits are set again, as a real
  # Windows folder has them, so that each first run marks them all.
  find "$big" "$windows" -type f -exec touch {} +
  dos_lines "$windows/WIN.INI" "[windows]" "load=" "run=" "" "[Desktop]" "Wallpaper=(None)"
}

install_app() {
  (cd "$big" && seq -f 'NEW%05g.DAT' 1 200 | xargs touch)
  echo MZ >"$windows/MYAPP.DLL"
  dos_lines "$windows/WIN.INI" "[windows]" "load=myapp.exe" "run=" "" "[Desktop]" "Wallpaper=(None)"
}

# Runs VELTRANE headless with the keys; its screens go to the file. With a
# delay, it is killed with SIGKILL after that many seconds (if still running).
run_tracker() {
  local keys=$1 out=$2 delay=${3:-}
  printf '%s' "$keys" >"$work/keys"
  (cd "$program_dir" && exec ./VELTRANE <"$work/keys" >"$out" 2>/dev/null) &
  local pid=$!
  if [ -n "$delay" ]; then
    sleep "$delay"
    kill -KILL "$pid" 2>/dev/null
  fi
  wait "$pid" 2>/dev/null
  # A run that reached its end wrote its last screen: the kill came too late.
  killed=yes
  grep -q '^=== VELTRANE exit ===' "$out" && killed=no
}

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# UNINSTAL.INI must be one of its two whole forms; the register the old one
# or the old one and the whole new line; and while a second run is due,
# TEMP.DAT keeps the name and the first number its first run took (7, or 10
# after the killed run's installation was recorded).
check_files() {
  local what=$1
  if [ ! -f "$program_dir/UNINSTAL.INI" ]; then
    fail "$what: UNINSTAL.INI missing"
  elif ! cmp -s "$program_dir/UNINSTAL.INI" "$work/ini.nonchiesto" &&
    ! cmp -s "$program_dir/UNINSTAL.INI" "$work/ini.chiesto"; then
    fail "$what: UNINSTAL.INI cut: $(tr -d '\r' <"$program_dir/UNINSTAL.INI" | tr '\n' '|')"
  fi
  # The old lines, then only whole lines of installations recorded since.
  local register
  register=$(cat "$save/NOMEINST.DAT" 2>/dev/null; echo x)
  register=${register%x}
  local added=${register#"$old_register"}
  if [ "$added" = "$register" ] || ! printf '%s' "$added" | LC_ALL=C awk '
      { if ($0 !~ /^[0-9]+ Killed\r$/) bad = 1 } END { exit bad }' ||
    { [ -n "$added" ] && [ "${added: -2}" != $'\r\n' ]; }; then
    fail "$what: register lost or cut a line: $(printf '%s' "$register" | tr -d '\r' | tr '\n' '|')"
  fi
  local pending
  pending=$(tr -d '\r' 2>/dev/null <"$save/TEMP.DAT" | tr '\n' '|')
  if cmp -s "$program_dir/UNINSTAL.INI" "$work/ini.chiesto" && ! [[ $pending =~ ^Killed\|(7|10)\|$ ]]; then
    fail "$what: a second run is due, TEMP.DAT holds: $pending"
  fi
}

# What the user sees at the next start, in a few words.
next_run_shows() {
  local out=$1
  if grep -qF -- "$clash_text" "$out"; then
    echo clash
  elif grep -qE -- "(non presente|not found)\)" "$out"; then
    echo "second run given up (a before list is gone)"
  elif grep -qF -- "is in the register already:" "$out"; then
    echo "second run closed (recorded already)"
  elif grep -qF -- "$temp_missing_text" "$out"; then
    echo "TEMP.DAT missing"
  elif grep -qF "Code: " "$out"; then
    echo "error $(grep -o 'Code: [0-9]*' "$out" | head -1 | tr -dc '0-9')"
  elif grep -qF -- "Running " "$out"; then
    if [ "$(grep -c . "$save/NOMEINST.DAT")" -gt 2 ]; then echo "second run, recorded"; else echo "second run, nothing recorded"; fi
  elif grep -qF -- "$first_notice_text" "$out"; then
    echo "first run"
  else
    echo other
  fi
}

# The paths a clash warning names (after the warning's own path), as host paths.
named_paths() {
  awk '/=== VELTRANE exit ===/ {exit_screen = 1} exit_screen' "$1" |
    grep -o 'C:\\VELTRANE\\SAVE\\[A-Z0-9.]*' | sort -u |
    sed -e 's|^C:\\VELTRANE\\SAVE\\||'
}

timed() {
  local start end
  start=$(date +%s.%N)
  "$@"
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN {printf "%.3f", b - a}'
}

# The random moment of a kill: uniform over the time that the same run, made
# unkilled just before on the same state, took (the times vary from run to
# run with the machine's load).
random_moment() {
  awk -v t="$1" -v r="$RANDOM" 'BEGIN {printf "%.3f", t * r / 32767}'
}

declare -A seen
report_kill() {
  local phase=$1 n=$2 moment=$3 hit=$4
  local next=$work/next.out
  check_files "$phase kill $n at ${moment}s"
  run_tracker "<Enter>Killed<Enter>" "$next"
  check_files "$phase kill $n, next run"
  local shows
  shows=$(next_run_shows "$next")
  local cleared=""
  rm -f "$work/after.out"
  if [ "$shows" = clash ] || [ "${shows#second run given up}" != "$shows" ]; then
    local names
    names=$(named_paths "$next")
    for name in $names; do rm -f "$save/$name"; done
    run_tracker "<Enter>Killed<Enter>" "$work/after.out"
    check_files "$phase kill $n, run after the clash"
    local after
    after=$(next_run_shows "$work/after.out")
    cleared=" -> deleted $(echo $names | wc -w) named, then $after"
    case $after in
      "first run" | "second run, recorded") ;;
      *) fail "$phase kill $n: after deleting the named files the next run shows: $after" ;;
    esac
  fi
  mkdir -p "$work/logs"
  local log=$work/logs/$(printf '%s' "$phase-$n" | tr -c 'A-Za-z0-9.#:-' '_')
  cp "$next" "$log.next"
  [ -f "$work/after.out" ] && mv "$work/after.out" "$log.after"
  local kind="$phase $shows$cleared"
  [ "$hit" = yes ] || kind="$phase (ended before the kill) $shows$cleared"
  seen["$kind"]=$((${seen["$kind"]:-0} + 1))
  local when="killed at"
  [ "$hit" = yes ] || when="ended before"
  printf '%-6s %2d  %-12s %6.3fs of %6.3fs  next run: %s%s\n' "$phase" "$n" "$when" "$moment" "$span" "$shows" "$cleared"
}

for n in $(seq 1 "$kills"); do
  reset_pc
  span=$(timed run_tracker "<Enter>Killed<Enter>" "$work/out")
  reset_pc
  moment=$(random_moment "$span")
  run_tracker "<Enter>Killed<Enter>" "$work/out" "$moment"
  report_kill first "$n" "$moment" "$killed"
done

for n in $(seq 1 "$kills"); do
  reset_pc
  run_tracker "<Enter>Killed<Enter>" "$work/out"
  install_app
  span=$(timed run_tracker "<Enter>" "$work/out")
  reset_pc
  run_tracker "<Enter>Killed<Enter>" "$work/out"
  install_app
  moment=$(random_moment "$span")
  run_tracker "<Enter>" "$work/out" "$moment"
  report_kill second "$n" "$moment" "$killed"
done

echo
echo "What the next start showed:"
for key in "${!seen[@]}"; do printf '  %3d  %s\n' "${seen[$key]}" "$key"; done | sort -k2
echo "failures: $failures"
[ "$failures" -eq 0 ]
