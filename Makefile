# The two commands of the README: `make run` and `make test`.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
# The program needs neither GoogleTest nor google-benchmark: `make run`,
# `make package`, `make demo` and `make screenshots` build it alone in a new
# build folder (one that had the tests switched on keeps them). `make build`
# and `make test` switch the test suite and the benchmarks on, `make bench`
# the benchmarks.
CMAKE_OPTIONS ?=

.PHONY: run test deps program build demo screenshots bench package clean

run: program
	@mkdir -p run
	@if [ -x $(BUILD_DIR)/ringlova ]; then cd run && ../$(BUILD_DIR)/ringlova; \
	 else echo "build/ringlova is not built yet"; fi

test: build
	scripts/run-tests.sh $(BUILD_DIR)

deps:
	@scripts/install-deps.sh

program: deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_OPTIONS)
	cmake --build $(BUILD_DIR) -j $(JOBS)

build: CMAKE_OPTIONS += -DBUILD_TESTING=ON -DRINGLOVA_BUILD_BENCHMARKS=ON
build: program

demo: program
	scripts/demo.sh $(BUILD_DIR)

screenshots: program
	scripts/screenshots.sh $(BUILD_DIR)

bench: CMAKE_OPTIONS += -DRINGLOVA_BUILD_BENCHMARKS=ON
bench: program
	scripts/run-benchmarks.sh $(BUILD_DIR)

# The Debian package, $(BUILD_DIR)/ringlova_<version>_<architecture>.deb.
package: program
	cmake --build $(BUILD_DIR) --target package

clean:
	rm -rf $(BUILD_DIR)
