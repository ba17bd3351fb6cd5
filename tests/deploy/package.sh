#!/usr/bin/env bash
# The desktop package (scripts/package), made from the tested build with its
# own connection settings so that nothing is compiled again: what it
# installs, what it depends on, and that the installed launcher starts the
# program in the user's data folder.
. "$(dirname "$0")/lib.sh"

build=${CK_BUILD_DIR:?the build folder}
cached() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt" | head -n 1; }
password=$(cached CK_DB_PASSWORD)
# Every build tool that scripts/package runs is logged with its arguments.
shim=$work/shim
mkdir -p "$shim"
for tool in cmake cpack ninja; do
  real=$(command -v "$tool")
  printf '#!/bin/sh\nprintf "%%s\\n" "%s $*" >>"%s"\nexec "%s" "$@"\n' "$tool" "$work/commands.log" "$real" >"$shim/$tool"
  chmod +x "$shim/$tool"
done
out=$(CK_BUILD_DIR=$build CK_DB_PASSWORD=$password PATH="$shim:$PATH" "$root/scripts/package" \
  --host "$(cached CK_DB_HOST)" --port "$(cached CK_DB_PORT)" --output "$work/out" 2>&1) || fail "scripts/package: $out"
debs=("$work"/out/ckstock_*_amd64.deb)
deb=${debs[0]}
[ -f "$deb" ] || fail "no package in $work/out: $out"

check_eq "$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sort)" "./usr/bin/ckstock
./usr/lib/ckstock/ckstock
./usr/share/applications/ckstock.desktop
./usr/share/icons/hicolor/128x128/apps/ckstock.png
./usr/share/icons/hicolor/256x256/apps/ckstock.png
./usr/share/icons/hicolor/48x48/apps/ckstock.png
./usr/share/icons/hicolor/64x64/apps/ckstock.png" "files of the package"
check_eq "$(dpkg-deb -f "$deb" Package Architecture)" $'Package: ckstock\nArchitecture: amd64' "control fields"
check_contains "$(dpkg-deb -I "$deb")" "connects to $(cached CK_DB_HOST):$(cached CK_DB_PORT)" "description"
pass "the package holds the program, its launcher, menu entry and icons"

# The client's password is in the program, as it must be, but on no command
# line, in nothing scripts/package prints and in no file that other users of
# the machine may read.
check_contains "$(cat "$work/commands.log")" "cmake -S" "the commands run"
check_lacks "$(cat "$work/commands.log")" "$password" "the command lines of the build"
check_lacks "$out" "$password" "what scripts/package prints"
check_eq "$(stat -c %a "$build")" 700 "the build folder's mode"
check_eq "$(find "$build" "$deb" -perm /o=r -type f -exec grep -lF -- "$password" {} + || true)" "" \
  "files holding the password that others may read"
out=$(CK_BUILD_DIR=$build "$root/scripts/package" --host localhost --password "$password" 2>&1) &&
  fail "scripts/package took the password on its command line"
check_lacks "$out" "$password" "the refusal of --password"
pass "the password reaches neither a command line nor a file that others may read"

# Every library the program links, and what it loads at run time, by package.
depends=" $(dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed 's/(.*//; s/ //g' | paste -sd ' ') "
x=$work/x
dpkg -x "$deb" "$x"
program=$x/usr/lib/ckstock/ckstock
# The package of a library file, by its path as loaded or, on merged /usr,
# the same path with or without /usr.
owner_of() {
  local path p
  path=$(ldd "$program" | awk -v l="$1" '$1 == l { print $3 }')
  for p in "$path" "$(readlink -f "$path")" "/usr$path" "${path#/usr}"; do
    dpkg -S "$p" 2>/dev/null | head -n 1 | cut -d: -f1 && return 0
  done
  return 1
}
for lib in $(objdump -p "$program" | awk '$1 == "NEEDED" { print $2 }'); do
  owner=$(owner_of "$lib") || fail "no package holds $lib"
  check_contains "$depends" " $owner " "dependency for $lib"
done
for p in libqt6sql6-mysql qt6-qpa-plugins qt6-translations-l10n fonts-noto-cjk; do
  check_contains "$depends" " $p " "dependency loaded at run time"
done
check_lacks "$(ldd "$program")" "not found" "libraries of the installed program"
pass "every library the program needs is a dependency by package name"

desktop=$x/usr/share/applications/ckstock.desktop
desktop-file-validate "$desktop" || fail "the menu entry is not valid"
check_contains "$(cat "$desktop")" $'\nName[zh_CN]=岑柚库管\n' "the menu entry's Chinese name"
check_contains "$(cat "$desktop")" $'\nExec=ckstock\n' "the menu entry starts the launcher"
check_contains "$(cat "$desktop")" $'\nIcon=ckstock\n' "the menu entry's icon"
for size in 48 64 128 256; do
  check_contains "$(file "$x/usr/share/icons/hicolor/${size}x${size}/apps/ckstock.png")" "PNG image data, $size x $size" \
    "icon of size $size"
done
pass "the menu entry is valid and names the icons installed"

# The launcher, started as from the menu, runs the installed program in the
# user's data folder; it waits there at its first window until stopped.
home=$work/home
mkdir -p "$home"
env -u XDG_DATA_HOME HOME="$home" QT_QPA_PLATFORM=offscreen "$x/usr/bin/ckstock" >"$work/program.log" 2>&1 &
pid=$!
cleanups+=("kill $pid")
for _ in $(seq 1 100); do
  [ "$(readlink "/proc/$pid/exe")" = "$program" ] && break
  kill -0 "$pid" 2>/dev/null || fail "the program ended at start: $(cat "$work/program.log")"
  sleep 0.1
done
check_eq "$(readlink "/proc/$pid/exe")" "$program" "the program the launcher runs"
check_eq "$(readlink "/proc/$pid/cwd")" "$home/.local/share/ck-stock" "the program's working folder"
pass "the launcher runs the installed program in the user's data folder"

# A site's settings reach the program's text unchanged, whatever the
# password's characters; a host that is no host name is refused.
cfg=$work/cfg
cmake -S "$root" -B "$cfg" -G Ninja -DCK_DB_HOST=db.office.lan -DCK_DB_PORT=3307 \
  -DCK_DB_PASSWORD='Pa"ss\word1!' >"$work/cfg.log" 2>&1 || fail "configuring a site: $(cat "$work/cfg.log")"
printf '%s\n' '#include "dbconfig.h"' '#include <cstdio>' \
  'int main() { std::printf("%s %d %s", ck::config::kDbHost, ck::config::kDbPort, ck::config::kDbPassword); }' \
  >"$work/settings.cpp"
g++ -std=c++20 -Werror -I "$cfg/generated" "$work/settings.cpp" -o "$work/settings" || fail "the settings do not compile"
check_eq "$("$work/settings")" 'db.office.lan 3307 Pa"ss\word1!' "settings compiled in"
cmake -S "$root" -B "$cfg" -DCK_DB_HOST='db";x' >/dev/null 2>&1 && fail "a host with a quote was taken"
pass "the site's settings are compiled in unchanged"
