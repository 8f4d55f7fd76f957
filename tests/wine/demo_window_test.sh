#!/usr/bin/env bash
# keydeck-demo.exe under Wine: the window maps, the simulated keyboard hears
# the version query and then the start-up lighting, and a turn of the mouse
# wheel over the effect box (where the layout placed it) sends a new effect.
# demo_window_test.sh DEPLOY_DIR
source "$(dirname "$0")/wine_session.sh"
deploy=$1
wine_session_start demo_window
cp -a "$deploy" "$WORK/KeyDeck"
map=$WORK/widgets.txt
KEYDECK_WIDGET_MAP=$(winpath "$map") wine64 "$WORK/KeyDeck/keydeck-demo.exe" \
    >"$WORK/reports.txt" 2>"$WORK/stderr.txt" &
session_pids+=($!)

wait_until 30 'test -n "$(visible_window KeyDeck)"' || fail "no window titled KeyDeck within 30 s"
echo "window mapped"
# 07 F1: the version query; 07 FF FF: the main lighting report.
wait_until 30 grep -q '^feature 07 F1' "$WORK/reports.txt" || fail "no version query"
query_line=$(grep -n '^feature 07 F1' "$WORK/reports.txt" | head -n1 | cut -d: -f1)
wait_until 30 grep -q '^feature 07 FF FF' "$WORK/reports.txt" || fail "no start-up lighting report"
first=$(grep '^feature 07 FF FF' "$WORK/reports.txt" | head -n1)
lighting_line=$(grep -n '^feature 07 FF FF' "$WORK/reports.txt" | head -n1 | cut -d: -f1)
[ "$lighting_line" -gt "$query_line" ] || fail "the lighting report came before the version query"
echo "start-up: $first"

wait_until 30 'test -n "$(widget_field "$map" cbx_color_effect 2)"' || fail "no place for cbx_color_effect"
# The window as Windows draws it, for the README (docs/screenshots/windows_main_en.png).
sleep 1
xwd -silent -id "$(visible_window KeyDeck)" | convert xwd:- "$WORK/windows_main_en.png" ||
    echo "no screenshot (xwd or convert failed)"
x=$(($(widget_field "$map" cbx_color_effect 2) + $(widget_field "$map" cbx_color_effect 4) / 2))
y=$(($(widget_field "$map" cbx_color_effect 3) + $(widget_field "$map" cbx_color_effect 5) / 2))
before=$(widget_field "$map" cbx_color_effect 6)
# Byte 3 is the effect. The start-up may send its report more than once: the
# wheel's report is the first one after it with another effect.
lighting() { grep '^feature 07 FF FF' "$WORK/reports.txt"; }
effect=$(lighting | tail -n1 | awk '{print $5}')
sent_before=$(lighting | wc -l)
xdotool mousemove "$x" "$y"
sleep 0.5
xdotool click 5  # wheel down: the next effect
new_effect() { lighting | tail -n +$((sent_before + 1)) | awk '{print $5}' | grep -v "^$effect\$" | head -n1; }
wait_until 30 'test -n "$(new_effect)"' ||
    fail "no lighting report with a new effect after the wheel turn at $x,$y (effect $effect)"
wait_until 30 'test "$(widget_field "$map" cbx_color_effect 6)" != "$before"' ||
    fail "the box still shows $before"
echo "after the wheel: effect $effect -> $(new_effect) ($before -> $(widget_field "$map" cbx_color_effect 6))"
echo "PASS"
