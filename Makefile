# The two user-facing commands: `make run` and `make test`; `make package` builds the .deb,
# `make windows` cross-builds the Windows program and `make web` the browser program.
BUILD_DIR := Release

.PHONY: run test deps build package windows web fuzz

# The Windows program, cross-built with mingw-w64 into Release-win/ (vantor.exe, tunara.dll and
# vantor-windows.zip with the content the Linux build made).
WIN_DIR := Release-win
WIN_CXX := x86_64-w64-mingw32-g++-posix
WIN_BUILD = cmake -S . -B $(WIN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release \
	-DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DVANTOR_ICON_DIR=$(CURDIR)/$(BUILD_DIR)/icons > /dev/null && \
	cmake --build $(WIN_DIR)

# The browser program, built with Emscripten into Release-web/ (index.html, vantor.js, vantor.wasm,
# vantor.data and sounds/*.ogg with the content the Linux build made); vantor-node.js is the same
# program for node.
WEB_DIR := Release-web
WEB_BUILD = export NODE_PATH=/usr/share/nodejs && emcmake cmake -S . -B $(WEB_DIR) -G Ninja \
	-DCMAKE_BUILD_TYPE=Release -DVANTOR_CONTENT_DIR=$(CURDIR) \
	-DVANTOR_LINUX_PROGRAM=$(CURDIR)/$(BUILD_DIR)/vantor > /dev/null && cmake --build $(WEB_DIR)

# `make fuzz` runs every fuzz target this many seconds; `make test` runs each for a short while.
FUZZ_SECONDS ?= 600
FUZZ_SMOKE_SECONDS ?= 5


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

windows: build
	@command -v $(WIN_CXX) > /dev/null || { echo "make windows needs $(WIN_CXX) (tools/install-deps.sh installs it)"; exit 1; }
	@$(WIN_BUILD)

web: build
	@command -v emcc > /dev/null || { echo "make web needs emscripten (tools/install-deps.sh installs it)"; exit 1; }
	@$(WEB_BUILD)

test: build
	@# With the cross compiler installed, the Windows program is built too; its tests run under Wine.
	@if command -v $(WIN_CXX) > /dev/null; then $(WIN_BUILD); fi
	ctest --test-dir $(BUILD_DIR) --output-on-failure
	@# With Emscripten installed, the browser program is built and tested under node and in chromium.
	@# The unit suites built for node (web_suites) run in the same ctest as the demos and the page.
	@if command -v emcc > /dev/null; then $(WEB_BUILD) && cmake --build $(WEB_DIR) --target web_suites && \
		ctest --test-dir $(WEB_DIR) --output-on-failure; fi
	@# Every test suite also runs under AddressSanitizer and UndefinedBehaviorSanitizer (the Windows
	@# program's tests under Wine only in the plain build: they test the cross-built program).
	@cmake -S . -B $(BUILD_DIR)/asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTOR_ASAN=ON > /dev/null
	@cmake --build $(BUILD_DIR)/asan
	LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 \
		ctest --test-dir $(BUILD_DIR)/asan --output-on-failure -E '^windows\.'
	@# Every fuzz target for a few seconds (when clang is installed).
	tests/fuzz/run.sh $(FUZZ_SMOKE_SECONDS)

fuzz: deps
	tests/fuzz/run.sh $(FUZZ_SECONDS)
