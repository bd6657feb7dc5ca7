#!/usr/bin/env bash
# build.sh -- builds vrn32_g2 natively and as the Windows DLL, and tests it.
#
#   ./build.sh            build everything and run the example host
#   ./build.sh test       build everything and run every test (native tests,
#                         the DLL's export table, the Windows host under Wine)
#   ./build.sh sanitize   the native tests under AddressSanitizer and UBSan
#   ./build.sh deps       only install (or, not as root, name) what is missing
#
# Build directories: $VRN_BUILD_DIR (default build) and $VRN_SANITIZE_DIR
# (default build-sanitize), both inside the source tree unless set otherwise.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build_dir="${VRN_BUILD_DIR:-$here/build}"
sanitize_dir="${VRN_SANITIZE_DIR:-$here/build-sanitize}"
jobs="$(nproc 2>/dev/null || echo 4)"

native_packages=(g++ cmake make libgtest-dev)
windows_packages=(g++-mingw-w64-i686 wine wine32:i386 clang lld)

usage() {
    sed -n '4,8p' "$0" | sed 's/^# \{0,1\}//'
    exit 2
}

installed() {
    dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'
}

# Installs the missing packages as root; otherwise names them and stops.
ensure_packages() {
    local missing=() pkg
    for pkg in "$@"; do
        installed "$pkg" || missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0

    if [ "$(id -u)" -ne 0 ]; then
        echo "build.sh: missing Debian packages: ${missing[*]}" >&2
        echo "install them as root, e.g.:" >&2
        case " ${missing[*]} " in
            *":i386 "*) echo "  dpkg --add-architecture i386" >&2 ;;
        esac
        echo "  apt-get update && apt-get install -y ${missing[*]}" >&2
        exit 1
    fi

    echo "build.sh: installing ${missing[*]}"
    case " ${missing[*]} " in
        *":i386 "*)
            dpkg --print-foreign-architectures | grep -qx i386 || dpkg --add-architecture i386 ;;
    esac
    export DEBIAN_FRONTEND=noninteractive
    apt-get update
    apt-get install -y "${missing[@]}"
}

build_all() {
    ensure_packages "${native_packages[@]}" "${windows_packages[@]}"
    cmake -S "$here" -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVRN_WINDOWS=ON
    cmake --build "$build_dir" -j"$jobs"
}

case "${1:-}" in
    "")
        build_all
        echo "== example host"
        "$build_dir/examples/vrn_example_host"
        echo "built: $build_dir/libvrn32_g2.so and $build_dir/windows/vrn32_g2.dll"
        ;;
    test)
        build_all
        (cd "$build_dir" && ctest --output-on-failure -j"$jobs")
        ;;
    sanitize)
        ensure_packages "${native_packages[@]}"
        cmake -S "$here" -B "$sanitize_dir" -DCMAKE_BUILD_TYPE=Debug -DVRN_SANITIZE=ON -DVRN_WINDOWS=OFF
        cmake --build "$sanitize_dir" -j"$jobs"
        (cd "$sanitize_dir" &&
            ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 \
                ctest --output-on-failure -j"$jobs")
        ;;
    deps)
        ensure_packages "${native_packages[@]}" "${windows_packages[@]}"
        ;;
    *)
        usage
        ;;
esac
