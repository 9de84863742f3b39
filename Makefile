# SPDX-License-Identifier: GPL-3.0-or-later
# The README's commands. Every target installs what is missing first.
BUILD_DIR ?= build
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=Release
PREFIX ?= /usr/local
ASAN_DIR ?= build-asan
SANITIZE = -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer
ASAN_ENV = ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan-suppressions.txt \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

.PHONY: deps configure build test test-asan fuzz bench run install package screenshot format-check

deps:
	@sh scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja $(CMAKE_FLAGS)

build: configure
	@cmake --build $(BUILD_DIR)

# The fuzz targets' own build is entered by the test fuzz.build.
test: build format-check
	@ctest --test-dir $(BUILD_DIR) --output-on-failure -j $$(nproc)

# Every tracked C++ source formatted as .clang-format says; a difference fails.
format-check: deps
	@git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror

# The whole suite again with AddressSanitizer and UndefinedBehaviorSanitizer; any report fails.
# Without the Python module: Python would have to load the sanitizers' runtime before itself.
test-asan: deps
	@cmake -S . -B $(ASAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORMASTO_FUZZ=OFF -DORMASTO_PYTHON=OFF \
		-DCMAKE_CXX_FLAGS="-O1 $(SANITIZE)" -DCMAKE_EXE_LINKER_FLAGS="$(SANITIZE)" \
		-DCMAKE_SHARED_LINKER_FLAGS="$(SANITIZE)"
	@cmake --build $(ASAN_DIR)
	@$(ASAN_ENV) ctest --test-dir $(ASAN_DIR) --output-on-failure -j $$(nproc)

# Every fuzz target for FUZZ_SECONDS each; what they find new stays in $(BUILD_DIR)/fuzz-found.
FUZZ_SECONDS ?= 60
fuzz: build
	@cmake --build $(BUILD_DIR) --target fuzzers
	@for target in $$(ls fuzz/corpus); do \
		mkdir -p $(BUILD_DIR)/fuzz-found/$$target && \
		LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan-suppressions.txt \
		$(BUILD_DIR)/fuzz-clang/fuzz-$$target -max_total_time=$(FUZZ_SECONDS) -timeout=30 \
			-rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix=$(BUILD_DIR)/fuzz-found/ \
			$(BUILD_DIR)/fuzz-found/$$target fuzz/corpus/$$target || exit 1; \
	done

bench: build
	@$(BUILD_DIR)/bench/ormasto-bench
	@$(BUILD_DIR)/bench/ormasto-file-bench
	@$(BUILD_DIR)/bench/ormasto-lab-bench
	@$(BUILD_DIR)/bench/ormasto-glauber-bench
	@$(BUILD_DIR)/bench/ormasto-dense-bench
	@$(BUILD_DIR)/bench/ormasto-rule-bench
	@$(BUILD_DIR)/bench/ormasto-sync-bench
	@$(BUILD_DIR)/bench/ormasto-recording-bench
	@$(BUILD_DIR)/bench/ormasto-letter-rules
	@QT_QPA_PLATFORM=offscreen $(BUILD_DIR)/bench/ui/ormasto-ui-bench
	@QT_QPA_PLATFORM=offscreen $(BUILD_DIR)/bench/ui/ormasto-text-bench
	@QT_QPA_PLATFORM=offscreen $(BUILD_DIR)/bench/ui/ormasto-analysis-bench
	@QT_QPA_PLATFORM=offscreen $(BUILD_DIR)/bench/ui/ormasto-grid-bench
	@PYTHONPATH=$(BUILD_DIR)/python /usr/bin/python3 python/bench.py $(BUILD_DIR)/python/ormasto-call-bench
	@QT_QPA_PLATFORM=offscreen $(BUILD_DIR)/bench/ui/ormasto-replay-bench

# Only the program and the metafile helper that it starts.
run: configure
	@cmake --build $(BUILD_DIR) --target ormasto ormasto-metafile
	@$(BUILD_DIR)/app/ormasto

# DESTDIR, when given, is put in front of PREFIX (for staging); without it the desktop's
# databases learn the type of network files and the program that opens them.
install: build
	@cmake --install $(BUILD_DIR) --prefix $(PREFIX)
	@if [ -z "$(DESTDIR)" ]; then \
		update-mime-database $(PREFIX)/share/mime && \
		update-desktop-database $(PREFIX)/share/applications; \
	fi

package: build
	@cpack --config $(BUILD_DIR)/CPackConfig.cmake -B $(BUILD_DIR)

# Remakes docs/screenshot.png, docs/analysis.png, docs/replay.png, docs/capacity.png,
# docs/capacity-rules.png, docs/basin.png, docs/phase.png, docs/patterns.png, docs/walkthrough.png,
# docs/classroom-1024.png and docs/classroom-projector-1024.png from the real program under
# xvfb-run, in the German regional form and from fixed seeds: two runs give the same files.
screenshot: build
	@bash scripts/screenshot.sh $(BUILD_DIR)/app/ormasto docs/screenshot.png docs/analysis.png \
		docs/capacity.png docs/capacity-rules.png docs/basin.png
