# polarune: the two commands everybody needs come first.
#   make run   installs what is missing, builds, starts the reference account server on
#              loopback and opens polarune against the demo world.
#   make test  installs what is missing, builds and runs every test.

BUILD    ?= build
JOBS     ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: run test deps build configure asan tsan bench fuzz format clean screenshots package

run: build
	scripts/run-demo $(BUILD)

test: build
	scripts/run-tests $(BUILD)

deps:
	scripts/install-deps

configure: deps
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# Sanitizer builds. ASan+UBSan builds the whole tree and runs every test. TSan builds only
# the tests labelled "threads" and what they run (target threaded-tests), at -O1, which
# compiles no slower than -O0 under TSan and runs the tests faster; sanitizers/tsan.supp
# names the uninstrumented system libraries whose own threads TSan cannot follow.
# SAN_DEBUG_INFO: line tables are all a sanitizer's report needs (function, file and line of
# every frame, inlined ones too) and compile a third faster than full debug information;
# make asan SAN_DEBUG_INFO=-g for a tree to step through in a debugger.
SAN_DEBUG_INFO ?= -g1
SAN_CMAKE = -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPOLARUNE_BENCH=OFF \
  -DCMAKE_CXX_FLAGS_DEBUG="$(SAN_DEBUG_INFO)" -DCMAKE_C_FLAGS_DEBUG="$(SAN_DEBUG_INFO)" $(CMAKE_FLAGS)

# ASan at -O1, as its authors advise: the tests, many of them whole-program runs, take about
# half as long as at -O0, for a compile that is hardly slower.
asan: deps
	cmake -S . -B build-asan $(SAN_CMAKE) -DPOLARUNE_SANITIZE=address,undefined \
	  -DCMAKE_CXX_FLAGS_DEBUG="$(SAN_DEBUG_INFO) -O1" -DCMAKE_C_FLAGS_DEBUG="$(SAN_DEBUG_INFO) -O1"
	cmake --build build-asan -j $(JOBS)
	cd build-asan && ctest --output-on-failure --timeout 600 -j $(JOBS) -LE no-asan

# die_after_fork=0: QProcess starts its children with clone(CLONE_VM|CLONE_VFORK), so the
# child runs in this process's memory until it execs, and TSan's after-fork bookkeeping done
# there lands in this process, which TSan would then kill at its next new thread. The
# program's own children (alert commands) only exec; a test that starts helpers and needs
# TSan's records intact afterwards starts them with posix_spawn (tests/bluez/support).
TSAN_RUN_OPTIONS = suppressions=$(CURDIR)/sanitizers/tsan.supp halt_on_error=1 second_deadlock_stack=1 die_after_fork=0

tsan: deps
	cmake -S . -B build-tsan $(SAN_CMAKE) -DPOLARUNE_SANITIZE=thread \
	  -DCMAKE_CXX_FLAGS_DEBUG="$(SAN_DEBUG_INFO) -O1" -DCMAKE_C_FLAGS_DEBUG="$(SAN_DEBUG_INFO) -O1"
	cmake --build build-tsan -j $(JOBS) --target threaded-tests
	cd build-tsan && TSAN_OPTIONS="$(TSAN_RUN_OPTIONS)" \
	  ctest --output-on-failure --timeout 600 -j $(JOBS) -L threads

bench: deps
	cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DPOLARUNE_TESTS=OFF
	cmake --build build-bench -j $(JOBS)
	scripts/run-benchmarks build-bench

# libFuzzer targets, built with clang; FUZZ_SECONDS per target. At -O1: the code each
# target calls runs several times faster than at -O0, so more inputs are tried per second.
FUZZ_SECONDS ?= 60
fuzz:
	scripts/install-deps fuzz
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug \
	  -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DCMAKE_C_FLAGS_DEBUG="-g -O1" \
	  -DPOLARUNE_FUZZ=ON -DPOLARUNE_TESTS=OFF -DPOLARUNE_BENCH=OFF $(CMAKE_FLAGS)
	cmake --build build-fuzz -j $(JOBS) --target fuzzers
	scripts/run-fuzzers build-fuzz $(FUZZ_SECONDS)

# The Debian packages from a release tree (build-release/*.deb), checked with lintian.
package: deps
	scripts/build-package build-release $(JOBS) $(CMAKE_FLAGS)

screenshots: build
	scripts/screenshots $(BUILD)

format:
	scripts/install-deps format
	git ls-files '*.cpp' '*.h' '*.c' | xargs clang-format -i

clean:
	rm -rf build build-asan build-tsan build-bench build-fuzz build-release
