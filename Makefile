# KELDAR: build, test, run the example, benchmarks.
PACKAGES := g++ cmake ninja-build libgtest-dev libgmock-dev liblapack-dev libblas-dev gfortran
JOBS     ?= $(shell nproc)
TEST_DATE := Jun 30 2021

.PHONY: setup build run test bench clean

# Installs only the Debian packages that are missing, so a machine that has them all starts at once.
setup:
	@missing=""; for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "installing:$$missing"; \
	  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $$missing; \
	fi

build: setup
	cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build build/release -j $(JOBS)

run: build
	@bash examples/run.sh build/release

test: setup
	cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKELDAR_SANITIZE=ON "-DKELDAR_BUILD_DATE=$(TEST_DATE)"
	cmake --build build/test -j $(JOBS)
	cd build/test && ctest --output-on-failure -j $(JOBS)

bench: build
	@if [ -x build/release/bench/keldar_bench ]; then build/release/bench/keldar_bench; else echo "no benchmarks yet"; fi
	@if [ -x build/release/bench/ds_keys_bench ]; then build/release/bench/ds_keys_bench; fi

clean:
	rm -rf build
