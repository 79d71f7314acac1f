# Convenience wrapper around CMake.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: all build test demo demo-install install-wine clean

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

# The suite in the Wine prefix WINEPREFIX ($HOME/.wine unless set), with its
# launchers in BINDIR ($HOME/.local/bin unless set).
install-wine: build
	tools/install_wine.sh $(BUILD)

clean:
	rm -rf $(BUILD)
