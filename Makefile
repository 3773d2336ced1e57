# The two user-facing commands: `make run` and `make test`.
BUILD_DIR := Release

# `make fuzz` runs every fuzz target this many seconds; `make test` runs each for a short while.
FUZZ_SECONDS ?= 600
FUZZ_SMOKE_SECONDS ?= 5

.PHONY: run test deps build fuzz

deps:
	@bash tools/install-deps.sh

build: deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release > /dev/null
	@cmake --build $(BUILD_DIR)

run: build
	./$(BUILD_DIR)/vantor

test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure
	@# Every test suite also runs under AddressSanitizer and UndefinedBehaviorSanitizer.
	@cmake -S . -B $(BUILD_DIR)/asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTOR_ASAN=ON > /dev/null
	@cmake --build $(BUILD_DIR)/asan
	LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 \
		ctest --test-dir $(BUILD_DIR)/asan --output-on-failure
	@# Every fuzz target for a few seconds (when clang is installed).
	tests/fuzz/run.sh $(FUZZ_SMOKE_SECONDS)

fuzz: deps
	tests/fuzz/run.sh $(FUZZ_SECONDS)
