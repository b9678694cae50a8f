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

# Address and undefined-behaviour sanitizers over the whole tree.
asan: deps
	cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPOLARUNE_SANITIZE=address,undefined -DPOLARUNE_BENCH=OFF
	cmake --build build-asan -j $(JOBS)
	cd build-asan && ctest --output-on-failure -j $(JOBS) -LE no-asan

# Thread sanitizer for the threaded parts: engine, platform layers and the bridge.
tsan: deps
	cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPOLARUNE_SANITIZE=thread -DPOLARUNE_BENCH=OFF
	cmake --build build-tsan -j $(JOBS)
	cd build-tsan && TSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure -j $(JOBS) -L threads

bench: deps
	cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DPOLARUNE_TESTS=OFF
	cmake --build build-bench -j $(JOBS)
	scripts/run-benchmarks build-bench

# libFuzzer targets, built with clang; FUZZ_SECONDS per target.
FUZZ_SECONDS ?= 60
fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPOLARUNE_FUZZ=ON -DPOLARUNE_TESTS=OFF -DPOLARUNE_BENCH=OFF
	cmake --build build-fuzz -j $(JOBS) --target fuzzers
	scripts/run-fuzzers build-fuzz $(FUZZ_SECONDS)

# The Debian packages from a release tree (build-release/*.deb), checked with lintian.
package: deps
	scripts/build-package build-release $(JOBS) $(CMAKE_FLAGS)

screenshots: build
	scripts/screenshots $(BUILD)

format:
	git ls-files '*.cpp' '*.h' '*.c' | xargs clang-format -i

clean:
	rm -rf build build-asan build-tsan build-bench build-fuzz build-release
