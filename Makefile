# The two user-facing commands: `make run` and `make test`.
BUILD_DIR := Release

.PHONY: run test deps build

deps:
	@bash tools/install-deps.sh

build: deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release > /dev/null
	@cmake --build $(BUILD_DIR)

run: build
	./$(BUILD_DIR)/vantor

test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure
