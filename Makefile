# The two commands of the README: `make run` and `make test`.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
# The program needs neither GoogleTest nor google-benchmark: `make run`,
# `make package`, `make demo` and `make screenshots` build it alone in a new
# build folder (one that had the tests switched on keeps them). `make build`
# and `make test` switch the test suite and the benchmarks on, `make bench`
# the benchmarks.
CMAKE_OPTIONS ?=

.PHONY: run test deps program build demo demo-router screenshots bench package sanitize clang clean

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

# `make demo DEMO=router`: the same with no modem; the router simulator's call
# monitor gives the calls (also `make demo-router`).
DEMO ?= modem
demo: program
	@case "$(DEMO)" in \
	  modem) scripts/demo.sh $(BUILD_DIR) ;; \
	  router) scripts/demo-router.sh $(BUILD_DIR) ;; \
	  *) echo "DEMO is modem or router, not $(DEMO)"; exit 2 ;; \
	esac

demo-router: program
	scripts/demo-router.sh $(BUILD_DIR)

screenshots: program
	scripts/screenshots.sh $(BUILD_DIR)

bench: CMAKE_OPTIONS += -DRINGLOVA_BUILD_BENCHMARKS=ON
bench: program
	scripts/run-benchmarks.sh $(BUILD_DIR)

# The Debian package, $(BUILD_DIR)/ringlova_<version>_<architecture>.deb.
package: program
	cmake --build $(BUILD_DIR) --target package

# The whole test suite built with AddressSanitizer (with LeakSanitizer) and
# UndefinedBehaviorSanitizer, in a build folder of its own. What the program
# leaves to the end of the process on purpose is in tests/sanitizers/lsan.supp.
SANITIZE_DIR ?= build-sanitize
sanitize: deps
	cmake -S . -B $(SANITIZE_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON -DRINGLOVA_SANITIZE=ON
	cmake --build $(SANITIZE_DIR) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=0 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/tests/sanitizers/lsan.supp:print_suppressions=0 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  scripts/run-tests.sh $(SANITIZE_DIR)

# Everything built with clang as well (warnings are errors), in a build folder
# of its own, and the tests of the layers below the windows run there.
CLANG_DIR ?= build-clang
clang: deps
	CXX=clang++ cmake -S . -B $(CLANG_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON \
	  -DRINGLOVA_BUILD_BENCHMARKS=ON -DRINGLOVA_WERROR=ON
	cmake --build $(CLANG_DIR) -j $(JOBS)
	scripts/run-tests.sh $(CLANG_DIR) -L unit

clean:
	rm -rf $(BUILD_DIR)
