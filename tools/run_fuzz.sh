#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build/fuzz and runs the persistence loaders' fuzzer for a
# bounded time. Usage: tools/run_fuzz.sh [seconds]   (default 30). Exits non-zero on a crash or when a
# loader changes data on a round trip. BULWARK_JOBS bounds the build's parallel jobs (default 4).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
SECONDS_TO_RUN="${1:-30}"
BUILD="$ROOT/build/fuzz"

LAUNCHER=()
command -v ccache >/dev/null && LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBULWARK_FUZZ=ON -DBULWARK_TESTS=ON \
  -DBULWARK_BENCH=OFF -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ "${LAUNCHER[@]}" >/dev/null
# The machine is shared: the same job bound as the other builds.
cmake --build "$BUILD" --target fuzz_persistence_loaders -j "${BULWARK_JOBS:-4}"

CORPUS="$BUILD/corpus/persistence_loaders"
mkdir -p "$CORPUS"
# Seeds: the shapes the loaders expect.
printf '%s' '{"Level":3,"Money":300}' >"$CORPUS/seed_common"
printf '%s' '{"LanguageIndex":1,"FontSizeIndex":0,"ResolutionIndex":2,"WindowedMode":true,"VolumeValue":0.5}' \
  >"$CORPUS/seed_settings"
printf '%s' '{"SaveState":[{"Prefab":"Player","Timer":{"Minutes":2},"Rotation":"0|0.5|0|1","Uid":{"_value":1},"Position":"1.5|2|-3"}]}' \
  >"$CORPUS/seed_state"
printf '%s' '1.2.3' >"$CORPUS/seed_version"
printf '%s' '03/05/2024 14:07:09' >"$CORPUS/seed_time"

# The target's scratch files go under the build tree; a run ends without cleaning up, the next one does.
export TMPDIR="$BUILD/fuzz_tmp"
rm -rf "$TMPDIR"
mkdir -p "$TMPDIR"

cd "$BUILD"
exec "$BUILD/tests/fuzz/fuzz_persistence_loaders" -max_total_time="$SECONDS_TO_RUN" -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 "$CORPUS"
