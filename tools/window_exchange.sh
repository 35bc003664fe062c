#!/bin/bash
# Plays the first exchange of Level_01 by mouse in a real X window (Xvfb) and writes a strip of four
# moments: wind-up, parry, stagger, counter. The presses are timed by wall clock, as a hand would be:
# on a slow software rasteriser, nudge PRESS_AT (seconds after START) until the parry is perfect.
# Usage: tools/window_exchange.sh [OUT.png] [PRESS_AT=3.3] [HOLD=1.2]
# Needs: xvfb xdotool imagemagick (apt), a Release build (tools/setup.sh release).
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
OUT="${1:-$ROOT/docs/screenshots/exchange_by_hand.png}"
PRESS_AT="${2:-3.3}"
HOLD="${3:-1.2}"
GAME="$ROOT/build/release/src/main/bulwark"
[[ -x "$GAME" ]] || { echo "[window_exchange] build Release first: tools/setup.sh release" >&2; exit 1; }
WORK="$(mktemp -d)"
Xvfb :77 -screen 0 1080x1920x24 >/dev/null 2>&1 & XPID=$!
trap 'kill $GPID $XPID 2>/dev/null || true; rm -rf "$WORK"' EXIT
export DISPLAY=:77 SDL_AUDIODRIVER=dummy
sleep 1
"$GAME" --data-dir "$WORK/data" --scene Level_01 >"$WORK/game.log" 2>&1 & GPID=$!
sleep 4
W=$(xdotool search --name Bulwark | head -1)
read -r WX WY < <(xdotool getwindowgeometry "$W" | awk '/Position/ {split($2, p, ","); print p[1], p[2]}')
n=0
shot() { n=$((n + 1)); xwd -root -silent >"$WORK/$(printf %03d $n).xwd"; echo "$1" >"$WORK/$(printf %03d $n).t"; }
since() { echo "$(date +%s.%N) - $1" | bc; }
xdotool mousemove --window "$W" 270 795 click 1 # START
T0=$(date +%s.%N)
while (($(echo "$(since "$T0") < $PRESS_AT" | bc))); do shot walk; done
xdotool mousedown 1
T1=$(date +%s.%N)
while (($(echo "$(since "$T1") < $HOLD" | bc))); do shot hold; done
xdotool mouseup 1
sleep 0.08
xdotool mousedown 1 # the counter
for _ in $(seq 1 12); do shot counter; done
xdotool mouseup 1
for f in "$WORK"/*.xwd; do convert "xwd:$f" -crop "540x960+$WX+$WY" "${f%.xwd}.png"; done
# The moments, by position in the run: the wind-up mark shows before the press, the parry and the
# stagger in the hold's last shots, the counter a few shots after the second press.
pick() { ls "$WORK"/*.png | sort | sed -n "$1p"; }
press=$(grep -l walk "$WORK"/*.t | wc -l)
release=$((press + $(grep -l hold "$WORK"/*.t | wc -l)))
mkdir -p "$(dirname "$OUT")"
montage "$(pick $((press - 7)))" "$(pick $((release - 7)))" "$(pick $((release - 5)))" "$(pick $((release + 6)))" \
  -tile 4x -geometry 270x480+2+2 "$OUT"
echo "[window_exchange] wrote $OUT; the game's log: $(grep -c . "$WORK/game.log") lines, errors: $(grep -ci error "$WORK/game.log" || true)"
