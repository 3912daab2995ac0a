# The front door: `make demo`, `make test` and `make test-all`.
BUILD ?= build
BENCH_BUILD ?= build-bench
JOBS ?= $(shell nproc)
# More cache entries for the test build, e.g. -DVELIX_WERROR=ON in CI.
CMAKE_FLAGS ?=

.PHONY: all bootstrap configure build test test-all demo bench fuzz-output fuzz-programs fuzz-programs-distributed clean

all: build

bootstrap:
	@scripts/bootstrap

configure:
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# `make test` leaves out the e2e cells labelled long (the rest of the
# program x target matrix); `make test-all` runs every test.
test: bootstrap
	@$(MAKE) --no-print-directory build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 600 -LE long

test-all: bootstrap
	@$(MAKE) --no-print-directory build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 600

demo: bootstrap
	@$(MAKE) --no-print-directory build
	@scripts/demo $(BUILD)

bench: bootstrap
	@cmake -S . -B $(BENCH_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELIX_SANITIZE=OFF -DVELIX_BUILD_TESTS=OFF >/dev/null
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
fuzz-programs: build
	@python3 scripts/fuzz_programs.py --velixplus $(BUILD)/velixplus --seed $(FUZZ_SEED) \
	    --programs $(FUZZ_PROGRAMS) --jobs $(JOBS) --cuda-every 5 --keep $(BUILD)/fuzz-programs

# The same with a DISTRIBUTION grid in every main part, on the MPI targets.
fuzz-programs-distributed: build
	@python3 scripts/fuzz_programs.py --velixplus $(BUILD)/velixplus --seed $(FUZZ_SEED) --distributed \
	    --programs $(FUZZ_PROGRAMS) --jobs $(JOBS) --keep $(BUILD)/fuzz-programs-distributed

clean:
	rm -rf $(BUILD) $(BENCH_BUILD) $(BENCH_BUILD)-ref
