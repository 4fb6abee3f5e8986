# Thin wrapper over CMake for the README's commands.
BUILD_DIR ?= build
SANITIZE_DIR ?= build-sanitize
JOBS ?= $(shell nproc)

# AddressSanitizer and UndefinedBehaviorSanitizer over the whole program and
# its tests; any report ends the process that made it with status 86, so a
# test that expects a plain failure (status 1) cannot pass on a sanitizer stop.
SANITIZE_FLAGS = -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined
export ASAN_OPTIONS ?= detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:exitcode=86
export UBSAN_OPTIONS ?= print_stacktrace=1:halt_on_error=1:exitcode=86

.PHONY: deps configure build test test-sanitize run example docs golden clean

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
	rm -rf tests/pack/golden/tree/phub

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR)
