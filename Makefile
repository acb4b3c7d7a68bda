# The two commands of the README. Both install what is missing first. `make run` on a build
# without a web API address (TOVREN_API_BASE_URL) starts the demo (tools/run-launcher); it builds
# only the launcher and what the demo runs (the `run_parts` target), `make test` everything.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
# The Node that tools/install-deps fetches when the system's is too old comes first.
export PATH := $(CURDIR)/.tools/node/bin:$(PATH)
# How long `make fuzz` runs each libFuzzer harness, in seconds.
FUZZ_SECONDS ?= 60

.PHONY: run test build deps configure bench fuzz clean

deps:
	tools/install-deps

configure: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: configure
	cmake --build $(BUILD_DIR) --target run_parts -j $(JOBS)
	tools/run-launcher $(BUILD_DIR)

test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

bench: build
	tools/run-benchmarks $(BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR) web/dist

fuzz: configure
	cmake --build $(BUILD_DIR) --target fuzzers -j $(JOBS)
	BUILD_DIR=$(BUILD_DIR) tools/run-fuzzers $(FUZZ_SECONDS)
