# The two commands of the README: `make run` and `make test`.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)

.PHONY: run test deps build demo demo-router screenshots bench package clean

run: build
	@mkdir -p run
	@if [ -x $(BUILD_DIR)/ringlova ]; then cd run && ../$(BUILD_DIR)/ringlova; \
	 else echo "build/ringlova is not built yet"; fi

test: build
	scripts/run-tests.sh $(BUILD_DIR)

deps:
	@scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD_DIR) -j $(JOBS)

demo: build
	scripts/demo.sh $(BUILD_DIR)

# The same with no modem: the router simulator's call monitor gives the calls.
demo-router: build
	scripts/demo-router.sh $(BUILD_DIR)

screenshots: build
	scripts/screenshots.sh $(BUILD_DIR)

bench: build
	scripts/run-benchmarks.sh $(BUILD_DIR)

# The Debian package, $(BUILD_DIR)/ringlova_<version>_<architecture>.deb.
package: build
	cmake --build $(BUILD_DIR) --target package

clean:
	rm -rf $(BUILD_DIR)
