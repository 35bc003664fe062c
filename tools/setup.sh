#!/usr/bin/env bash
# Installs the Debian packages the build needs (idempotent), then configures and builds.
# Usage: tools/setup.sh [debug|release|deps|play [game args]|test|asan]   (default: debug)
#   play: build, then start the game (headless demo when there is no display)
#   test: build the Debug tree and run every test through CTest, then the same suite built with
#         AddressSanitizer+UndefinedBehaviorSanitizer in build/asan, then a short fuzz run
#   asan: build the sanitizer tree only
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
MODE="${1:-debug}"
shift || true

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config git
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libglm-dev nlohmann-json3-dev zlib1g-dev librecast-dev
  libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev libepoxy-dev libstb-dev
  libgl1-mesa-dri fonts-dejavu-core fonts-dejavu-extra
  libsqlite3-dev libcurl4-openssl-dev libcpp-httplib-dev libcli11-dev
  libssl-dev
  clang libclang-rt-14-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "[setup] installing: ${missing[*]}"
  SUDO=""
  [[ $(id -u) -ne 0 ]] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "[setup] all packages present"
fi
[[ "$MODE" == deps ]] && exit 0

LAUNCHER=()
if command -v ccache >/dev/null; then
  LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  # Relative paths in the cache keys, so fresh clones elsewhere reuse the same cache.
  export CCACHE_BASEDIR="$ROOT"
  # Three trees (Debug, sanitizer, fuzz) and Release: room for all of them, so a rebuild stays warm.
  export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-20G}"
fi
case "$MODE" in
  debug|test) BUILD="$ROOT/build/debug";   TYPE=Debug ;;
  release|play) BUILD="$ROOT/build/release"; TYPE=Release ;;
  asan) BUILD="$ROOT/build/asan"; TYPE=Debug ;;
  *) echo "[setup] unknown mode: $MODE" >&2; exit 2 ;;
esac
JOBS="${BULWARK_JOBS:-$(nproc)}"
EXTRA=()
# Both Release modes share one tree: each sets the options it needs, so a cached choice never carries over.
[[ "$MODE" == play ]] && EXTRA=(-DBULWARK_TESTS=OFF -DBULWARK_BENCH=OFF)
[[ "$MODE" == release ]] && EXTRA=(-DBULWARK_TESTS=ON -DBULWARK_BENCH=ON)

# The sanitizer tree: every finding ends the process (no recovery), so a memory or UB fault fails CI.
# Leak checks stay off: the GL driver keeps its allocations until exit.
SAN_FLAGS="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -O1"
configure_asan() {
  cmake -S "$ROOT" -B "$ROOT/build/asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBULWARK_BENCH=OFF "${LAUNCHER[@]}" \
    -DCMAKE_CXX_FLAGS="$SAN_FLAGS" -DCMAKE_C_FLAGS="$SAN_FLAGS" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" \
    >/dev/null
}
SAN_ENV=(ASAN_OPTIONS="halt_on_error=1:detect_leaks=0:strict_string_checks=1" UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1")

if [[ "$MODE" == asan ]]; then
  configure_asan
else
  cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE="$TYPE" "${LAUNCHER[@]}" "${EXTRA[@]}" >/dev/null
fi
echo "[setup] building $TYPE in $BUILD"
cmake --build "$BUILD" -j "$JOBS"

case "$MODE" in
  play)
    exec "$BUILD/src/main/bulwark" "$@" ;;
  test)
    export SDL_AUDIODRIVER=dummy
    # Rendering tests use SDL's offscreen driver; no X server needed.
    [[ -z "${DISPLAY:-}" ]] && export SDL_VIDEODRIVER=offscreen
    ctest --test-dir "$BUILD" --output-on-failure -j "$JOBS" --timeout 300
    configure_asan
    echo "[setup] building Debug with AddressSanitizer+UBSan in $ROOT/build/asan"
    cmake --build "$ROOT/build/asan" -j "$JOBS"
    env "${SAN_ENV[@]}" ctest --test-dir "$ROOT/build/asan" --output-on-failure -j "$JOBS" --timeout 300
    if [[ -x "$ROOT/tools/run_fuzz.sh" ]]; then
      "$ROOT/tools/run_fuzz.sh" "${BULWARK_FUZZ_SECONDS:-10}"
    fi
    ;;
esac
