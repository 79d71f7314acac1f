#!/usr/bin/env bash
# The demo: a small PC in BUILD/demo-pc with the suite installed in C:\VELTRANE,
# and an installer to play on it while VELTRANE waits.
#
#   tools/demo.sh run BUILD      makes the PC when it is missing (the programs are
#                                installed afresh each time, the settings and the
#                                savings stay) and starts VELTRANE in this terminal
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
  dos_lines "$program_dir/UNINSTAL.INI" \
    "; UNINSTAL.INI of the demo PC" \
    "[Lingua]" "english" \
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
  echo "DemoApp 1.0" >"$windows/DEMOAPP.HLP"
  echo "setup log" >"$windows/SETUP.LOG"
  echo "MZ" >"$windows/SYSTEM/DEMOAPP.DLL"
  echo "MZ" >"$windows/SYSTEM/DEMOCTL.VBX"

  # A hidden file, which the lists leave out: hidden by its DOS attribute when
  # the file system keeps extended attributes, else by a dot name.
  local hidden=$windows/SYSTEM/DEMOAPP.LIC
  echo "licence" >"$hidden"
  if ! { command -v setfattr >/dev/null && setfattr -n user.DOSATTRIB -v 0x22 "$hidden" 2>/dev/null; }; then
    mv "$hidden" "$windows/SYSTEM/.DEMOAPP.LIC"
    hidden=$windows/SYSTEM/.DEMOAPP.LIC
  fi

  dos_lines "$windows/WIN.INI" \
    "[windows]" "load=" "run=" "Beep=yes" "" \
    "[Desktop]" "Wallpaper=(None)" "TileWallpaper=0" "Pattern=(None)" "" \
    "[intl]" "sLanguage=enu" "iCountry=1" "" \
    "[DemoApp]" 'Path=C:\DEMOAPP'
  echo "installed DemoApp on the demo PC:"
  echo "  added C:\\WINDOWS\\DEMOAPP.HLP, C:\\WINDOWS\\SETUP.LOG"
  echo "  added C:\\WINDOWS\\SYSTEM\\DEMOAPP.DLL, C:\\WINDOWS\\SYSTEM\\DEMOCTL.VBX"
  echo "  added the hidden $(basename "$hidden") in C:\\WINDOWS\\SYSTEM"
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
