# make test   installs what is missing, builds and runs every test (X11 tests under Xvfb)
# make demo   builds, makes a sample installation and runs the update over it
# make asan   the same suite built with AddressSanitizer and UndefinedBehaviorSanitizer
# make bench  builds and runs the benchmarks
# make windows       cross-builds the 32-bit Windows files into build-win/bin (mingw-w64)
# make test-windows  the same, and runs their tests under Wine
# make bench-windows the Windows build under Wine beside the Linux build: the window against
#                    the console, the whole update against Linux and Wine's xcopy, the
#                    1,000,000-record step against Linux (TOVIN_BENCH_ROUNDS sets the rounds)
# make installer     the Windows installer build-win/TovinSetup-7.04.exe (NSIS)
BUILD ?= build
ASAN_BUILD ?= build-asan
WIN_BUILD ?= build-win
JOBS ?= $(shell nproc)

.PHONY: all deps build test asan demo bench fuzz clean windows-deps windows test-windows bench-windows installer

all: build

deps:
	@scripts/install-deps.sh

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ../scripts/with-display.sh ctest --output-on-failure -j $(JOBS)

asan: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DTOVIN_SANITIZE=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 \
	  UBSAN_OPTIONS=print_stacktrace=1 \
	  ../scripts/with-display.sh ctest --output-on-failure -j $(JOBS)

demo: build
	scripts/demo.sh $(BUILD)

bench: build
	scripts/bench.sh $(BUILD)

fuzz: deps
	scripts/fuzz.sh

windows-deps:
	@scripts/install-windows-deps.sh

$(WIN_BUILD)/CMakeCache.txt:
	cmake -S . -B $(WIN_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DCMAKE_BUILD_TYPE=Release

windows: windows-deps $(WIN_BUILD)/CMakeCache.txt
	cmake --build $(WIN_BUILD) -j $(JOBS)

test-windows: windows
	cd $(WIN_BUILD) && ctest --output-on-failure -j $(JOBS)

bench-windows: build windows
	scripts/bench-windows.sh $(BUILD) $(WIN_BUILD)

installer: windows
	cmake --build $(WIN_BUILD) --target installer

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(WIN_BUILD) build-fuzz
