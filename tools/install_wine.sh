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
#   WINESERVER   the Wine server the launchers wait for (the one of wine64
#                unless set)
#
# What it puts in place:
# - the programs and the language files in the prefix's C:\VELTRANE;
# - C:\VELTRANE\UNINSTAL.INI made for the prefix: the real names of its
#   Windows folder and system folder, the savings directory C:\VELTRANE\SAVE,
#   the .ini files win and system, the prefix's registry files system.reg
#   and user.reg by their DOS paths, the watched directories (below), the
#   configuration put back by a removal, the language of the locale (italian
#   for it_*, english otherwise);
# - a drive A: where the prefix has none: the folder drive_a of the prefix,
#   linked as dosdevices/a:, where the remover moves what it removes;
# - the launchers veltrane, ripulo18 and tidy in BINDIR, each starting its
#   program in this prefix from any folder; veltrane and ripulo18 first wait
#   for the prefix's Wine server to end, since Wine writes its registry files
#   only from time to time and when its server stops.
#
# The watched directories are where Windows installers run by Wine write:
# the Windows and system folders; as trees, Windows Installer's folder of
# packages, C:\Program Files, C:\Program Files (x86), C:\ProgramData and the
# user's AppData; the user's and the public desktop (their real folders:
# Wine's Desktop is often a link to the home folder, watched as a plain
# folder, never as a tree); and the menu entries, menus, menu folders and
# icons that Wine makes on the host for the shortcuts, under XDG_DATA_HOME
# and XDG_CONFIG_HOME (~/.local/share, ~/.config), through the drive that
# maps the host's root. The folders of Windows Installer and of Wine's menu
# files are made when missing, as their first use would make them.
#
# Installing again replaces the programs, the language files and the
# launchers, and keeps UNINSTAL.INI, the savings and drive A: as they are; the
# settings it would make instead go to C:\VELTRANE\UNINSTAL.NEW when they
# differ, for the user to take over.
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

# The drive map of the prefix, as the programs read it: pairs of a drive
# letter and the real host folder that is its root. The host's root is drive
# Z: unless dosdevices has a z: of its own.
drive_roots=()
for entry in "$prefix"/dosdevices/?:; do
  [ -d "$entry" ] || continue
  letter=${entry##*/}
  drive_roots+=("${letter%:}" "$(cd "$entry" && pwd -P)")
done
[ -L "$prefix/dosdevices/z:" ] || [ -e "$prefix/dosdevices/z:" ] || drive_roots+=(z /)

# The DOS path of a host folder: the drive whose root is the longest start of
# its real path, then the rest of it; nothing when no drive leads there.
dos_path_of() {
  local real best=-1 i root letter="" rest
  real=$(cd "$1" 2>/dev/null && pwd -P) || return 1
  for ((i = 0; i < ${#drive_roots[@]}; i += 2)); do
    root=${drive_roots[i + 1]}
    if [ "$root" = / ] || [ "$real" = "$root" ] || [[ $real == "$root"/* ]]; then
      if [ ${#root} -gt $best ]; then
        best=${#root}
        letter=${drive_roots[i]}
        rest=${real#"$root"}
      fi
    fi
  done
  [ -n "$letter" ] || return 1
  rest=${rest#/}
  printf '%s:\\%s\n' "${letter^^}" "${rest//\//\\}"
}

# The prefix's registry files, which Wine keeps as text: saved, and marked by
# their keys and values, as the .ini files are by their lines.
registry=()
if prefix_dos=$(dos_path_of "$prefix"); then
  for name in system.reg user.reg; do
    if [ -f "$prefix/$name" ]; then registry+=("${prefix_dos%\\}\\$name"); fi
  done
fi

# Watched directories: pairs of a directory line and a list name, and what
# the install says of each. " /S" after a watched directory makes it a tree:
# its subfolders are watched too.
watched=()
watched_said=()
watched_real=()
unwatched=()
# watch HOST-FOLDER LIST-NAME tree|plain [WHY]: a folder the settings watch,
# named by its DOS path. One whose real folder is watched already is left
# out, and one that no drive leads to is named as not watched.
watch() {
  local folder=$1 list=$2 kind=$3 why=${4:-} real directory known
  real=$(cd "$folder" 2>/dev/null && pwd -P) || return 0
  for known in "${watched_real[@]}"; do [ "$known" = "$real" ] && return 0; done
  if ! directory=$(dos_path_of "$real"); then
    unwatched+=("$real${why:+ ($why)}: no drive of the prefix leads there")
    return 0
  fi
  watched_real+=("$real")
  if [ "$kind" = tree ]; then
    watched+=("$directory /S" "$list")
    watched_said+=("$directory, with its subfolders${why:+ ($why)}")
  else
    watched+=("$directory" "$list")
    watched_said+=("$directory${why:+ ($why)}")
  fi
}

watch "$drive_c/$windows" WINDIR plain
watch "$drive_c/$windows/$system" SYSDIR plain
# Windows Installer keeps a copy of each package it installs in its own
# folder of the Windows folder, made here when missing, as its first
# installation would make it.
installer_cache=$(folder_named "$drive_c/$windows" Installer || echo Installer)
mkdir -p "$drive_c/$windows/$installer_cache"
watch "$drive_c/$windows/$installer_cache" MSICACHE tree "Windows Installer's packages"
found=$(folder_named "$drive_c" "Program Files") && watch "$drive_c/$found" PROGDIR tree
found=$(folder_named "$drive_c" "Program Files (x86)") && watch "$drive_c/$found" PROGX86 tree
found=$(folder_named "$drive_c" ProgramData) && watch "$drive_c/$found" PROGDATA tree "data and menu of all users"

# The user's profile: Wine names it after the user who runs it.
users=$(folder_named "$drive_c" users || true)
user_folder=""
if [ -n "$users" ]; then
  for name in "${USER:-}" "$(id -un)"; do
    [ -n "$name" ] && user_folder=$(folder_named "$drive_c/$users" "$name") && break
  done
fi
if [ -n "$user_folder" ]; then
  profile=$drive_c/$users/$user_folder
  found=$(folder_named "$profile" AppData) && watch "$profile/$found" APPDATA tree "the user's data and menu"
  # Wine's Desktop is often a link to the home folder: its real folder is
  # watched, and never as a tree.
  found=$(folder_named "$profile" Desktop) && watch "$profile/$found" DESKTOP plain "the user's desktop"
else
  unwatched+=("the user's AppData and Desktop: no folder C:\\${users:-users}\\${USER:-$(id -un)}")
fi
if [ -n "$users" ] && public=$(folder_named "$drive_c/$users" Public) &&
  found=$(folder_named "$drive_c/$users/$public" Desktop); then
  watch "$drive_c/$users/$public/$found" PUBDESK plain "the public desktop"
fi

# Wine's own files on the host for each shortcut an installer makes: a menu
# entry, a menu file, a folder entry, its icons (XDG base directories).
data_home=${XDG_DATA_HOME:-}
config_home=${XDG_CONFIG_HOME:-}
[[ $data_home == /* ]] || data_home=${HOME:+$HOME/.local/share}
[[ $config_home == /* ]] || config_home=${HOME:+$HOME/.config}
if [ -n "$data_home" ] && [ -n "$config_home" ]; then
  for folder in "$data_home/applications/wine" "$config_home/menus/applications-merged" \
    "$data_home/desktop-directories" "$data_home/icons/hicolor"; do
    mkdir -p "$folder" 2>/dev/null || true
  done
  watch "$data_home/applications/wine" WINEMENU tree "Wine's menu entries"
  watch "$config_home/menus/applications-merged" MENUS plain "Wine's menus"
  watch "$data_home/desktop-directories" MENUDIRS plain "Wine's menu folders"
  watch "$data_home/icons/hicolor" ICONS tree "Wine's icons"
else
  unwatched+=("Wine's menu files: neither HOME nor XDG_DATA_HOME and XDG_CONFIG_HOME are set")
fi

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
    "; Removing an installation puts back what it changed in the configuration"
    "; files: si (yes) or no."
    "[Ripristina]" si ""
    "; The configuration files saved (an .ini file by its base name in the"
    "; Windows directory, any other by its whole path), then the watched"
    "; directories, each followed by the base name of its list file."
    "; A directory written with \" /S\" after it is a tree: its subfolders are"
    "; watched too, however deep."
    "[NomiFile]"
    "Ini files: $((2 + ${#registry[@]}))"
    "Watched dirs:   $((${#watched[@]} / 2))"
    win system "${registry[@]}"
    "${watched[@]}"
    ""
    "; End of UNINSTAL.INI."
  )
  local name=$1
  dos_lines "$program_dir/.$name.new" "${lines[@]}"
  mv -f "$program_dir/.$name.new" "$program_dir/$name"
}

# Kept settings stay as the user has them; the settings this install would
# make go beside them, for the user to take over between two installations.
proposed=""
if [ -n "$settings" ]; then
  write_settings UNINSTAL.NEW
  if cmp -s "$program_dir/UNINSTAL.NEW" "$program_dir/$settings"; then
    rm -f "$program_dir/UNINSTAL.NEW"
    settings_said="C:\\VELTRANE\\$settings kept as it was (as this install makes it)"
  else
    proposed=UNINSTAL.NEW
    settings_said="C:\\VELTRANE\\$settings kept as it was; the settings this install
                makes are in C:\\VELTRANE\\UNINSTAL.NEW: to watch what it watches,
                copy that file over UNINSTAL.INI when no installation is being
                recorded (no second run of VELTRANE due)"
  fi
else
  write_settings UNINSTAL.INI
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

# The Wine server of the Wine install that runs the prefix: WINESERVER as
# Wine reads it, else the one beside wine64 (Debian keeps it in
# /usr/lib/wine), else the one on PATH.
wine_server=${WINESERVER:-}
if [ -z "$wine_server" ]; then
  for wine in /usr/lib/wine/wine64 "$(command -v wine64 || true)" "$(command -v wine || true)"; do
    [ -n "$wine" ] && [ -x "$wine" ] || continue
    wine=$(readlink -f "$wine")
    if [ -x "${wine%/*}/wineserver" ]; then
      wine_server=${wine%/*}/wineserver
      break
    fi
  done
fi
[ -n "$wine_server" ] || wine_server=$(command -v wineserver || true)

# The lines of a launcher that waits for the prefix's Wine server to end
# before its program starts, when one runs: a program that reads or writes
# the registry files must see them as the server leaves them. A server holds
# a lock on the file lock in its folder, which is server-DEV-INODE (of the
# prefix) in /tmp/.wine-UID, or in the folder of /tmp that the prefix's file
# wineserver names (Debian's Wine); /proc/locks lists the locks held.
wait_lines() {
  local launcher=$1 program=$2
  cat <<WAIT
wineserver=$(quoted "$wine_server")
wine_server_runs() {
  prefix_id=\$(stat -L -c '%D-%i' "\$WINEPREFIX" 2>/dev/null) || return 1
  server=server-\${prefix_id%-*}-\$(printf '%x' "\${prefix_id#*-}")
  named=\$(cat "\$WINEPREFIX/wineserver" 2>/dev/null || true)
  for folder in "/tmp/.wine-\$(id -u)" \${named:+"/tmp/\$named"}; do
    lock=\$folder/\$server/lock
    [ -f "\$lock" ] || continue
    set -- \$(stat -c '%Hd %Ld %i' "\$lock") || continue
    if grep -q " \$(printf '%02x:%02x:%s' "\$1" "\$2" "\$3") " /proc/locks 2>/dev/null; then return 0; fi
  done
  return 1
}
if [ -x "\$wineserver" ] && wine_server_runs; then
  echo "Waiting for Wine to finish in \$WINEPREFIX... (Ctrl-C gives up)"
  trap 'echo; echo "$launcher: gave up waiting for Wine: $program not started" >&2; exit 130' INT
  "\$wineserver" -w
  trap - INT
fi
WAIT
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
    # TIDY! reads no registry file: it starts at once.
    [ "$launcher" = tidy ] || [ -z "$wine_server" ] || wait_lines "$launcher" "$program"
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
if [ -z "$settings" ] || [ -n "$proposed" ]; then
  label="watched: "
  [ -n "$proposed" ] && label="UNINSTAL.NEW watches: "
  width=${#label}
  for said in "${watched_said[@]}"; do
    printf '                %-*s%s\n' "$width" "$label" "$said"
    label=""
  done
  for said in "${unwatched[@]}"; do printf '                not watched: %s\n' "$said"; done
  printf '                saved: win.ini and system.ini of %s\n' "C:\\$windows"
  for file in "${registry[@]}"; do printf '                       %s (the registry)\n' "$file"; done
fi
echo "  savings       $save_said"
echo "  drive A:      $drive_a_said"
if [ ${#made[@]} -gt 0 ]; then
  echo "  launchers     ${made[*]} in $bin_dir"
  if [ -n "$wine_server" ]; then
    echo "                veltrane and ripulo18 wait for Wine to finish in the prefix ($wine_server -w)"
  else
    echo "                no wineserver found (WINESERVER, beside wine64, on PATH): veltrane and"
    echo "                ripulo18 start at once, even while Wine runs in the prefix"
  fi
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
