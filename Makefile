# The front door.
#   make            optimised velixplus and Velix in build-release/
#   make demo       one example on every target whose toolchain is here
#   make test       the test build (build/: Debug, sanitizers) and the default tests
#   make test-all   the same with every test
#   make bench      the benchmarks under bench/ against build-release/
BUILD ?= build
RELEASE ?= build-release
BENCH_BUILD ?= $(RELEASE)
JOBS ?= $(shell nproc)
# More cache entries for the test build, e.g. -DVELIX_WERROR=ON in CI.
CMAKE_FLAGS ?=
# The tests' wall-time limits are ceilings for hangs; a whole factor stretches
# them on a slow or crowded machine (CTest's and the harnesses' alike).
VELIX_TIMEOUT_SCALE ?= 1
export VELIX_TIMEOUT_SCALE
CTEST = ctest --output-on-failure -j $(JOBS) --timeout $(shell expr 1800 \* $(VELIX_TIMEOUT_SCALE))
# The optimised tree without tests or sanitizers, which users build.
RELEASE_CONFIGURE = cmake -S . -B $(RELEASE) -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELIX_SANITIZE=OFF \
    -DVELIX_BUILD_TESTS=OFF

.PHONY: all release bootstrap configure build test test-all demo bench fuzz-output fuzz-programs \
    fuzz-programs-distributed clean

all: release

bootstrap:
	@scripts/bootstrap

release: bootstrap
	@$(RELEASE_CONFIGURE) -DVELIX_BUILD_IDE=ON >/dev/null
	@cmake --build $(RELEASE) -j $(JOBS)

# The test build: line tables are enough for the sanitizers' reports and
# cost half the compile time of full debug information. -Og compiles the
# sanitised code faster than -O0 and runs it faster, and it inlines the
# standard library's string members, which the sanitizers then check. Line
# tables hold no variables: tracking their places, which -Og turns on, only
# costs time (half as much again on the largest test files).
DEBUG_FLAGS = -g1 -Og -fno-var-tracking
configure:
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_C_FLAGS_DEBUG=$(DEBUG_FLAGS)" \
	    "-DCMAKE_CXX_FLAGS_DEBUG=$(DEBUG_FLAGS)" \
	    -DVELIX_SANITIZE=ON -DVELIX_BUILD_TESTS=ON -DVELIX_SUBBUILD_JOBS=$(JOBS) \
	    -DVELIX_TIMEOUT_SCALE=$(VELIX_TIMEOUT_SCALE) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# `make test` leaves out the tests labelled long (the rest of the program x
# target matrix, the libFuzzer runs, the longer fuzz runs and the largest
# inputs) and what only they need; `make test-all` builds and runs everything.
test: bootstrap
	@$(MAKE) --no-print-directory build
	@cd $(BUILD) && $(CTEST) -LE long

test-all: bootstrap
	@$(MAKE) --no-print-directory build
	@cmake --build $(BUILD) -j $(JOBS) --target long_tests
	@cd $(BUILD) && $(CTEST)

# The demo needs velixplus alone: a first configuration leaves the
# environment out, and only velixplus is built, quietly.
demo:
	@scripts/bootstrap demo
	@[ -f $(RELEASE)/CMakeCache.txt ] || $(RELEASE_CONFIGURE) -DVELIX_BUILD_IDE=OFF >/dev/null
	@echo "Building an optimised velixplus in $(RELEASE)/ ..."
	@cmake --build $(RELEASE) -j $(JOBS) --target velixplus >$(RELEASE)/demo-build.log 2>&1 \
	    || { tail -n 40 $(RELEASE)/demo-build.log; exit 1; }
	@scripts/demo $(RELEASE)/velixplus

bench: bootstrap
	@$(RELEASE_CONFIGURE) -DVELIX_BUILD_IDE=ON >/dev/null
	@cmake --build $(BENCH_BUILD) -j $(JOBS)
	@scripts/bench $(BENCH_BUILD)

# The mutation fuzz of the generated programs, longer than the suite's run:
# FUZZ_SEED and FUZZ_MUTANTS choose the run; failing mutants go to build/fuzz.
FUZZ_SEED ?= 1
FUZZ_MUTANTS ?= 3000
fuzz-output: build
	@python3 scripts/fuzz_output.py --velixplus $(BUILD)/velixplus --seed $(FUZZ_SEED) \
	    --mutants $(FUZZ_MUTANTS) --jobs $(JOBS) --keep $(BUILD)/fuzz --verbose

# The differential test of the targets on random programs, longer than the
# suite's run: FUZZ_SEED and FUZZ_PROGRAMS choose the programs; the failing
# ones go to build/fuzz-programs with what went wrong beside them.
FUZZ_PROGRAMS ?= 1000
# The CUDA programs link the stand-in's runtime that the test build made.
STANDIN_LIBRARIES = VELIX_CUDA_STANDIN_LIBRARIES=$(abspath $(BUILD))/tests/cuda_standin/runtime
fuzz-programs: build
	@$(STANDIN_LIBRARIES) python3 scripts/fuzz_programs.py --velixplus $(BUILD)/velixplus --seed $(FUZZ_SEED) \
	    --programs $(FUZZ_PROGRAMS) --jobs $(JOBS) --cuda-every 5 --keep $(BUILD)/fuzz-programs

# The same with a DISTRIBUTION grid in every main part, on the MPI targets.
fuzz-programs-distributed: build
	@$(STANDIN_LIBRARIES) python3 scripts/fuzz_programs.py --velixplus $(BUILD)/velixplus --seed $(FUZZ_SEED) --distributed --process-counts 1,2,3,4 \
	    --programs $(FUZZ_PROGRAMS) --jobs $(JOBS) --keep $(BUILD)/fuzz-programs-distributed

clean:
	rm -rf $(BUILD) $(RELEASE) $(BENCH_BUILD) $(BENCH_BUILD)-ref
