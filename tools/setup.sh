#!/usr/bin/env bash
# Installs what the build and the tests need, configures the build tree.
# Idempotent: prints nothing and changes nothing when everything is present.
# With --benchmarks it also installs what the benchmarks compare against (FluidSynth and a
# General MIDI sound font), which the build and the tests do not need.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${ZELVANE_BUILD_DIR:-$here/build}"

debian_packages=(
    build-essential cmake ninja-build pkg-config ccache
    juce-modules-source libflac-dev libvorbis-dev libogg-dev libcurl4-openssl-dev libxml2-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xauth openbox x11-utils xdotool wmctrl imagemagick
    libjack-jackd2-dev jackd2
    python3 python3-numpy
    librsvg2-bin fonts-open-sans
    clang libclang-rt-14-dev llvm
)

if [ "${1:-}" = "--benchmarks" ]; then
    debian_packages+=(fluidsynth fluid-soundfont-gm)
fi

missing=()
for p in "${debian_packages[@]}"; do
    if ! dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
        missing+=("$p")
    fi
done

# Node.js may come from elsewhere than Debian (its own npm included): only the command matters.
if ! command -v npm >/dev/null 2>&1; then
    missing+=(nodejs npm)
fi

if ((${#missing[@]})); then
    echo "Installing Debian packages: ${missing[*]}"
    sudo_cmd=()
    if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# npm packages (typefaces) go into the build tree, never into the source tree.
npm_dir="$build_dir/npm"
mkdir -p "$npm_dir"
if ! cmp -s "$here/tools/npm/package.json" "$npm_dir/package.json" || [ ! -d "$npm_dir/node_modules" ]; then
    cp "$here/tools/npm/package.json" "$npm_dir/package.json"
    echo "Installing npm packages into $npm_dir"
    (cd "$npm_dir" && npm install --no-audit --no-fund --loglevel=error >/dev/null)
fi

if [ ! -f "$build_dir/build.ninja" ]; then
    launcher=()
    if command -v ccache >/dev/null 2>&1; then
        launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER="$here/tools/ccache-launch" -DCMAKE_C_COMPILER_LAUNCHER="$here/tools/ccache-launch")
    fi
    cmake -S "$here" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" >/dev/null
fi
