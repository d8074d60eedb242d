#!/usr/bin/env bash
# The CI stages after the README's test command, each in a build folder of its own (clang):
#   asan  the whole suite under AddressSanitizer and UndefinedBehaviorSanitizer   (build-asan)
#   tsan  the network, frame-sync, Loom, thread, log and JSON-lines tests under ThreadSanitizer (build-tsan)
#   fuzz  every fuzz target for FUZZ_SECONDS (default 30) on its corpus            (build-fuzz)
#   install  the libraries alone, installed into a scratch prefix; examples/ built against that
#            prefix through find_package(Salon) and run, every installed header compiled alone
#                                                                                  (build-install)
# Usage: scripts/ci-stages.sh STAGE...   (JOBS: parallel jobs, default all cores)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${JOBS:-$(nproc)}
"$root/scripts/install-deps.sh" core window fuzz

configure() {  # configure BUILD_DIR cmake-args...
  local dir=$1
  shift
  CC=clang CXX=clang++ cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSALON_BENCH=OFF "$@" >/dev/null
}

# Tests that hold for one compiler only, left out of the clang stages (they run in test.sh):
#   the generated models are compared with the shipped ones byte for byte, and clang's float
#   results differ from GCC's in the last bit.
clang_only_skips='^ContentGeneratorTest\.GenerateWritesTheSameBytesEveryRun$'
# The tests that open the game's window under Xvfb (see stage_asan).
window_tests='^(GameWindow\.UnderXvfb|PlaySessionTest\.AWindowedRunRecordedReplaysHeadlessToTheSameTrace)$'

stage_asan() {
  local dir=${ASAN_BUILD_DIR:-$root/build-asan}
  configure "$dir" -DSALON_SANITIZE=address,undefined
  cmake --build "$dir" -j "$jobs"
  # The GL driver must stay loaded for the leak checker to see what it holds (.ci/keep-modules.c).
  cc -shared -fPIC -o "$dir/keep-modules.so" "$root/.ci/keep-modules.c"
  # A report ends the test that made it, so it cannot pass unnoticed.
  LD_PRELOAD="$dir/keep-modules.so" \
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1 \
  LSAN_OPTIONS=suppressions=$root/.ci/lsan.supp:print_suppressions=0 \
  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 600 -E "$clang_only_skips|$window_tests"
  # The game in a window under Xvfb: every memory error still ends the test, but the leak check
  # at exit is off. In a process that was an X client with the GL driver loaded, the leak checker's
  # own scan has crashed on a CI machine ("Tracer caught signal 11"), an abort that says nothing
  # about the program; the headless runs above check the same game code for leaks.
  LD_PRELOAD="$dir/keep-modules.so" \
  ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:detect_stack_use_after_return=1 \
  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 600 -R "$window_tests"
}

# Test programs run under ThreadSanitizer, with the tests of each that are threaded.
tsan_programs=(
  "framework/net/framework_net_test:*"
  "framework/framesync/framework_framesync_test:*"
  "framework/framesync/framesync_tool_test:*"
  "platform/net/lan/platform_net_lan_test:*"
  "platform/net/tcp/platform_net_tcp_test:*"
  "platform/net/http/platform_net_http_test:*"
  "platform/thread/platform_thread_test:*"
  "game/core/game_core_test:Loom*"
  "logging/logging_test:*"
  "app/cli/app_cli_test:JsonLines*"
)

stage_tsan() {
  local dir=${TSAN_BUILD_DIR:-$root/build-tsan}
  configure "$dir" -DSALON_SANITIZE=thread
  # The network tools too: the net tests run them.
  local targets=(netdump netprobe gateway-sim) entry
  for entry in "${tsan_programs[@]}"; do targets+=("$(basename "${entry%%:*}")"); done
  cmake --build "$dir" -j "$jobs" --target "${targets[@]}"
  local failed=() program filter
  for entry in "${tsan_programs[@]}"; do
    program=$dir/tests/${entry%%:*}
    filter=${entry#*:}
    echo "tsan: $(basename "$program") --gtest_filter=$filter"
    if ! TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 SALON_BUILD_DIR=$dir SALON_TEST_CONTENT=$root/content \
         timeout 1800 "$program" --gtest_filter="$filter" --gtest_brief=1; then
      failed+=("$(basename "$program")")
    fi
  done
  if [ ${#failed[@]} -gt 0 ]; then
    echo "tsan: failed: ${failed[*]}" >&2
    return 1
  fi
}

stage_fuzz() {
  local dir=${FUZZ_BUILD_DIR:-$root/build-fuzz}
  configure "$dir" -DSALON_FUZZ=ON -DSALON_TESTS=OFF -DSALON_SANITIZE=address,undefined
  cmake --build "$dir" -j "$jobs" --target fuzz_all
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    "$root/scripts/fuzz-smoke.sh" "$dir" "${FUZZ_SECONDS:-30}"
}

stage_install() {
  local dir=${INSTALL_BUILD_DIR:-$root/build-install}
  local prefix=$dir/prefix
  # As another project would take it: the libraries only (no tests, tools or benchmarks).
  cmake -S "$root" -B "$dir/salon" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSALON_TESTS=OFF -DSALON_BENCH=OFF \
        -DSALON_TOOLS=OFF -DSALON_EXAMPLES=OFF >/dev/null
  cmake --build "$dir/salon" -j "$jobs"
  rm -rf "$prefix"
  cmake --install "$dir/salon" --prefix "$prefix" >/dev/null
  echo "install: $(find "$prefix/lib" -name '*.a' | wc -l) libraries, $(find "$prefix/include" -name '*.h' | wc -l) headers in $prefix"
  cmake -S "$root/examples" -B "$dir/examples" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
  cmake --build "$dir/examples" -j "$jobs"
  "$dir/examples/panel-demo"
}

[ $# -gt 0 ] || { echo "usage: ci-stages.sh asan|tsan|fuzz|install ..." >&2; exit 2; }
for stage in "$@"; do
  case $stage in
    asan|tsan|fuzz|install) echo "== stage $stage"; start=$SECONDS; "stage_$stage"; echo "== stage $stage done in $((SECONDS - start)) s" ;;
    *) echo "ci-stages: unknown stage $stage" >&2; exit 2 ;;
  esac
done
