#!/usr/bin/env bash
# keydeck.exe under Wine with no keyboard: it starts hidden with "-hid", says
# "No keyboard connected", and a second start brings that window forward and
# exits 0 without a window of its own.
# program_test.sh DEPLOY_DIR
source "$(dirname "$0")/wine_session.sh"
deploy=$1
wine_session_start program
cp -a "$deploy" "$WORK/KeyDeck"
map=$WORK/widgets.txt
KEYDECK_WIDGET_MAP=$(winpath "$map") wine64 "$WORK/KeyDeck/keydeck.exe" -hid \
    >"$WORK/first.txt" 2>&1 &
first=$!
session_pids+=($first)
# Hidden: running (its stores written) but not mapped.
wait_until 60 test -f "$WORK/KeyDeck/ledeffect.xml" || fail "the first start wrote no stores"
sleep 2
[ -z "$(visible_window KeyDeck)" ] || fail "-hid showed the window"

rc=0
timeout 120 wine64 "$WORK/KeyDeck/keydeck.exe" >"$WORK/second.txt" 2>&1 || rc=$?
[ "$rc" -eq 0 ] || fail "the second start exited $rc"
echo "second start exited 0"
wait_until 30 'test -n "$(visible_window KeyDeck)"' || fail "the first window did not come forward"
[ "$(xdotool search --onlyvisible --name '^KeyDeck$' | wc -l)" -eq 1 ] ||
    fail "more than one KeyDeck window"
kill -0 "$first" || fail "the first instance ended"
wait_until 30 'test "$(widget_field "$map" version 6)" = "No keyboard connected"' ||
    fail "the version label says \"$(widget_field "$map" version 6)\""
echo "first window shown: $(widget_field "$map" version 6)"
echo "PASS"
