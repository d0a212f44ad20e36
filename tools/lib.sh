# Shared by the tools: installs what a bare Debian 12 machine lacks, and
# configures and builds a CMake preset incrementally.
# shellcheck shell=bash

QUORVIN_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# What the program and its tests need on Debian 12 (the text box's
# accessibility tests turn Qt's accessibility on through its private headers;
# the screen reader test runs quorvin on the accessibility bus, AT-SPI, with
# a session bus of its own and pyatspi as the client; xdotool is the hand
# that drags text between the text boxes on a virtual X screen).
QUORVIN_BUILD_PACKAGES=(
    cmake ninja-build g++ make
    qt6-base-dev qt6-base-private-dev libgl-dev fonts-dejavu-core fonts-liberation2
    libgtest-dev googletest libbenchmark-dev
    xvfb xauth xdotool weston qt6-wayland
    at-spi2-core dbus-daemon python3-pyatspi
)

# What the Windows build, its installer and its tests under Wine need: the
# cross compiler, Wine, NSIS, and a virtual screen with a window manager,
# keys and a clipboard for driving the windows; fonts-wine carries the faces
# Windows has (Tahoma, MS Sans Serif); perl (with its JSON::PP) writes the
# notices of what quorvin.exe is built from.
QUORVIN_WINDOWS_PACKAGES=(
    wine64 g++-mingw-w64-x86-64 googletest nsis
    xvfb openbox xdotool xclip x11-utils fonts-wine perl
)

# What the desktop entry and metainfo checks and the Debian package need
# (dpkg-shlibdeps, in dpkg-dev, works out the package's dependencies).
QUORVIN_PACKAGING_PACKAGES=(desktop-file-utils appstream dpkg-dev)

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# How long apt-get waits for another package manager to let go of its locks,
# such as the automatic updates that often run on a fresh machine's first boot.
QUORVIN_APT_LOCK_WAIT=300

# apt_get ARGUMENT... — apt-get as root, without questions. Where another
# apt-get or dpkg holds dpkg's locks it waits for them, and says so, instead
# of failing at once.
apt_get() {
    as_root env DEBIAN_FRONTEND=noninteractive apt-get -o "DPkg::Lock::Timeout=$QUORVIN_APT_LOCK_WAIT" "$@"
}

# lock_holder FILE — the id of the process that holds a lock on FILE, the
# fcntl lock apt and dpkg take, as /proc/locks lists it by device and inode;
# nothing when none does.
lock_holder() {
    local major minor inode
    read -r major minor inode < <(stat -L -c '%Hd %Ld %i' "$1" 2>/dev/null) || return 0
    awk -v file="$(printf '%02x:%02x:%s' "$major" "$minor" "$inode")" \
        '$2 != "->" && $6 == file { print $5; exit }' /proc/locks
}

# update_package_lists — apt-get update. apt-get waits for dpkg's locks only,
# and fails at once where another update holds the package lists, so the
# wait for those is ours; an update that lost the lock to another in the
# moment between is tried again.
update_package_lists() {
    local lists holder announced=0 deadline=$((SECONDS + QUORVIN_APT_LOCK_WAIT))
    eval "$(apt-config shell lists Dir::State::lists/d)"
    while :; do
        while holder=$(lock_holder "${lists}lock") && [ -n "$holder" ] && [ "$SECONDS" -lt "$deadline" ]; do
            if [ "$announced" -eq 0 ]; then
                echo "Waiting for process $holder ($(cat "/proc/$holder/comm" 2>/dev/null)) to let go of" \
                    "${lists}lock, up to $((QUORVIN_APT_LOCK_WAIT / 60)) minutes"
                announced=1
            fi
            sleep 1
        done
        apt_get update -q && return 0
        [ -n "$(lock_holder "${lists}lock")" ] && [ "$SECONDS" -lt "$deadline" ] || return 1
    done
}

# install_missing PACKAGE... — apt-get only what dpkg does not already have,
# so a second run costs no network, no root and no wait for a lock.
install_missing() {
    local missing=() pkg
    for pkg in "$@"; do
        if [ "$(dpkg-query -W -f='${db:Status-Status}' "$pkg" 2>/dev/null)" != installed ]; then
            missing+=("$pkg")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    update_package_lists
    apt_get install -y -q --no-install-recommends "${missing[@]}"
}

# build_preset NAME [TARGET...] — configure (cheap when nothing changed), then
# build incrementally into the preset's folder.
build_preset() {
    local preset=$1
    shift
    (cd "$QUORVIN_ROOT" && cmake --preset "$preset" >/dev/null)
    local targets=() t
    for t in "$@"; do targets+=(--target "$t"); done
    (cd "$QUORVIN_ROOT" && cmake --build --preset "$preset" --parallel "$(nproc)" "${targets[@]}")
}

# test_preset NAME [CTEST ARGUMENT...] — runs the tests of a built preset.
test_preset() {
    local preset=$1
    shift
    (cd "$QUORVIN_ROOT" && ctest --preset "$preset" --parallel "$(nproc)" "$@")
}

# build_package — builds the program and its Debian package in the default
# preset's folder and prints the package's path; all else goes to stderr.
build_package() {
    local dir
    dir=$(preset_dir default)
    build_preset default quorvin >&2
    # A package of an older version would match the same pattern.
    rm -f "$dir"/quorvin_*.deb
    (cd "$dir" && cpack) >&2
    echo "$dir"/quorvin_*.deb
}

# use_qt_for_windows — builds the static Qt for Windows once per machine (or
# finds it built) and points the mingw preset at it.
use_qt_for_windows() {
    local prefix
    # Its progress goes on to stderr as it comes; not through "tee
    # /dev/stderr", which reopens stderr by name and so truncates a log file
    # it points at.
    prefix=$("$QUORVIN_ROOT"/tools/qt-for-windows | tee >(cat >&2) | tail -n 1)
    [ -f "$prefix/.complete" ] || fail "tools/qt-for-windows gave no Qt for Windows"
    export QUORVIN_QT_WINDOWS=$prefix
}

# build_windows_installer — builds quorvin.exe and its installer in the mingw
# preset's folder and prints the installer's path; all else goes to stderr.
# Needs use_qt_for_windows first.
build_windows_installer() {
    local dir
    dir=$(preset_dir mingw)
    build_preset mingw quorvin >&2
    # An installer of an older version would match the same pattern.
    rm -f "$dir"/Quorvin-*-win64.exe
    (cd "$dir" && cpack) >&2
    echo "$dir"/Quorvin-*-win64.exe
}

# wall_ms COMMAND [ARGUMENT...] — runs the command, its output dropped, and
# prints how long it took in milliseconds.
wall_ms() {
    local start=$EPOCHREALTIME
    "$@" >/dev/null 2>&1
    awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.2f\n", (b - a) * 1000 }'
}

# median — the median of the numbers on standard input, one a line.
median() {
    sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# preset_dir NAME — the build folder of a configure preset, as
# CMakePresets.json gives it.
preset_dir() {
    local dir
    dir=$(awk -v name="\"$1\"" '
        $1 == "\"name\":" { sub(/,$/, "", $2); current = $2 }
        $1 == "\"binaryDir\":" && current == name { gsub(/[",]/, "", $2); print $2; exit }
    ' "$QUORVIN_ROOT/CMakePresets.json")
    [ -n "$dir" ] || fail "no configure preset $1 in CMakePresets.json"
    echo "${dir/\$\{sourceDir\}/$QUORVIN_ROOT}"
}

fail() {
    echo "$*" >&2
    exit 1
}

step() {
    printf '\n== %s\n' "$*"
}
