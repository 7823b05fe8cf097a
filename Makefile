# make run   — set up, build and start Veldra
# make test  — set up, build and run every test suite
# make build — set up and build; the executable is build/veldra
# make package — set up, build and make the Debian package in build/package/
BUILD ?= build
CMAKE_FLAGS ?=

.PHONY: setup build run test bench fuzz clean package

setup:
	@bash scripts/setup

build: setup
	@bash scripts/build $(BUILD) $(CMAKE_FLAGS)

package: build
	@cd $(BUILD) && cpack -G DEB

run: build
	./$(BUILD)/veldra

test: build
	@bash scripts/test $(BUILD)

bench: build
	@bash scripts/bench $(BUILD)

fuzz: setup
	@bash scripts/fuzz long

clean:
	rm -rf $(BUILD) build-asan build-fuzz
