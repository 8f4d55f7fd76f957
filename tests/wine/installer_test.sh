#!/usr/bin/env bash
# The installer under Wine, silent, into a fresh prefix: program and
# Start-menu entry in place, the login option gives the Run value, the
# installed program starts and writes its factory stores beside itself, and
# the uninstaller takes away what was installed and the Run value but leaves
# the user's four stores.
# installer_test.sh INSTALLER DEPLOY_DIR
source "$(dirname "$0")/wine_session.sh"
installer=$1 deploy=$2
wine_session_start installer
stores=(ledeffect.xml sidemodel.xml record.xml macro.xml)
run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'

wine64 "$installer" /S /AUTOSTART || fail "the installer exited $?"
wineserver -w
# The per-user programs folder of this prefix's user.
local_app=$(wine64 cmd /c echo %LOCALAPPDATA% 2>/dev/null | tr -d '\r')
target_win="$local_app\\Programs\\KeyDeck"
target=$(wine64 winepath -u "$target_win" 2>/dev/null | tr -d '\r')
echo "installed into $target_win ($target)"
[ -f "$target/keydeck.exe" ] || fail "no keydeck.exe in $target"
[ -f "$target/uninstall.exe" ] || fail "no uninstaller"
# Everything of the deploy folder, file for file.
(cd "$deploy" && find . -type f | sort) >"$WORK/deployed.txt"
while read -r f; do
    cmp -s "$deploy/$f" "$target/$f" || fail "installed $f differs or is missing"
done <"$WORK/deployed.txt"
app_data=$(wine64 cmd /c echo %APPDATA% 2>/dev/null | tr -d '\r')
start_menu=$(wine64 winepath -u "$app_data\\Microsoft\\Windows\\Start Menu\\Programs" 2>/dev/null |
    tr -d '\r')
[ -f "$start_menu/KeyDeck.lnk" ] || fail "no Start-menu entry in $start_menu"
run_value=$(wine64 reg query "$run_key" /v KeyDeck 2>/dev/null | tr -d '\r' |
    sed -n 's/^ *KeyDeck *REG_SZ *//p')
expected="\"$target_win\\keydeck.exe\" -hid"
[ "$run_value" = "$expected" ] || fail "Run value \"$run_value\", expected \"$expected\""
echo "Run value: $run_value"

# The installed program, hidden as at login, writes its factory lighting
# store beside itself at start (the other three are written at the first
# change the user makes; they stand in for that here).
wine64 "$target/keydeck.exe" -hid >"$WORK/program.txt" 2>&1 &
program=$!
wait_until 60 grep -q '<effect' "$target/ledeffect.xml" 2>/dev/null ||
    fail "the installed program wrote no ledeffect.xml"
echo "factory ledeffect.xml written beside the program"
kill "$program" 2>/dev/null || true
wineserver -k
wait "$program" 2>/dev/null || true
data=$(cd "$(dirname "$0")/../data/stores" && pwd)
cp "$data/sidemodel_reset.xml" "$target/sidemodel.xml"
cp "$data/record_mixed.xml" "$target/record.xml"
cp "$data/macro_mixed.xml" "$target/macro.xml"

wine64 "$target/uninstall.exe" /S || fail "the uninstaller exited $?"
# The uninstaller copies itself away and runs from there; wait for it.
wineserver -w
wait_until 60 test ! -f "$target/keydeck.exe" || fail "keydeck.exe is still there"
while read -r f; do
    [ ! -e "$target/$f" ] || fail "the uninstaller left $f"
done <"$WORK/deployed.txt"
[ ! -e "$target/uninstall.exe" ] || fail "the uninstaller left itself"
[ ! -e "$start_menu/KeyDeck.lnk" ] || fail "the Start-menu entry is still there"
if wine64 reg query "$run_key" /v KeyDeck >/dev/null 2>&1; then fail "the Run value is still there"; fi
for s in "${stores[@]}"; do
    [ -s "$target/$s" ] || fail "the uninstaller removed the user's $s"
done
left=$(cd "$target" && ls -A | sort | tr '\n' ' ')
[ "$left" = "ledeffect.xml macro.xml record.xml sidemodel.xml " ] || fail "left behind: $left"
echo "uninstalled; left: $left"
echo "PASS"
