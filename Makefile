# The two set-up commands (make play, make test) and their helpers.
# Two build trees: build/release (everything, optimised with debug info) and
# build/asan (the engine and its tests under AddressSanitizer and UBSan).

RELEASE := build/release
ASAN    := build/asan
FUZZ    := build/fuzz
FUZZ_SECONDS ?= 60
JOBS    ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: play test bench fuzz deps build build-asan test-release test-asan earth-map civ-pictures clean

# Only the game itself: tests and benchmarks are not needed to play.
play: deps $(RELEASE)/build.ninja
	cmake --build $(RELEASE) -j $(JOBS) --target quorvale
	./$(RELEASE)/app/quorvale

test: build build-asan test-release test-asan

deps:
	./scripts/install-deps

$(RELEASE)/build.ninja: | deps
	cmake -S . -B $(RELEASE) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

$(ASAN)/build.ninja: | deps
	cmake -S . -B $(ASAN) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQV_SANITIZE=ON -DQV_BUILD_APP=OFF -DQV_BUILD_BENCH=OFF

build: deps $(RELEASE)/build.ninja
	cmake --build $(RELEASE) -j $(JOBS)

build-asan: deps $(ASAN)/build.ninja
	cmake --build $(ASAN) -j $(JOBS)

test-release: build
	ctest --test-dir $(RELEASE) --output-on-failure -j $(JOBS)

test-asan: build-asan
	ctest --test-dir $(ASAN) --output-on-failure -j $(JOBS)

bench: build
	./$(RELEASE)/tools/quorvale-sim bench
	./$(RELEASE)/bench/quorvale-app-bench

# libFuzzer needs clang, which only this target installs.
fuzz: deps
	./scripts/install-deps clang libclang-rt-14-dev
	cmake -S . -B $(FUZZ) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
	  -DCMAKE_CXX_COMPILER=clang++ -DQV_FUZZ=ON -DQV_BUILD_APP=OFF -DQV_BUILD_BENCH=OFF
	cmake --build $(FUZZ) -j $(JOBS) --target fuzzers
	./scripts/run-fuzzers $(FUZZ) $(FUZZ_SECONDS)

earth-map: build
	./tools/earthmap/build-earth-map

# Repaints the committed civilisation pictures (the same bytes every time).
civ-pictures: deps $(RELEASE)/build.ninja
	cmake --build $(RELEASE) -j $(JOBS) --target civ-pictures
	./$(RELEASE)/tools/civ_pictures/civ-pictures --out assets/civilisations

clean:
	rm -rf build
