# Two commands for a fresh Debian 12 machine:
#   make play   installs what is missing, builds, starts the game
#   make test   installs what is missing, builds, runs every test (the sanitizer build included)
# `make test` builds the ci preset (warnings are errors, -Wshadow) and the asan preset (address
# and undefined-behaviour sanitizers, the standard library's checks, leak detection on).
# On demand:
#   make reliability [KILLS=1000]   the kill and fault harness, long (tests/reliability/)
#   make fuzz [FUZZ_SECONDS=60]     each fuzz target for that long (clang, libFuzzer)
JOBS ?= $(shell nproc)
BUILD := build/default
CI := build/ci
ASAN := build/asan
FUZZ := build/fuzz
KILLS ?= 1000
FUZZ_SECONDS ?= 60
FUZZ_TARGETS := scene template script ads_config store_open
CTEST_ENV := ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy

.PHONY: all deps build build-ci build-asan play test test-unit test-gui test-asan bench reliability fuzz clean

all: build

deps:
	@scripts/install-deps

build: deps
	@cmake --preset default >/dev/null
	@cmake --build --preset default -j $(JOBS)

build-ci: deps
	@cmake --preset ci >/dev/null
	@cmake --build --preset ci -j $(JOBS)

build-asan: deps
	@cmake --preset asan >/dev/null
	@cmake --build --preset asan -j $(JOBS)

play: build
	@scripts/play $(BUILD)/app/drivetown $(ARGS)

test: test-unit test-gui test-asan
	@echo "make test: all tests passed"

test-unit: build-ci
	@cd $(CI) && $(CTEST_ENV) ctest -j $(JOBS) --output-on-failure -LE gui

test-gui: build-ci
	@cd $(CI) && $(CTEST_ENV) xvfb-run -a -s "-screen 0 1280x720x24" ctest --output-on-failure -L gui

test-asan: build-asan
	@cd $(ASAN) && $(CTEST_ENV) ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp \
		UBSAN_OPTIONS=print_stacktrace=1 ctest -j $(JOBS) --output-on-failure -LE "gui|reliability"

reliability: build
	@$(CTEST_ENV) python3 tests/reliability/kill_harness.py --tool $(BUILD)/tests/reliability/save_torture \
		--drivetown $(BUILD)/app/drivetown --kills $(KILLS)

fuzz:
	@scripts/install-deps fuzz
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz -j $(JOBS) --target $(addprefix fuzz_,$(FUZZ_TARGETS))
	@scripts/run-fuzz $(FUZZ) $(FUZZ_SECONDS) $(FUZZ_TARGETS)

bench: build
	@for b in $(BUILD)/bench/bench_*; do echo "== $$b"; $$b; done

clean:
	rm -rf build
