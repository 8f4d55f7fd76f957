#!/bin/sh
# Renders the committed PNG sizes of the application icon from keydeck.svg
# (needs rsvg-convert, package librsvg2-bin). Run after changing the SVG.
set -eu
cd "$(dirname "$0")"
for size in 16 24 32 48 64 128 256; do
    rsvg-convert -w "$size" -h "$size" keydeck.svg -o "keydeck-$size.png"
done
# The Windows icon holds the same images.
python3 make-ico.py
