#!/usr/bin/env bash
# Installs what is missing, builds zanthe and then runs the program or the
# whole test suite:  bash tools/dev.sh run | test
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"

install_missing() {
    local wanted missing=()
    mapfile -t wanted < <(grep -v -e '^#' -e '^$' "$root/tools/packages.txt")
    for p in "${wanted[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    if ((${#missing[@]})); then
        echo "installing: ${missing[*]}"
        local sudo=""
        [ "$(id -u)" -eq 0 ] || sudo=sudo
        $sudo apt-get update -qq
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
    fi
}

configure_and_build() {  # dir, extra cmake arguments...
    local dir=$1
    shift
    cmake -S "$root" -B "$dir" -G Ninja "$@" >/dev/null
    cmake --build "$dir" -j"$(nproc)"
}

case "${1:-}" in
    run)
        install_missing
        configure_and_build "$build"
        if [ -x "$build/app/zanthe" ]; then
            exec "$build/app/zanthe"
        else
            exec "$build/driver/zanthe-search"
        fi
        ;;
    test)
        install_missing
        configure_and_build "$build"
        (cd "$build" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)")
        # The engine and the driver once more under AddressSanitizer and
        # UndefinedBehaviorSanitizer.
        configure_and_build "$root/build-sanitize" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
            -DZANTHE_SANITIZE=ON -DZANTHE_BUILD_WINDOW=OFF
        (cd "$root/build-sanitize" && ctest --output-on-failure -j"$(nproc)" -L engine)
        ;;
    *)
        echo "usage: bash tools/dev.sh run|test" >&2
        exit 2
        ;;
esac
