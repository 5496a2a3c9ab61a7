# KELDAR: build, test, run the example, benchmarks.
PACKAGES := g++ cmake ninja-build libgtest-dev libgmock-dev liblapack-dev libblas-dev gfortran
JOBS     ?= $(shell nproc)
TEST_DATE := Jun 30 2021
# WERROR=ON makes every compiler warning an error (CI sets it; the build is meant to be free of warnings).
WERROR   ?= OFF

.PHONY: setup release build run test bench clean

# Installs only the Debian packages that are missing, so a machine that has them all starts at once.
setup:
	@missing=""; for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "installing:$$missing"; \
	  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $$missing; \
	fi

# The optimised build tree; each command below builds only the targets it needs in it.
release: setup
	cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELDAR_WERROR=$(WERROR)

# keldar and the tools beside it.
build: release
	cmake --build build/release -j $(JOBS) --target keldar vif2vin

run: build
	@bash examples/run.sh build/release

# The sanitizer build with every test; nothing of the optimised build.
test: setup
	cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKELDAR_SANITIZE=ON "-DKELDAR_BUILD_DATE=$(TEST_DATE)" \
	  -DKELDAR_WERROR=$(WERROR)
	cmake --build build/test -j $(JOBS)
	cd build/test && ctest --output-on-failure -j $(JOBS)

# The standard set (and the key-index, FORCES and assembly benchmarks), or one configuration: make bench
# BENCH_ARGS="6 60 bins 2" or BENCH_ARGS="sub 1e6" (bench/README.md).
bench: release
	cmake --build build/release -j $(JOBS) --target keldar_bench ds_keys_bench forces_bench assembly_bench held_bench
	build/release/bench/keldar_bench $(BENCH_ARGS)
	@if [ -z "$(BENCH_ARGS)" ]; then build/release/bench/ds_keys_bench && build/release/bench/forces_bench && \
	  build/release/bench/assembly_bench && build/release/bench/held_bench; fi

clean:
	rm -rf build
