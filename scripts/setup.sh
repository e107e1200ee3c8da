# What the scripts share: the Debian packages each purpose needs, installing
# what is missing, and configuring and building. Sourced, not run.

set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

playpackages="cmake g++ make pkg-config libsdl2-dev libx11-dev libxi-dev libwayland-dev hershey-fonts-data"
# What the tests and benchmarks need besides, by purpose: building them and
# the Python that drives them; an X server, xdotool and a desktop with a
# window manager; Wayland compositors, one with a seat and XWayland and one
# without, screenshots of them and the libraries of an input client; sound
# servers of their own; the checks of the desktop files and the Debian
# package; the fuzzer and valgrind; the browser build and Chromium (a
# NodeSource nodejs brings its own npm); the house style's checks.
testlibpackages="libgtest-dev libgmock-dev libbenchmark-dev libpng-dev libxtst-dev python3 python3-pytest"
testxpackages="xvfb xauth xdotool x11-apps x11-utils openbox"
testwaylandpackages="sway xwayland x11-xserver-utils weston grim libwayland-bin libxkbcommon-dev libdecor-0-plugin-1-cairo"
testsoundpackages="pulseaudio pulseaudio-utils pipewire pipewire-pulse wireplumber dbus-daemon"
testpackagingpackages="desktop-file-utils appstream lintian man-db dpkg-dev file"
testfuzzpackages="clang-14 libclang-rt-14-dev llvm-14 valgrind"
testwebpackages="emscripten node-acorn chromium nodejs$(command -v npm >/dev/null || echo " npm")"
teststylepackages="clang-format-14 python3-editorconfig"
testpackages="$testlibpackages $testxpackages $testwaylandpackages $testsoundpackages $testpackagingpackages
    $testfuzzpackages $testwebpackages $teststylepackages"

# The Debian packages named in "$@" that are not installed, one a line.
missingpackages() {
    if ! command -v dpkg-query >/dev/null || ! command -v apt-get >/dev/null; then
        echo "This is not a Debian or Ubuntu system. Install the equivalents of:" >&2
        echo "  $*" >&2
        echo "then build with: cmake -S . -B build && cmake --build build" >&2
        exit 1
    fi
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || echo "$p"
    done
}

# Installs the Debian packages named in "$@" that are not installed yet.
needpackages() {
    local missing
    missing=($(missingpackages "$@"))
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# Fails, naming them, when any of the Debian packages named in "$@" is not
# installed: for a test, which installs nothing.
havepackages() {
    local missing
    missing=($(missingpackages "$@"))
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Not installed: ${missing[*]}; scripts/test installs them" >&2
    exit 1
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
