#!/usr/bin/env bash
# Installs what is missing, builds zanthe and then runs the program or the
# whole test suite:  bash tools/dev.sh run | test
# run installs the [run] section of tools/packages.txt, test both sections.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"

# The packages of the named sections of tools/packages.txt, one a line.
packages_of() {  # section...
    local wanted=" $* "
    awk -v wanted="$wanted" '
        /^\[.*\]$/ { section = substr($0, 2, length($0) - 2); next }
        /^#/ || /^$/ { next }
        index(wanted, " " section " ") { print }
    ' "$root/tools/packages.txt"
}

install_missing() {  # section...
    local wanted missing=()
    mapfile -t wanted < <(packages_of "$@")
    for p in "${wanted[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    if ((${#missing[@]})); then
        echo "installing: ${missing[*]}"
        local sudo=""
        [ "$(id -u)" -eq 0 ] || sudo=sudo
        $sudo apt-get update -qq
        # munge makes its key as the user munge, which fails where that user
        # cannot run a shell (a build chroot whose root only root may enter);
        # a key made beforehand, as its own mungekey makes one, is kept.
        if [[ " ${missing[*]} " == *" munge "* && ! -e /etc/munge/munge.key ]]; then
            $sudo mkdir -p /etc/munge
            head -c 128 /dev/urandom | $sudo tee /etc/munge/munge.key >/dev/null
            $sudo chmod 0400 /etc/munge/munge.key
        fi
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
    fi
}

# Runs a command, then says how long it took.
timed() {  # what, command...
    local what=$1 start=$SECONDS
    shift
    "$@"
    echo "dev.sh: $what: $((SECONDS - start)) s"
}

configure_and_build() {  # dir, extra cmake arguments...
    local dir=$1
    shift
    cmake -S "$root" -B "$dir" -G Ninja "$@" >/dev/null
    cmake --build "$dir" -j"$(nproc)"
}

# One fuzz target for 20 seconds from the seeds in fuzz/corpus; the inputs
# it finds on the way are kept in build-fuzz/corpus for the next run, and an
# input that fails lands in build-fuzz/findings.
fuzz_one() {  # dir, target
    local dir=$1 target=$2
    mkdir -p "$dir/corpus/$target"
    "$dir/fuzz/${target}_fuzzer" -max_total_time=20 -timeout=10 -print_final_stats=1 \
        -dict="$root/fuzz/$target.dict" -artifact_prefix="$dir/findings/" \
        "$dir/corpus/$target" "$root/fuzz/corpus/$target" 2>"$dir/$target.log"
}

# The fuzz targets, built with clang 14 under AddressSanitizer and
# UndefinedBehaviorSanitizer, run one per core at a time.
fuzz_briefly() {
    local dir="$root/build-fuzz" targets=(command_line shard_reader checkpoint census_shard) cores target i
    cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DZANTHE_FUZZ=ON -DZANTHE_BUILD_WINDOW=OFF -DBUILD_TESTING=OFF >/dev/null
    timed "fuzz build" cmake --build "$dir" -j"$(nproc)" --target fuzzers
    mkdir -p "$dir/findings"
    cores=$(nproc)
    local start=$SECONDS
    for ((i = 0; i < ${#targets[@]}; i += cores)); do
        local -A running=()
        for target in "${targets[@]:i:cores}"; do
            fuzz_one "$dir" "$target" &
            running[$target]=$!
        done
        for target in "${targets[@]:i:cores}"; do
            if ! wait "${running[$target]}"; then
                tail -n 40 "$dir/$target.log"
                echo "fuzz: the $target target failed; its input is in $dir/findings" >&2
                exit 1
            fi
            echo "fuzz: $target: $(grep -o 'Done [0-9]* runs in [0-9]* second(s)' "$dir/$target.log"), no finding"
        done
    done
    echo "fuzz: ${#targets[@]} passed, 0 failed"
    echo "dev.sh: fuzzing: $((SECONDS - start)) s"
}

case "${1:-}" in
    run)
        install_missing run
        configure_and_build "$build" -DBUILD_TESTING=OFF
        if [ -x "$build/app/zanthe" ]; then
            exec "$build/app/zanthe"
        else
            exec "$build/driver/zanthe-search"
        fi
        ;;
    test)
        timed "install" install_missing run test
        timed "build" configure_and_build "$build" -DBUILD_TESTING=ON
        timed "tests" env QT_QPA_PLATFORM=offscreen ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
        # The engine and the driver once more under AddressSanitizer and
        # UndefinedBehaviorSanitizer.
        timed "sanitized build" configure_and_build "$root/build-sanitize" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
            -DZANTHE_SANITIZE=ON -DZANTHE_BUILD_WINDOW=OFF -DZANTHE_BUILD_BENCH=OFF
        timed "sanitized tests" ctest --test-dir "$root/build-sanitize" --output-on-failure -j"$(nproc)" -L engine
        fuzz_briefly
        ;;
    *)
        echo "usage: bash tools/dev.sh run|test" >&2
        exit 2
        ;;
esac
