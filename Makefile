# Thin driver over CMake. `make check` builds and tests the default library
# (lean libavcodec) normally and with AddressSanitizer + UndefinedBehavior-
# Sanitizer, a Release build over the system's libavcodec and a portable-only
# build (no SSE2 rows), all with warnings as errors, compares the bytes the
# three non-sanitizer builds decode and, when clang is installed, runs every
# fuzz harness for FUZZ_SECONDS (`make check-fuzz`). `make check-targets`
# builds and tests the other targets and compares their decoded bytes with the
# x86-64 build's.
# The build targets never install anything: `make deps` (and deps-demo,
# deps-system, deps-i386, deps-win32, deps-win64) do, and `make check`, `make
# check-targets` and `make demo` run them first. `make demo` builds a tree of
# its own, build/demo, holding only what the demo and a user need: the
# library, the tool and (where gdk-pixbuf is installed) the loader.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
MAKEFLAGS += --no-print-directory
BUILD ?= build
CMAKE_FLAGS ?=
# The project's own checks turn warnings into errors; plain builds do not.
WERROR ?= OFF

.PHONY: all deps deps-demo deps-system deps-i386 build build-asan build-system \
        build-portable build-i386 build-win32 build-win64 check check-fuzz test test-asan \
        test-system test-portable test-i386 test-win32 test-win64 check-digests check-targets \
        check-i386 check-win32 check-win64 deps-win32 deps-win64 build-demo demo check-fresh \
        bench bench-wic install clean

all: build

# Package groups live in scripts/deps/*.list; the demo needs only the build's
# and the encoder's (its closing lines suggest `vellum encode`).
# The lean libavcodec (and, for the 32-bit targets, libyuv) are built from
# Debian's source packages, fetched here so that configuring fetches nothing.
SOURCE_CACHE = build/deps/src
fetch_source = ./scripts/fetch-debian-source.sh $(1) $(SOURCE_CACHE) >/dev/null

deps-demo:
	./scripts/install-deps.sh build lean-ffmpeg encode
	$(call fetch_source,ffmpeg)

deps:
	./scripts/install-deps.sh build lean-ffmpeg encode test pixbuf python qt imagemagick
	$(call fetch_source,ffmpeg)

deps-system:
	./scripts/install-deps.sh build system-libavcodec test

deps-i386:
	./scripts/install-deps.sh build lean-ffmpeg test i386
	$(call fetch_source,ffmpeg)
	$(call fetch_source,libyuv)

deps-win32 deps-win64: deps-%:
	./scripts/install-deps.sh build lean-ffmpeg test $*
	$(call fetch_source,ffmpeg)
	$(call fetch_source,libyuv)

# build_tree(TREE, OPTIONS): (re)configure one build tree, cheap when nothing
# changed, and build it. test_tree(TREE[, ENV]): run its tests.
define build_tree
cmake -S . -B $(BUILD)/$(1) -DVELLUM_WERROR=$(WERROR) $(2) $(CMAKE_FLAGS)
cmake --build $(BUILD)/$(1) -j $(JOBS)
endef
test_tree = cd $(BUILD)/$(1) && $(2) ctest --output-on-failure -j $(JOBS)
SANITIZER_ENV = ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

build:
	$(call build_tree,release,-DCMAKE_BUILD_TYPE=RelWithDebInfo)

build-demo:
	$(call build_tree,demo,-DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELLUM_BUILD_TESTS=OFF \
	  -DVELLUM_BUILD_BENCHMARKS=OFF)

build-asan:
	$(call build_tree,asan,-DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELLUM_SANITIZE=ON \
	  -DVELLUM_BUILD_BENCHMARKS=OFF)

build-system:
	$(call build_tree,system,-DCMAKE_BUILD_TYPE=Release -DVELLUM_LIBAVCODEC=system)

build-portable:
	$(call build_tree,portable,-DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELLUM_ENABLE_SIMD=OFF \
	  -DVELLUM_BUILD_BENCHMARKS=OFF)

build-i386:
	$(call build_tree,i386,-DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/toolchains/i686-linux-gnu.cmake \
	  -DVELLUM_BUILD_BENCHMARKS=OFF)

# The DLLs for 32-bit and 64-bit Windows, cross-built with mingw-w64; their
# tests run under wine in a wine prefix of the build tree.
build-win32:
	$(call build_tree,win32,-DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/toolchains/i686-w64-mingw32.cmake)

build-win64:
	$(call build_tree,win64,-DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/toolchains/x86_64-w64-mingw32.cmake)

test: build
	$(call test_tree,release)

test-asan: build-asan
	$(call test_tree,asan,$(SANITIZER_ENV))

test-system: build-system
	$(call test_tree,system)

test-portable: build-portable
	$(call test_tree,portable)

test-i386: build-i386
	$(call test_tree,i386)

test-win32 test-win64: test-%: build-%
	$(call test_tree,$*)

# digests-TREE: the digest list of every fixture and sample decoded in every
# format and size by that tree's library, in $(BUILD)/TREE/decode-digests.txt
# (one line per file, frame, format and size; see tests/digest).
DIGEST_INPUTS = $(sort $(wildcard tests/fixtures/*.hevc)) $(sort $(wildcard samples/*.vlm))
digests-%:
	$(BUILD)/$*/tests/digest/vellum_decode_digests $(BUILD)/$*/decode-digests.txt \
	  $(DIGEST_INPUTS) >/dev/null

# The Windows digest program sits beside the DLL and runs under wine, through
# the tree's wine-run.sh (which knows the prefix's kind).
digests-win32 digests-win64: digests-%: build-%
	$(BUILD)/$*/wine-run.sh $(BUILD)/$*/wineprefix \
	  $(BUILD)/$*/src/api/vellum_decode_digests.exe $(BUILD)/$*/decode-digests.txt \
	  $(DIGEST_INPUTS) >/dev/null

check-digests: test test-system test-portable digests-release digests-system digests-portable
	./scripts/compare-digests.sh $(BUILD)/release/decode-digests.txt \
	  $(BUILD)/system/decode-digests.txt $(BUILD)/portable/decode-digests.txt

check: WERROR = ON
check: deps deps-system test test-asan test-system test-portable check-digests
	@echo "make check: passed (release, asan, system and portable tests; their decoded bytes agree$(if $(HAVE_CLANG),; every fuzz harness $(FUZZ_SECONDS) s,; no fuzz run without clang))"

# One leg per further target; each installs what it needs, runs the target's
# tests and compares its decoded bytes with the x86-64 build's.
check-i386: deps deps-i386 test-i386 build digests-release digests-i386
	./scripts/compare-digests.sh $(BUILD)/release/decode-digests.txt $(BUILD)/i386/decode-digests.txt

check-win32 check-win64: check-%: deps deps-% test-% build digests-release digests-%
	./scripts/compare-digests.sh $(BUILD)/release/decode-digests.txt $(BUILD)/$*/decode-digests.txt

# A short run of every fuzz harness, part of check when clang is installed.
FUZZ_SECONDS ?= 30
HAVE_CLANG := $(shell command -v clang++ >/dev/null 2>&1 && echo yes)
check-fuzz:
	./scripts/install-deps.sh fuzz
	JOBS=$(JOBS) ./scripts/fuzz-check.sh $(BUILD)/fuzz $(FUZZ_SECONDS) $(WERROR)
ifeq ($(HAVE_CLANG),yes)
check: check-fuzz
endif

TARGET_CHECKS = check-i386 check-win32 check-win64
check-targets: WERROR = ON
check-targets: $(TARGET_CHECKS)
	@echo "make check-targets: passed (i386, 32- and 64-bit Windows DLL and WIC codec tests; their decoded bytes agree with x86-64's)"

demo: deps-demo build-demo
	./scripts/demo.sh $(BUILD)/demo

# The front door on a fresh minimal Debian 12 root: make demo, then the
# Debian packages built, checked with lintian, installed, used and purged
# (scripts/check-fresh-root.sh; needs root).
check-fresh:
	./scripts/install-deps.sh fresh-root
	./scripts/check-fresh-root.sh $(BUILD)/fresh-root

bench: build
	./scripts/bench.sh $(BUILD)/release
	./python/run.sh bench $(BUILD)/release
	./python/run.sh bench-append $(BUILD)/release

# The WIC codec's thumbnail cost under wine, scaled by the codec against a
# full-size decode scaled by WIC (64-bit tree; the Linux tree packs the file).
bench-wic: deps-win64 build build-win64
	./bench/wic/run.sh $(BUILD)/win64 $(BUILD)/release

# What a user installs is the demo's tree: it needs none of the test suite's
# packages.
install: build-demo
	cmake --install $(BUILD)/demo

clean:
	rm -rf $(BUILD) demo
