# Thin wrapper over CMake for the README's commands.
BUILD_DIR ?= build
SANITIZE_DIR ?= build-sanitize
THREAD_DIR ?= build-thread
FUZZ_DIR ?= build-fuzz
# Seconds each fuzz target runs in make fuzz, and the targets it runs.
FUZZ_SECONDS ?= 60
FUZZ_TARGETS ?= xlsx readings schema pdu expression conversion
FUZZ_PACKAGES = clang-14 libclang-rt-14-dev
JOBS ?= $(shell nproc)

# AddressSanitizer and UndefinedBehaviorSanitizer over the whole program and
# its tests; any report ends the process that made it with status 86, so a
# test that expects a plain failure (status 1) cannot pass on a sanitizer stop.
SANITIZE_FLAGS = -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined
export ASAN_OPTIONS ?= detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:exitcode=86
export UBSAN_OPTIONS ?= print_stacktrace=1:halt_on_error=1:exitcode=86

# ThreadSanitizer over the whole program and its tests: a data race or a
# lock-order fault ends the process that found it with status 86.
THREAD_FLAGS = -fsanitize=thread -fno-omit-frame-pointer
export TSAN_OPTIONS ?= halt_on_error=1:second_deadlock_stack=1:exitcode=86

# Where `make install` puts the program, its schema pack, example, manual page
# and bash completion; DESTDIR stages the tree below another root.
PREFIX ?= /usr/local

.PHONY: deps configure build test test-sanitize test-thread install package fuzz fuzz-seeds run example docs golden clean

deps:
	./scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

test-sanitize: deps
	cmake -S . -B $(SANITIZE_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g" "-DCMAKE_CXX_FLAGS=$(SANITIZE_FLAGS)"
	cmake --build $(SANITIZE_DIR) -j $(JOBS)
	cd $(SANITIZE_DIR) && ctest --output-on-failure -j $(JOBS)

test-thread: deps
	cmake -S . -B $(THREAD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g" "-DCMAKE_CXX_FLAGS=$(THREAD_FLAGS)"
	cmake --build $(THREAD_DIR) -j $(JOBS)
	cd $(THREAD_DIR) && ctest --output-on-failure -j $(JOBS)

install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD_DIR) --prefix "$(PREFIX)"

# The Debian package, $(BUILD_DIR)/tarvel-excel-utility_<version>_<arch>.deb.
package: build
	cmake --build $(BUILD_DIR) --target package

# The example plant: its sheets are kept as text in examples/plant/ and built
# into examples/plant.xlsx; `run` converts it with the schema pack into etc/.
EXAMPLE_SHEETS = examples/plant/Devices.tsv examples/plant/Signals.tsv examples/plant/DataExport.tsv

run: build
	./$(BUILD_DIR)/tarvel-excel-utility -i examples/plant.xlsx -o etc -s schemas

example: build
	./$(BUILD_DIR)/tools/tarvel-build-workbook examples/plant.xlsx $(EXAMPLE_SHEETS)

# Regenerates the README's workbook columns from the schemas.
docs: build
	./$(BUILD_DIR)/tools/tarvel-column-docs schemas README.md

# Regenerates the expected conversion of the example (tests/pack/golden/);
# the copy of the workbook in phub/ is checked against the workbook itself.
golden: build
	rm -rf tests/pack/golden
	mkdir -p tests/pack/golden/tree
	./$(BUILD_DIR)/tarvel-excel-utility -t 0 -i examples/plant.xlsx -o tests/pack/golden/tree -s schemas \
		> tests/pack/golden/stdout.txt
	rm -rf tests/pack/golden/tree/phub tests/pack/golden/tree/.tarvel-lock tests/pack/golden/tree/.tarvel-written

# Each target starts from its seed corpus in fuzz/corpus/<target> (with the
# tokens of fuzz/dict/ for the XML and JSON inputs) and keeps
# what it finds in $(FUZZ_DIR)/corpus/<target>; an input that finds a fault is
# saved as $(FUZZ_DIR)/artifacts/<target>-crash-... (or leak-, timeout-, oom-)
# and ends the run. A fault found becomes a file of fuzz/regressions/<target>,
# which CTest replays.
fuzz:
	EXTRA_PACKAGES="$(FUZZ_PACKAGES)" ./scripts/install-deps.sh
	cmake -S . -B $(FUZZ_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-14 \
	    -DTARVEL_FUZZ=ON -DBUILD_TESTING=OFF
	cmake --build $(FUZZ_DIR) -j $(JOBS)
	mkdir -p $(FUZZ_DIR)/artifacts
	for target in $(FUZZ_TARGETS); do \
	    case $$target in xlsx|readings|conversion) dict=-dict=fuzz/dict/xml.dict;; schema) dict=-dict=fuzz/dict/json.dict;; \
	        *) dict=;; esac; \
	    mkdir -p $(FUZZ_DIR)/corpus/$$target && \
	    $(FUZZ_DIR)/fuzz/fuzz_$$target -max_total_time=$(FUZZ_SECONDS) -timeout=10 -rss_limit_mb=2048 \
	        -close_fd_mask=1 -print_final_stats=1 -artifact_prefix=$(FUZZ_DIR)/artifacts/$$target- $$dict \
	        $(FUZZ_DIR)/corpus/$$target fuzz/corpus/$$target || exit 1; \
	done

# Rewrites the reader target's seed workbooks from the conversion corpus.
fuzz-seeds: build
	mkdir -p fuzz/corpus/xlsx
	for seed in fuzz/corpus/conversion/*.txt; do \
	    $(BUILD_DIR)/fuzz/fuzz_pack $$seed fuzz/corpus/xlsx/$$(basename $$seed .txt).xlsx || exit 1; \
	done

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR) $(THREAD_DIR) $(FUZZ_DIR)
