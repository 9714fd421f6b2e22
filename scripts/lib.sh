# Shared set-up of ./scripts/run and ./scripts/test: installs what a fresh Debian 12 machine
# lacks (nothing when all is present), then configures and builds incrementally.

FINNWICK_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# Packages to build the program and its tests.
FINNWICK_BUILD_PACKAGES=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins qt6-wayland
    nlohmann-json3-dev libzip-dev zlib1g-dev
    libgtest-dev libgmock-dev googletest libbenchmark-dev
    libxcb1-dev libxcb-shape0-dev libxcb-xinput-dev libxcb-xfixes0-dev libxcb-shm0-dev
    libxcb-screensaver0-dev libxcb-dpms0-dev libxcb-damage0-dev
    fonts-dejavu-core fonts-droid-fallback shared-mime-info desktop-file-utils
    qt6-svg-dev
    libwayland-dev wayland-protocols libwayland-bin
)
# Packages of the sanitizer build and the fuzz targets (Clang, its sanitizer and libFuzzer
# runtimes, llvm-symbolizer for readable reports).
FINNWICK_SANITIZE_PACKAGES=(clang libclang-rt-14-dev llvm)
# Packages of the virtual desktop that the desktop tests (and ./scripts/run without a
# display) start: X server, window manager, compositor, tray, desktop icons, input, capture.
FINNWICK_DESKTOP_PACKAGES=(
    xvfb xauth openbox xfwm4 picom xcompmgr tint2 pcmanfm dbus-x11 x11-utils x11-xserver-utils
    xdotool imagemagick wmctrl zip unzip
)
# Packages of the virtual Wayland desktop the Wayland desktop tests start
# (tests/e2e/wayland_harness.sh): headless compositor, its background, the bar that is the tray,
# a terminal as an ordinary window, capture, D-Bus, XWayland and xhost for X clients; mutter
# for the headless GNOME.
FINNWICK_WAYLAND_PACKAGES=(
    sway swaybg waybar foot grim dbus python3 xwayland x11-xserver-utils fonts-dejavu-core
    mutter
)

# Packages to make the Debian package (./scripts/package): dpkg-shlibdeps finds the libraries
# the program links, `file` tells CPack which files are programs.
FINNWICK_PACKAGE_PACKAGES=(dpkg-dev file)
# Packages to cross-build Qt and libzip for Windows (./scripts/build-qt-windows): the MinGW-w64
# compiler, Debian's Qt host tools of the version that is built, and zlib for MinGW.
FINNWICK_WINDOWS_BUILD_PACKAGES=(
    cmake ninja-build g++-mingw-w64-x86-64-posix qt6-base-dev qt6-base-dev-tools libzip-dev
    libz-mingw-w64-dev nlohmann-json3-dev xz-utils perl
)
# Packages the package test uses besides the desktop's: the checkers, and the freedesktop
# tools a desktop opens files with (xdg-utils, and mimetype as xdg-utils recommends it).
FINNWICK_PACKAGE_TEST_PACKAGES=(
    lintian appstream desktop-file-utils xdg-utils libfile-mimeinfo-perl zip
)

finnwick_missing_packages() {
    local p missing=()
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" ||
            missing+=("$p")
    done
    echo "${missing[@]:-}"
}

finnwick_ensure_packages() {
    local missing
    missing=$(finnwick_missing_packages "$@")
    [ -z "$missing" ] && return 0
    echo "Installing: $missing"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get -o DPkg::Lock::Timeout=600 update -qq
    # shellcheck disable=SC2086
    DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=600 install -y -qq \
        --no-install-recommends $missing
}

finnwick_extra_packages() {
    # Further packages named by the desktop test harness, one per line.
    local f="$FINNWICK_ROOT/tests/e2e/packages.txt"
    [ -f "$f" ] && grep -v -E '^\s*(#|$)' "$f" || true
}

# finnwick_build [TARGET...]: everything, or only the named targets.
finnwick_build() {
    cd "$FINNWICK_ROOT"
    if [ ! -f build/CMakeCache.txt ]; then
        cmake --preset default
    fi
    if [ $# -gt 0 ]; then
        cmake --build --preset default --target "$@" -- -j"$(nproc)"
    else
        cmake --build --preset default -- -j"$(nproc)"
    fi
}

# finnwick_build_sanitize [TARGET...]: the sanitizer build (preset "sanitize", build-sanitize/):
# everything it holds (program, unit to process tests, fuzz targets), or only the named targets.
finnwick_build_sanitize() {
    cd "$FINNWICK_ROOT"
    if [ ! -f build-sanitize/CMakeCache.txt ]; then
        cmake --preset sanitize
    fi
    if [ $# -gt 0 ]; then
        cmake --build --preset sanitize --target "$@" -- -j"$(nproc)"
    else
        cmake --build --preset sanitize -- -j"$(nproc)"
    fi
}
