# The two set-up commands (make play, make test) and their helpers.
# Two build trees: build/release (everything, optimised with debug info) and
# build/asan (the engine and its tests under AddressSanitizer and UBSan).

RELEASE := build/release
ASAN    := build/asan
JOBS    ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: play test bench deps build build-asan test-release test-asan earth-map clean

play: build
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
	./$(RELEASE)/bench/quorvale-render-bench

earth-map: build
	./tools/earthmap/build-earth-map

clean:
	rm -rf build
