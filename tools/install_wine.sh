#!/usr/bin/env bash
# Installs the suite into a Wine prefix, so that VELTRANE records what a
# Windows installer run by Wine adds to the prefix and Ripulo18 takes it off
# again.
#
#   tools/install_wine.sh [BUILD]      (make install-wine)
#
#   BUILD        a build folder with the suite built (build unless given)
#   WINEPREFIX   the prefix, as Wine reads it ($HOME/.wine unless set)
#   BINDIR       the folder of the launchers ($HOME/.local/bin unless set)
#
# What it puts in place:
# - the programs and the language files in the prefix's C:\VELTRANE;
# - C:\VELTRANE\UNINSTAL.INI made for the prefix: the real names of its
#   Windows folder and system folder, the savings directory C:\VELTRANE\SAVE,
#   the .ini files win and system, C:\Program Files (and C:\Program Files
#   (x86) where the prefix has it) watched as trees, the language of the
#   locale (italian for it_*, english otherwise);
# - a drive A: where the prefix has none: the folder drive_a of the prefix,
#   linked as dosdevices/a:, where the remover moves what it removes;
# - the launchers veltrane, ripulo18 and tidy in BINDIR, each starting its
#   program in this prefix from any folder.
#
# Installing again replaces the programs, the language files and the
# launchers, and keeps UNINSTAL.INI, the savings and drive A: as they are.
# A folder that is not a Wine prefix is refused, and nothing is written.
# Exit code 0 when the suite is installed, 1 when it is not.
set -euo pipefail

fail() {
  echo "install-wine: $*" >&2
  exit 1
}

build=${1:-build}
[ -d "$build" ] || fail "no build folder $build: build the suite first (make build)"
build=$(cd "$build" && pwd)
[ -x "$build/tracker/VELTRANE" ] || fail "the suite is not built in $build: build it first (make build)"

prefix=${WINEPREFIX:-$HOME/.wine}
bin_dir=${BINDIR:-$HOME/.local/bin}

# ---- The prefix ----

# The entry of a folder named NAME without regard to letter case (the exact
# spelling first), a folder itself; nothing when there is none.
folder_named() {
  local folder=$1 name=$2 entry base
  if [ -d "$folder/$name" ]; then
    printf '%s\n' "$name"
    return 0
  fi
  for entry in "$folder"/*; do
    base=${entry##*/}
    if [ -d "$entry" ] && [ "${base,,}" = "${name,,}" ]; then
      printf '%s\n' "$base"
      return 0
    fi
  done
  return 1
}

not_a_prefix() {
  {
    echo "install-wine: $prefix is not a Wine prefix:"
    echo "  $1."
    echo "  A Wine prefix has a folder dosdevices whose c: leads to drive C:, which"
    echo "  holds the Windows folder. Make one with"
    echo "    WINEPREFIX=$prefix /usr/lib/wine/wine64 wineboot -i"
    echo "  (wine64 where your Wine has it), or set WINEPREFIX to the prefix you use."
    echo "  Nothing was installed."
  } >&2
  exit 1
}

[ -e "$prefix" ] || not_a_prefix "there is no such folder"
[ -d "$prefix" ] || not_a_prefix "it is not a folder"
prefix=$(cd "$prefix" && pwd)
[ -d "$prefix/dosdevices" ] || not_a_prefix "it has no folder dosdevices"
[ -L "$prefix/dosdevices/c:" ] || [ -e "$prefix/dosdevices/c:" ] || not_a_prefix "dosdevices has no drive c:"
[ -d "$prefix/dosdevices/c:" ] || not_a_prefix "its drive c: leads to no folder"
drive_c=$(cd "$prefix/dosdevices/c:" && pwd -P)
windows=$(folder_named "$drive_c" windows) || not_a_prefix "its drive C: ($drive_c) has no Windows folder"
system=$(folder_named "$drive_c/$windows" system32 || folder_named "$drive_c/$windows" system) ||
  not_a_prefix "its Windows folder C:\\$windows has no system32 or system folder"

# ---- The programs and the language files ----

program_folder=$(folder_named "$drive_c" VELTRANE || echo VELTRANE)
program_dir=$drive_c/$program_folder
staging=$(mktemp -d "${TMPDIR:-/tmp}/veltrane-install-XXXXXX")
trap 'rm -rf "$staging"' EXIT
cmake --install "$build" --prefix "$staging" >/dev/null || fail "cmake --install $build failed"
mkdir -p "$program_dir"

# UNINSTAL.INI of the prefix, when it has one already (in any letter case:
# the programs find it so).
settings=""
for entry in "$program_dir"/*; do
  name=${entry##*/}
  if [ -f "$entry" ] && [ "${name,,}" = "uninstal.ini" ]; then settings=$name; fi
done

# Each file is written beside its place and then renamed over it, so that a
# program running meanwhile keeps its own file and no half-copied program is
# ever started. The copies are byte for byte: the programs check their length.
for file in "$staging"/*; do
  name=${file##*/}
  [ "$name" = UNINSTAL.INI ] && continue
  cp "$file" "$program_dir/.$name.new"
  mv -f "$program_dir/.$name.new" "$program_dir/$name"
done

# ---- UNINSTAL.INI ----

# The language of the messages: the locale's, as programs choose theirs.
locale=${LC_ALL:-${LC_MESSAGES:-${LANG:-}}}
case $locale in
  it_* | it) language=italian ;;
  *) language=english ;;
esac

# Watched directories: pairs of a directory line and a list name.
watched=("C:\\$windows" WINDIR "C:\\$windows\\$system" SYSDIR)
trees=()
for folder in "Program Files" "Program Files (x86)"; do
  found=$(folder_named "$drive_c" "$folder") || continue
  trees+=("C:\\$found")
done
# " /S" after a watched directory makes it a tree: its subfolders are watched too.
[ ${#trees[@]} -ge 1 ] && watched+=("${trees[0]} /S" PROGDIR)
[ ${#trees[@]} -ge 2 ] && watched+=("${trees[1]} /S" PROGX86)

# Writes its arguments as the lines of a DOS text file (CR LF).
dos_lines() {
  local file=$1
  shift
  printf '%s\r\n' "$@" >"$file"
}

write_settings() {
  local lines=(
    "; UNINSTAL.INI - settings of VELTRANE, Ripulo18 and TIDY! in the Wine prefix"
    "; $prefix"
    "; made by tools/install_wine.sh (installing the suite again keeps this file)."
    ";"
    "; A section is a header line such as [SaveDir] followed directly by its"
    "; values, one a line; every other line (like these) is ignored. See the"
    "; sample UNINSTAL.INI of the source tree (data/) for every setting."
    ""
    "; Language of the messages: english or italian."
    "[Lingua]" "$language" ""
    "; Savings directory, without a final backslash."
    "[SaveDir]" 'C:\VELTRANE\SAVE' ""
    "; The Windows directory, where the .ini files below are."
    "[WinDir]" "C:\\$windows" ""
    "; Run state kept by VELTRANE: leave it to the program."
    "[RichiestaNome]" nonchiesto ""
    "; The .ini files saved (base names in the Windows directory), then the"
    "; watched directories, each followed by the base name of its list file."
    "; A directory written with \" /S\" after it is a tree: its subfolders are"
    "; watched too, however deep."
    "[NomiFile]"
    "Ini files: 2"
    "Watched dirs:   $((${#watched[@]} / 2))"
    win system
    "${watched[@]}"
    ""
    "; End of UNINSTAL.INI."
  )
  dos_lines "$program_dir/.UNINSTAL.INI.new" "${lines[@]}"
  mv -f "$program_dir/.UNINSTAL.INI.new" "$program_dir/UNINSTAL.INI"
}

if [ -n "$settings" ]; then
  settings_said="C:\\VELTRANE\\$settings kept as it was"
else
  write_settings
  settings_said="C:\\VELTRANE\\UNINSTAL.INI made for this prefix (language $language)"
fi

# ---- The savings directory ----

# Kept settings name their own savings directory, which is left as it is.
save_folder=$(folder_named "$program_dir" SAVE || true)
if [ -n "$settings" ]; then
  save_said="kept as they are, where UNINSTAL.INI says"
elif [ -n "$save_folder" ]; then
  save_said="C:\\VELTRANE\\$save_folder kept as it was"
else
  mkdir "$program_dir/SAVE"
  save_said="C:\\VELTRANE\\SAVE made"
fi

# ---- Drive A: ----

if [ -L "$prefix/dosdevices/a:" ] || [ -e "$prefix/dosdevices/a:" ]; then
  target=$(readlink "$prefix/dosdevices/a:" || echo "$prefix/dosdevices/a:")
  drive_a_said="kept as it was: dosdevices/a: leads to $target"
else
  mkdir -p "$prefix/drive_a"
  ln -s ../drive_a "$prefix/dosdevices/a:"
  drive_a_said="made: the prefix had none; the folder drive_a of the prefix is
                drive A: now (linked as dosdevices/a:), where Ripulo18 moves
                what it removes: $prefix/drive_a"
fi

# ---- The launchers ----

# A text in single quotes for sh, whatever it holds.
quoted() {
  local text=${1//\'/\'\\\'\'}
  printf "'%s'" "$text"
}

launcher_mark="made by tools/install_wine.sh"
mkdir -p "$bin_dir"
bin_dir=$(cd "$bin_dir" && pwd)
made=()
refused=()
for pair in veltrane:VELTRANE ripulo18:Ripulo18 tidy:TIDY!; do
  launcher=${pair%%:*}
  program=${pair#*:}
  path=$bin_dir/$launcher
  if [ -e "$path" ] && ! grep -q "$launcher_mark" "$path" 2>/dev/null; then
    refused+=("$launcher")
    continue
  fi
  {
    echo "#!/bin/sh"
    echo "# $launcher: $program of the suite installed in the Wine prefix"
    echo "# $prefix ($launcher_mark)."
    echo "WINEPREFIX=$(quoted "$prefix")"
    echo "export WINEPREFIX"
    echo "program=$(quoted "$program_dir/$program")"
    echo "if [ ! -x \"\$program\" ]; then"
    echo "  echo \"$launcher: the suite is no longer installed in \$WINEPREFIX (make install-wine)\" >&2"
    echo "  exit 1"
    echo "fi"
    echo "exec \"\$program\" \"\$@\""
  } >"$path.new"
  chmod 755 "$path.new"
  mv -f "$path.new" "$path"
  made+=("$launcher")
done

# ---- What was done ----

echo "The suite is installed in the Wine prefix $prefix:"
echo "  programs      C:\\$program_folder ($program_dir)"
echo "  settings      $settings_said"
if [ -z "$settings" ]; then
  printf '                watched: %s\n' "C:\\$windows"
  printf '                         %s\n' "C:\\$windows\\$system"
  for tree in "${trees[@]}"; do printf '                         %s, with its subfolders\n' "$tree"; done
  printf '                saved: win.ini and system.ini of %s\n' "C:\\$windows"
fi
echo "  savings       $save_said"
echo "  drive A:      $drive_a_said"
if [ ${#made[@]} -gt 0 ]; then
  echo "  launchers     ${made[*]} in $bin_dir"
fi
for launcher in "${refused[@]}"; do
  echo "  not replaced: $bin_dir/$launcher is not a launcher of the suite" >&2
done
case ":$PATH:" in
  *":$bin_dir:"*) ;;
  *)
    echo "$bin_dir is not on your PATH: add it, for example with"
    echo "  export PATH=\"$bin_dir:\$PATH\""
    echo "in ~/.profile (and log in again), or start the launchers by their full path."
    ;;
esac
for launcher in "${made[@]}"; do
  first=$(command -v "$launcher" || true)
  if [ -n "$first" ] && [ "$first" != "$bin_dir/$launcher" ]; then
    echo "Note: $first comes before $bin_dir/$launcher on your PATH."
  fi
done
