#!/usr/bin/env bash
# Re-records the committed replays after a change that is meant to alter how the game plays.
# Usage: tools/rerecord_replays.sh [build dir]   (default: build/debug; build it first)
# The perfect bot plays every shipped level from an empty data folder with seed 1; commit the new file
# together with the change, saying why the game now plays differently.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${1:-$ROOT/build/debug}"
LEVELS=$(ls "$ROOT"/assets/scenes/Level_0[1-7].json | wc -l)
DATA="$(mktemp -d)"
trap 'rm -rf "$DATA"' EXIT
SDL_AUDIODRIVER=dummy "$BUILD/src/main/bulwark" --headless --assets "$ROOT/assets" --data-dir "$DATA" --seed 1 \
  --autoplay --bot perfect --levels "$LEVELS" --record "$ROOT/tests/replays/perfect_bot.replay" --report json
SDL_AUDIODRIVER=dummy "$BUILD/src/main/bulwark" --headless --assets "$ROOT/assets" \
  --replay "$ROOT/tests/replays/perfect_bot.replay" --verify
