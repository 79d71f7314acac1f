# Convenience wrapper around CMake.
BUILD ?= build
JOBS ?= $(shell nproc)

# The checks beside the tests, each in a build folder of its own and built
# with clang (see docs/testing.md).
CLANGXX ?= clang++-16
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
FUZZ_SECONDS ?= 60
# The tests of the code that runs threads: the marking, the listings, the
# folder memo and the terminal's renderer.
THREADED_TESTS ?= ^(Marking|ChangeCollection|DirSearch|ArchiveClearing|TreeSearch|FolderNamesTest|TerminalTest)\.

.PHONY: all build programs test demo demo-install install-wine clean asan-build asan-test tsan-test fuzz

all: build

build:
	cmake -S . -B $(BUILD)
	cmake --build $(BUILD) -j $(JOBS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# Only what the demo and the Wine install run: the three programs and the
# attrib tool. The build's output goes to a log, shown only when it fails.
programs:
	@mkdir -p $(BUILD)
	@[ -x $(BUILD)/tracker/VELTRANE ] || echo "Building the programs in $(BUILD) (a few minutes the first time)"
	@if ! { cmake -S . -B $(BUILD) && \
	        cmake --build $(BUILD) -j $(JOBS) --target tracker remover consolidator attrib; } \
	        >$(BUILD)/programs.log 2>&1; then \
	  cat $(BUILD)/programs.log; echo "make: building the programs failed (log: $(BUILD)/programs.log)" >&2; exit 1; \
	fi

demo: programs
	tools/demo.sh run $(BUILD)

demo-install:
	tools/demo.sh install $(BUILD)

# The suite in the Wine prefix WINEPREFIX ($HOME/.wine unless set), with its
# launchers in BINDIR ($HOME/.local/bin unless set).
install-wine: programs
	tools/install_wine.sh $(BUILD)

clean:
	rm -rf $(BUILD)

# Runs a command with the sanitizers writing their reports into a folder
# ($(1)/sanitizer-reports) instead of standard error, which the tests read or
# a terminal shows; fails when the command fails or any process of the run
# left a report, and shows the reports.
define with_sanitizer_reports
	rm -rf $(1)/sanitizer-reports && mkdir -p $(1)/sanitizer-reports
	@status=0; \
	ASAN_OPTIONS=log_path=$(abspath $(1))/sanitizer-reports/asan \
	UBSAN_OPTIONS=log_path=$(abspath $(1))/sanitizer-reports/ubsan:print_stacktrace=1 \
	TSAN_OPTIONS=log_path=$(abspath $(1))/sanitizer-reports/tsan \
	$(2) || status=1; \
	if [ -n "$$(ls -A $(1)/sanitizer-reports)" ]; then \
	  for report in $(1)/sanitizer-reports/*; do echo "== $$report"; cat "$$report"; done; \
	  echo "sanitizer reports: $$(ls $(1)/sanitizer-reports | wc -l) (in $(1)/sanitizer-reports)"; status=1; \
	else echo "sanitizer reports: none"; fi; \
	exit $$status
endef

# The whole suite and the fuzz targets with AddressSanitizer (leaks included)
# and UndefinedBehaviorSanitizer.
asan-build:
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_CXX_COMPILER=$(CLANGXX) \
	  -DVELTRANE_SANITIZERS=address,undefined -DVELTRANE_FUZZ=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)

# Every test on the sanitized build, the end-to-end ones on its programs, and
# each fuzz target once over its corpus.
asan-test: asan-build
	$(call with_sanitizer_reports,$(ASAN_BUILD),ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS))

# The threaded tests with ThreadSanitizer.
tsan-test:
	cmake -S . -B $(TSAN_BUILD) -DCMAKE_CXX_COMPILER=$(CLANGXX) -DVELTRANE_SANITIZERS=thread
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target platform_tests tracker_tests
	$(call with_sanitizer_reports,$(TSAN_BUILD),ctest --test-dir $(TSAN_BUILD) --output-on-failure -j $(JOBS) -R '$(THREADED_TESTS)')

# Every fuzz target searching for FUZZ_SECONDS in all.
fuzz: asan-build
	tests/fuzz/run_fuzzers.sh $(ASAN_BUILD) $(FUZZ_SECONDS)
