# The two user-facing commands: `make run` and `make test` (and `make package` for the .deb).
BUILD_DIR := Release

.PHONY: run test deps build package

deps:
	@bash tools/install-deps.sh

build: deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release > /dev/null
	@cmake --build $(BUILD_DIR)

# The Debian package Release/vantor_<version>_amd64.deb (install: apt-get install ./Release/vantor_*.deb).
package: build
	cd $(BUILD_DIR) && cpack -G DEB

run: build
	./$(BUILD_DIR)/vantor

test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure
	@# The unit-ownership tests of the world and the bosses also run under AddressSanitizer.
	@cmake -S . -B $(BUILD_DIR)/asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTOR_ASAN=ON > /dev/null
	@cmake --build $(BUILD_DIR)/asan --target test_game test_game-boss
	cd $(BUILD_DIR)/asan/tests/game && ./test_game --gtest_brief=1
	cd $(BUILD_DIR)/asan/tests/game-boss && ./test_game-boss --gtest_brief=1
