#!/usr/bin/env bash
# Harbix: set-up, build, run and test on a Debian machine.
#   ./harbix.sh run [ARGS]   install what is missing, build, start Harbix
#   ./harbix.sh test         install, build, run every test (CTest summary at the end)
#   ./harbix.sh sanitize     the same with AddressSanitizer and UndefinedBehaviorSanitizer
#   ./harbix.sh bench        build and run the benchmarks (Release)
#   ./harbix.sh fuzz [SECS]  build the fuzz targets with clang and run each for SECS seconds
#   ./harbix.sh demo         start the gateway simulator and Harbix pointed at it
#   ./harbix.sh build        install and build only
#   ./harbix.sh package      build the Debian package (build-package/harbix_<version>_<arch>.deb)
set -euo pipefail
cd "$(dirname "$0")"
ROOT=$PWD
BUILD=${HARBIX_BUILD:-$ROOT/build}
JOBS=${HARBIX_JOBS:-$(nproc)}

BASE_PACKAGES="build-essential cmake ninja-build pkg-config qt6-base-dev qt6-base-dev-tools qt6-svg-dev
  qtkeychain-qt6-dev libssl-dev zlib1g-dev libxkbcommon-dev fonts-dejavu-core qt6-qpa-plugins
  libqt6svg6 qt6-image-formats-plugins qt6-translations-l10n"
TEST_PACKAGES="chromium xauth nodejs dpkg-dev desktop-file-utils libxml2-utils xvfb x11-utils poppler-utils"
BENCH_PACKAGES="libbenchmark-dev"
FUZZ_PACKAGES="clang libclang-rt-14-dev"

install_packages() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

configure_and_build() {
  local dir=$1; shift
  cmake -S "$ROOT" -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$JOBS"
}

cmd=${1:-run}
shift || true
case "$cmd" in
  build)
    install_packages $BASE_PACKAGES
    configure_and_build "$BUILD"
    ;;
  run)
    install_packages $BASE_PACKAGES
    configure_and_build "$BUILD"
    exec "$BUILD/bin/harbix" "$@"
    ;;
  test)
    install_packages $BASE_PACKAGES $TEST_PACKAGES
    configure_and_build "$BUILD" -DHARBIX_WERROR=ON
    export QT_QPA_PLATFORM=offscreen HARBIX_LOOPBACK_ONLY=1
    cd "$BUILD"
    ctest --output-on-failure -j "$JOBS" --timeout 600 "$@"
    ;;
  sanitize)
    # Any undefined behaviour ends the program (no recovery), so a test fails on it.
    install_packages $BASE_PACKAGES $TEST_PACKAGES
    san="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
    configure_and_build "${HARBIX_SANITIZE_BUILD:-$ROOT/build-sanitize}" -DHARBIX_WERROR=ON \
      "-DCMAKE_CXX_FLAGS=$san" "-DCMAKE_EXE_LINKER_FLAGS=$san" "-DCMAKE_SHARED_LINKER_FLAGS=$san"
    export QT_QPA_PLATFORM=offscreen HARBIX_LOOPBACK_ONLY=1
    # Leaks of the platform libraries (fonts, D-Bus) are not ours to fix.
    export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1:detect_stack_use_after_return=0}
    export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
    cd "${HARBIX_SANITIZE_BUILD:-$ROOT/build-sanitize}"
    ctest --output-on-failure -j "$JOBS" --timeout 1200 "$@"
    ;;
  bench)
    install_packages $BASE_PACKAGES $BENCH_PACKAGES
    configure_and_build "$ROOT/build-bench" -DCMAKE_BUILD_TYPE=Release -DHARBIX_BENCH=ON
    export QT_QPA_PLATFORM=offscreen HARBIX_LOOPBACK_ONLY=1
    export HARBIX_APPDATA=$(mktemp -d) HARBIX_PROGRAM_DIR="$ROOT/build-bench/bin"
    # Only the benchmark programs: the build also leaves bench_*_autogen folders here.
    for b in "$ROOT"/build-bench/bench/bench_*; do
      [ -f "$b" ] && [ -x "$b" ] || continue
      "$b" "$@"
    done
    ;;
  fuzz)
    secs=${1:-60}
    install_packages $BASE_PACKAGES $FUZZ_PACKAGES
    configure_and_build "$ROOT/build-fuzz" -DHARBIX_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      "-DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined"
    export QT_QPA_PLATFORM=offscreen HARBIX_LOOPBACK_ONLY=1 HARBIX_APPDATA=$(mktemp -d)
    for f in "$ROOT"/build-fuzz/bin/fuzz_*; do
      name=$(basename "$f"); short=${name#fuzz_}
      work=$(mktemp -d)
      echo "== $name for ${secs}s"
      "$f" -max_total_time="$secs" -rss_limit_mb=2048 "$work" "$ROOT/fuzz/corpus/$short"
    done
    ;;
  package)
    install_packages $BASE_PACKAGES dpkg-dev
    configure_and_build "$ROOT/build-package" -DCMAKE_BUILD_TYPE=RelWithDebInfo
    (cd "$ROOT/build-package" && cpack -G DEB)
    ls "$ROOT"/build-package/harbix_*.deb
    ;;
  demo)
    install_packages $BASE_PACKAGES
    configure_and_build "$BUILD"
    export HARBIX_LOOPBACK_ONLY=1
    export HARBIX_UDP_PORT=${HARBIX_UDP_PORT:-30313}
    # Own settings folder; the gateway selected at start; a sample configuration when no
    # file is opened.
    export HARBIX_APPDATA=${HARBIX_APPDATA:-$BUILD/demo-appdata}
    export HARBIX_DEVICE=127.0.0.2:8080
    export HARBIX_DEMO_SAMPLE=1
    mkdir -p "$HARBIX_APPDATA"
    record="$HARBIX_APPDATA/gateway-sim.jsonl"
    sim_args=(--http-port 8080 --udp-port "$HARBIX_UDP_PORT" --address 127.0.0.2 --record "$record")
    # Harbix moves a gateway that answers a search to HTTP port 80; the simulator serves
    # there too when it may bind it. Where it may not, it does not answer searches, so
    # Harbix stays on 8080.
    if [ "$(id -u)" -ne 0 ] && [ "$(cat /proc/sys/net/ipv4/ip_unprivileged_port_start 2>/dev/null || echo 1024)" -gt 80 ]; then
      sim_args+=(--udp-silent)
    fi
    "$BUILD/bin/harbix-gateway-sim" "${sim_args[@]}" &
    sim=$!
    trap 'kill $sim 2>/dev/null' EXIT
    echo "Simulated gateway on 127.0.0.2:8080; what it receives: $record"
    "$BUILD/bin/harbix" "$@"
    ;;
  *)
    echo "usage: $0 {run|test|sanitize|bench|fuzz|demo|build|package}" >&2
    exit 2
    ;;
esac
