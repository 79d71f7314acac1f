# Convenience wrapper around CMake.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: all build test demo demo-install clean

all: build

build:
	cmake -S . -B $(BUILD)
	cmake --build $(BUILD) -j $(JOBS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

demo: build
	tools/demo.sh run $(BUILD)

demo-install:
	tools/demo.sh install $(BUILD)

clean:
	rm -rf $(BUILD)
