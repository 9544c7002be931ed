# Thin driver over CMake. `make check` runs every test twice: a normal build
# and an AddressSanitizer + UndefinedBehaviorSanitizer build.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
BUILD ?= build
CMAKE_FLAGS ?=

.PHONY: all deps deps-build build build-asan check test test-asan demo bench install clean

all: build

# Package groups live in scripts/deps/*.list; the demo needs only the build's.
deps-build:
	./scripts/install-deps.sh build

deps:
	./scripts/install-deps.sh build encode test pixbuf python

$(BUILD)/release/CMakeCache.txt:
	cmake -S . -B $(BUILD)/release -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)

$(BUILD)/asan/CMakeCache.txt:
	cmake -S . -B $(BUILD)/asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELLUM_SANITIZE=ON \
	  -DVELLUM_BUILD_BENCHMARKS=OFF $(CMAKE_FLAGS)

build: deps $(BUILD)/release/CMakeCache.txt
	cmake --build $(BUILD)/release -j $(JOBS)

build-asan: deps $(BUILD)/asan/CMakeCache.txt
	cmake --build $(BUILD)/asan -j $(JOBS)

test: build
	cd $(BUILD)/release && ctest --output-on-failure -j $(JOBS)

test-asan: build-asan
	cd $(BUILD)/asan && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest --output-on-failure -j $(JOBS)

check: test test-asan

demo: build
	./scripts/demo.sh $(BUILD)/release

bench: build
	./scripts/bench.sh $(BUILD)/release
	./python/run.sh bench $(BUILD)/release

install: build
	cmake --install $(BUILD)/release

clean:
	rm -rf $(BUILD) demo
