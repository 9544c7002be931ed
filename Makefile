# Thin driver over CMake. `make check` builds and tests the default library
# (lean libavcodec) normally and with AddressSanitizer + UndefinedBehavior-
# Sanitizer, a Release build over the system's libavcodec and a portable-only
# build (no SSE2 rows), all with warnings as errors, and, when clang is
# installed, runs every fuzz harness for FUZZ_SECONDS (`make check-fuzz`).
# `make check-targets` builds and tests the other targets.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
BUILD ?= build
CMAKE_FLAGS ?=
# The project's own checks turn warnings into errors; plain builds do not.
WERROR ?= OFF

.PHONY: all deps deps-build build build-asan build-system build-portable check check-fuzz test \
        test-asan test-system test-portable check-targets check-i386 deps-system demo bench \
        install clean

all: build

# Package groups live in scripts/deps/*.list; the demo needs only the build's.
deps-build:
	./scripts/install-deps.sh build lean-ffmpeg

deps:
	./scripts/install-deps.sh build lean-ffmpeg test

deps-system:
	./scripts/install-deps.sh build system-libavcodec test

# configure(TREE, OPTIONS): (re)configure one build tree; cheap when nothing
# changed.
configure = cmake -S . -B $(BUILD)/$(1) -DVELLUM_WERROR=$(WERROR) $(2) $(CMAKE_FLAGS)
SANITIZER_ENV = ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

build: deps
	$(call configure,release,-DCMAKE_BUILD_TYPE=RelWithDebInfo)
	cmake --build $(BUILD)/release -j $(JOBS)

build-asan: deps
	$(call configure,asan,-DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELLUM_SANITIZE=ON \
	  -DVELLUM_BUILD_BENCHMARKS=OFF)
	cmake --build $(BUILD)/asan -j $(JOBS)

build-system: deps-system
	$(call configure,system,-DCMAKE_BUILD_TYPE=Release -DVELLUM_LIBAVCODEC=system)
	cmake --build $(BUILD)/system -j $(JOBS)

build-portable: deps
	$(call configure,portable,-DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELLUM_ENABLE_SIMD=OFF \
	  -DVELLUM_BUILD_BENCHMARKS=OFF)
	cmake --build $(BUILD)/portable -j $(JOBS)

test: build
	cd $(BUILD)/release && ctest --output-on-failure -j $(JOBS)

test-asan: build-asan
	cd $(BUILD)/asan && $(SANITIZER_ENV) ctest --output-on-failure -j $(JOBS)

test-system: build-system
	cd $(BUILD)/system && ctest --output-on-failure -j $(JOBS)

test-portable: build-portable
	cd $(BUILD)/portable && ctest --output-on-failure -j $(JOBS)

check: WERROR = ON
check: test test-asan test-system test-portable

# A short run of every fuzz harness, part of check when clang is installed.
FUZZ_SECONDS ?= 30
HAVE_CLANG := $(shell command -v clang++ >/dev/null 2>&1 && echo yes)
check-fuzz:
	./scripts/install-deps.sh fuzz
	JOBS=$(JOBS) ./scripts/fuzz-check.sh $(BUILD)/fuzz $(FUZZ_SECONDS) $(WERROR)
ifeq ($(HAVE_CLANG),yes)
check: check-fuzz
endif

# One leg per further target; each installs what it needs.
TARGET_CHECKS = check-i386
check-targets: $(TARGET_CHECKS)

demo: build
	./scripts/demo.sh $(BUILD)/release

bench: build
	./scripts/bench.sh $(BUILD)/release

install: build
	cmake --install $(BUILD)/release

clean:
	rm -rf $(BUILD) demo
