#!/usr/bin/env bash
# One entry point for the everyday jobs. Each installs what is missing (the
# build dependencies of debian/control, and the job's own package lists),
# then configures and builds only what changed.
#   start     build and start the program
#   test      build and run every test
#   sanitize  build and run every test with AddressSanitizer and UBSan
#   bench     build and run the benchmarks
#   package   build the Debian package, check it with lintian and print its
#             path on the last line (everything under build/package)
#   fuzz [s]  build the fuzz targets with clang and run each for s seconds
#             (default 60); what they find lands in build/fuzz/findings/
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

build() { # preset
    cmake --preset "$1" >/dev/null
    cmake --build --preset "$1"
}

job="${1:-}"
case "$job" in
    start)
        scripts/setup.sh scripts/packages.txt
        build default
        exec build/default/barwiki ;;
    test)
        scripts/setup.sh scripts/packages.txt scripts/packages-test.txt
        build default
        ctest --preset default ;;
    sanitize)
        scripts/setup.sh scripts/packages.txt scripts/packages-test.txt
        build sanitize
        ctest --preset sanitize ;;
    bench)
        scripts/setup.sh scripts/packages.txt scripts/packages-bench.txt
        build bench
        # Every benchmark program in turn (not the build's own folders).
        for b in build/bench/bench/bench_*; do
            if [ -f "$b" ] && [ -x "$b" ]; then "$b"; fi
        done
        # The whole program: a long document opened with it.
        python3 bench/bench_open_document.py build/bench/barwiki build/bench/Obrazki ;;
    package)
        scripts/setup.sh scripts/packages.txt scripts/packages-package.txt
        deb="$(scripts/package-deb.sh)"
        lintian --fail-on error --info "$deb" >&2
        echo "$deb" ;;
    fuzz)
        scripts/setup.sh scripts/packages.txt scripts/packages-fuzz.txt
        seconds="${2:-60}"
        build fuzz
        mkdir -p build/fuzz/findings
        for fuzzer in build/fuzz/fuzz/fuzz_*; do
            [ -f "$fuzzer" ] && [ -x "$fuzzer" ] || continue
            name="${fuzzer##*/fuzz_}"
            # New inputs go to the working corpus under build/; the committed
            # seeds and findings in fuzz/corpus/ are read, never written.
            mkdir -p "build/fuzz/corpus/$name"
            echo "== $name: $seconds s"
            "$fuzzer" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2560 \
                -print_final_stats=1 -artifact_prefix="build/fuzz/findings/$name-" \
                "build/fuzz/corpus/$name" "fuzz/corpus/$name"
        done ;;
    *)
        echo "usage: scripts/dev.sh start|test|sanitize|bench|package|fuzz [seconds]" >&2
        exit 2 ;;
esac
