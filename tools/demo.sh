#!/usr/bin/env bash
# The demo: a small PC in BUILD/demo-pc with the suite installed in C:\VELTRANE,
# and an installer to play on it while VELTRANE waits.
#
#   tools/demo.sh run BUILD      makes the PC when it is missing (the programs are
#                                installed afresh each time, the settings and the
#                                savings stay; the language is the locale's,
#                                italian for it_*, english otherwise) and starts
#                                VELTRANE in this terminal
#   tools/demo.sh install BUILD  plays an installer on the PC: adds files to
#                                C:\WINDOWS and C:\WINDOWS\SYSTEM (one of them
#                                hidden) and adds a section and a line to WIN.INI
#   tools/demo.sh remove BUILD   starts Ripulo18, the remover, on the PC (VELTRANE
#                                starts it itself at the end of its second run)
#   tools/demo.sh reset BUILD    throws the PC away and makes it anew
#
# The PC: BUILD/demo-pc is the Wine-style prefix (WINEPREFIX); its dosdevices
# link c: to BUILD/demo-pc/drive_c and a: to BUILD/demo-pc/drive_a, where the
# remover moves what it removes.
set -euo pipefail

usage() {
  echo "usage: $0 run|install|remove|reset BUILD" >&2
  exit 2
}

[ $# -ge 1 ] || usage
command=$1
build=${2:-build}
[ -d "$build" ] || { echo "no build folder $build: run make first" >&2; exit 1; }
build=$(cd "$build" && pwd)
pc=$build/demo-pc
drive_c=$pc/drive_c
windows=$drive_c/WINDOWS
program_dir=$drive_c/VELTRANE

# Writes its arguments as the lines of a DOS text file (CR LF).
dos_lines() {
  local file=$1
  shift
  printf '%s\r\n' "$@" >"$file"
}

install_suite() {
  local settings=""
  [ -f "$program_dir/UNINSTAL.INI" ] && settings=$(mktemp) && cp "$program_dir/UNINSTAL.INI" "$settings"
  cmake --install "$build" --prefix "$program_dir" >/dev/null
  if [ -n "$settings" ]; then
    cp "$settings" "$program_dir/UNINSTAL.INI"
    rm -f "$settings"
  fi
}

make_pc() {
  [ -x "$build/tracker/VELTRANE" ] || { echo "VELTRANE is not built in $build: run make first" >&2; exit 1; }
  mkdir -p "$pc/dosdevices" "$drive_c" "$pc/drive_a" "$windows/SYSTEM"
  ln -sfn "$drive_c" "$pc/dosdevices/c:"
  ln -sfn "$pc/drive_a" "$pc/dosdevices/a:"

  dos_lines "$windows/WIN.INI" \
    "[windows]" "load=" "run=" "Beep=yes" "" \
    "[Desktop]" "Wallpaper=(None)" "TileWallpaper=0" "" \
    "[intl]" "sLanguage=enu" "iCountry=1"
  dos_lines "$windows/SYSTEM.INI" \
    "[boot]" "shell=progman.exe" "mouse.drv=mouse.drv" "" \
    "[386Enh]" "device=*vpicd" "device=*vtd"
  echo "MZ" >"$windows/WIN.COM"
  echo "MZ" >"$windows/NOTEPAD.EXE"
  echo "MZ" >"$windows/WRITE.EXE"
  echo "MZ" >"$windows/SYSTEM/GDI.EXE"
  echo "MZ" >"$windows/SYSTEM/KRNL386.EXE"
  echo "MZ" >"$windows/SYSTEM/USER.EXE"
  echo "MZ" >"$windows/SYSTEM/VGA.DRV"

  install_suite
  # The messages in the language of the locale, as a Wine install has them.
  local language=english
  case ${LC_ALL:-${LC_MESSAGES:-${LANG:-}}} in
    it_* | it) language=italian ;;
  esac
  dos_lines "$program_dir/UNINSTAL.INI" \
    "; UNINSTAL.INI of the demo PC" \
    "[Lingua]" "$language" \
    "[SaveDir]" 'C:\VELTRANE\SAVE' \
    "[WinDir]" 'C:\WINDOWS' \
    "[RichiestaNome]" "nonchiesto" \
    "[NomiFile]" \
    "Ini files: 2" \
    "Watched dirs:   2" \
    "WIN" "SYSTEM" \
    'C:\WINDOWS' "WINDIR" \
    'C:\WINDOWS\SYSTEM' "SYSDIR"
  mkdir -p "$program_dir/SAVE"
  echo "demo PC ready in $pc"
}

play_installer() {
  [ -f "$windows/WIN.INI" ] || { echo "no demo PC in $pc: run make demo first" >&2; exit 1; }
  [ -x "$build/attrib" ] || { echo "attrib is not built in $build: run make first" >&2; exit 1; }

  # A hidden file, which the lists leave out. Hidden is a DOS attribute, set
  # through the PC's own operations (build/attrib); it is kept in an extended
  # attribute, so a file system without them cannot have the demo's installer.
  # Done first, so that a failure leaves the PC as it was.
  local hidden=$windows/SYSTEM/DEMOAPP.LIC
  echo "licence" >"$hidden"
  if ! WINEPREFIX=$pc "$build/attrib" +H 'C:\WINDOWS\SYSTEM\DEMOAPP.LIC' >/dev/null; then
    rm -f "$hidden"
    echo "the installer was not played: the demo PC in $pc needs a file system" >&2
    echo "with user extended attributes (ext4, xfs, btrfs; tmpfs from Linux 6.6) to hide a file" >&2
    exit 1
  fi

  echo "DemoApp 1.0" >"$windows/DEMOAPP.HLP"
  echo "setup log" >"$windows/SETUP.LOG"
  echo "MZ" >"$windows/SYSTEM/DEMOAPP.DLL"
  echo "MZ" >"$windows/SYSTEM/DEMOCTL.VBX"

  dos_lines "$windows/WIN.INI" \
    "[windows]" "load=" "run=" "Beep=yes" "" \
    "[Desktop]" "Wallpaper=(None)" "TileWallpaper=0" "Pattern=(None)" "" \
    "[intl]" "sLanguage=enu" "iCountry=1" "" \
    "[DemoApp]" 'Path=C:\DEMOAPP'
  echo "installed DemoApp on the demo PC:"
  echo "  added C:\\WINDOWS\\DEMOAPP.HLP, C:\\WINDOWS\\SETUP.LOG"
  echo "  added C:\\WINDOWS\\SYSTEM\\DEMOAPP.DLL, C:\\WINDOWS\\SYSTEM\\DEMOCTL.VBX"
  echo "  added the hidden DEMOAPP.LIC in C:\\WINDOWS\\SYSTEM"
  echo "  WIN.INI: a line Pattern=(None) in [Desktop] and a new section [DemoApp]"
  echo "Now press a key in VELTRANE (or start it again with make demo)."
}

case $command in
  run)
    if [ -d "$program_dir" ]; then install_suite; else make_pc; fi
    # The diskette folder, where the remover moves what it removes.
    mkdir -p "$pc/drive_a"
    cd "$program_dir"
    WINEPREFIX=$pc exec ./VELTRANE
    ;;
  remove)
    [ -d "$program_dir" ] || { echo "no demo PC in $pc: run make demo first" >&2; exit 1; }
    install_suite
    mkdir -p "$pc/drive_a"
    cd "$program_dir"
    WINEPREFIX=$pc exec ./Ripulo18
    ;;
  install)
    play_installer
    ;;
  reset)
    rm -rf "$pc"
    make_pc
    ;;
  *)
    usage
    ;;
esac
