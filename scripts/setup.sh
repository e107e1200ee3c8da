# Shared by scripts/play and scripts/test: install what is missing, then
# configure and build. Sourced, not run.

set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

playpackages="cmake g++ make pkg-config libsdl2-dev libpng-dev hershey-fonts-data"
testpackages="libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth xdotool x11-apps x11-utils openbox python3 pulseaudio pulseaudio-utils pipewire pipewire-pulse wireplumber dbus-daemon desktop-file-utils appstream lintian man-db dpkg-dev file clang-14 libclang-rt-14-dev llvm-14 valgrind emscripten node-acorn chromium nodejs$(command -v npm >/dev/null || echo " npm")"  # a NodeSource nodejs brings its own npm

# Installs the Debian packages named in "$@" that are not installed yet.
needpackages() {
    if ! command -v dpkg-query >/dev/null || ! command -v apt-get >/dev/null; then
        echo "This is not a Debian or Ubuntu system. Install the equivalents of:" >&2
        echo "  $*" >&2
        echo "then build with: cmake -S . -B build && cmake --build build" >&2
        exit 1
    fi
    local missing=()
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# Configures and builds into the folder "$1", relative to the project's
# folder, with the CMake options that follow.
buildtree() {
    local dir=$1
    [[ $dir = /* ]] || dir=$root/$dir
    shift
    cmake -S "$root" -B "$dir" "$@" >/dev/null
    cmake --build "$dir" --parallel "$(nproc)"
}
