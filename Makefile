# make run   — set up, build and start Veldra
# make test  — set up, build and run every test suite
# make build — set up and build; the executable is build/veldra
BUILD ?= build
CMAKE_FLAGS ?=

.PHONY: setup build run test bench fuzz clean

setup:
	@bash scripts/setup

build: setup
	@bash scripts/build $(BUILD) $(CMAKE_FLAGS)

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
