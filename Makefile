# The README's commands. Every target installs what is missing first.
BUILD_DIR ?= build
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=Release
PREFIX ?= /usr/local

.PHONY: deps configure build test bench run install package

deps:
	@sh scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja $(CMAKE_FLAGS)

build: configure
	@cmake --build $(BUILD_DIR)

test: build
	@ctest --test-dir $(BUILD_DIR) --output-on-failure -j $$(nproc)

bench: build
	@$(BUILD_DIR)/bench/ormasto-bench
	@QT_QPA_PLATFORM=offscreen $(BUILD_DIR)/bench/ui/ormasto-ui-bench

run: build
	@$(BUILD_DIR)/app/ormasto

# DESTDIR, when given, is put in front of PREFIX (for staging).
install: build
	@cmake --install $(BUILD_DIR) --prefix $(PREFIX)

package: build
	@cpack --config $(BUILD_DIR)/CPackConfig.cmake -B $(BUILD_DIR)
