# What the scripts share: the Debian packages each purpose needs, installing
# what is missing, and configuring and building. Sourced, not run.

set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

playpackages="cmake g++ make pkg-config libsdl2-dev libx11-dev libxi-dev libwayland-dev hershey-fonts-data"
# The Windows build: the cross compiler, what fetches and unpacks Debian's
# own SDL2 source to build it for Windows, the zip and the installer's maker.
windowspackages="cmake make g++-mingw-w64-x86-64-posix hershey-fonts-data dpkg-dev zip nsis"
# What the tests and benchmarks need besides, by purpose: building them, the
# Python that drives them and gdb to tell where a program that did not end was
# held; an X server, xdotool and a desktop with a window manager; Wayland
# compositors, one with a seat and XWayland and one without, screenshots of
# them and the libraries of an input client; sound servers of their own; the
# checks of the desktop files and the Debian package; the fuzzer and valgrind;
# the browser build and Chromium (a NodeSource nodejs brings its own npm); the
# Windows build and Wine to run it; the house style's checks.
testlibpackages="libgtest-dev libgmock-dev libbenchmark-dev libpng-dev libxtst-dev python3 python3-pytest gdb"
testxpackages="xvfb xauth xdotool x11-apps x11-utils openbox"
testwaylandpackages="sway xwayland x11-xserver-utils weston grim libwayland-bin libxkbcommon-dev libdecor-0-plugin-1-cairo"
testsoundpackages="pulseaudio pulseaudio-utils pipewire pipewire-pulse wireplumber dbus-daemon"
testpackagingpackages="desktop-file-utils appstream lintian man-db dpkg-dev file"
testfuzzpackages="clang-14 libclang-rt-14-dev llvm-14 valgrind"
testwebpackages="emscripten node-acorn chromium nodejs$(command -v npm >/dev/null || echo " npm")"
testwindowspackages="$windowspackages wine64"
teststylepackages="clang-format-14 python3-editorconfig"
testpackages="$testlibpackages $testxpackages $testwaylandpackages $testsoundpackages $testpackagingpackages $testfuzzpackages
    $testwebpackages $testwindowspackages $teststylepackages"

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

# Whether apt-get source finds the source package "$1".
hassource() {
    apt-get source --print-uris -qq "$1" >/dev/null 2>&1
}

# Makes Debian's source package "$1" reachable to apt-get source: where it is
# not, the entry of the sources that serves this machine's own release is
# copied into /etc/apt/sources.list.d as a deb-src entry, in its own format
# and with its own keys.
needsource() {
    hassource "$1" && return 0
    local codename entry file line ext
    codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
    entry=$(apt-get indextargets --format '$(SOURCESENTRY)' 'Created-By: Packages' "Codename: $codename" | head -n 1)
    file=${entry%:*}
    line=${entry##*:}
    ext=${file##*.}
    echo "Adding the source packages of $codename, from $file"
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    if [ "$ext" = sources ]; then
        awk -v n="$line" 'NR >= n && /^[[:space:]]*$/ { exit } NR >= n { sub(/^Types:.*/, "Types: deb-src"); print }' "$file"
    else
        sed -n "${line}s/^deb\([[:space:]]\)/deb-src\1/p" "$file"
    fi | "${sudo[@]}" tee "/etc/apt/sources.list.d/tolvenix-sources.$ext" >/dev/null
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
}

# Fails when apt-get source does not find the source package "$1": for a
# test, which changes nothing on the system.
havesource() {
    hassource "$1" && return 0
    echo "No source package $1 for apt-get source; scripts/test adds it" >&2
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
