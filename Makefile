# Velmora Pakton: the commands a user and CI need.
#   make run    install what is missing, build, make an example package and open it
#   make test   install what is missing, build, run every test suite
#   make asan   the unit tests again under AddressSanitizer and UndefinedBehaviorSanitizer
#   make tsan   the unit tests again under ThreadSanitizer
#   make fuzz   build the fuzz targets with clang and run each one briefly
#   make bench  build and run the benchmarks
#   make deb    build and make the Debian package build/velmora-pakton_*.deb

BUILD       ?= build
ASAN_BUILD  ?= build-asan
TSAN_BUILD  ?= build-tsan
FUZZ_BUILD  ?= build-fuzz
BENCH_BUILD ?= build-bench
JOBS        ?= $(shell nproc)
FUZZ_SECONDS ?= 20
# CI adds -DPAKTON_WERROR=ON.
CMAKE_FLAGS ?=

.PHONY: deps run test asan tsan fuzz bench deb clean

deps:
	@scripts/install-deps

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

run: deps
	@scripts/run-demo $(BUILD)

test: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)
	ctest --test-dir $(BUILD) -j $(JOBS) --output-on-failure --timeout 900

$(ASAN_BUILD)/build.ninja:
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPAKTON_GUI=OFF \
	  -DCMAKE_CXX_FLAGS="-O1" -DPAKTON_SANITIZE="address;undefined" $(CMAKE_FLAGS)

asan: deps $(ASAN_BUILD)/build.ninja
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --test-dir $(ASAN_BUILD) -j $(JOBS) -L unit --output-on-failure --timeout 900

$(TSAN_BUILD)/build.ninja:
	cmake -S . -B $(TSAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPAKTON_GUI=OFF \
	  -DCMAKE_CXX_FLAGS="-O1" -DPAKTON_SANITIZE=thread $(CMAKE_FLAGS)

tsan: deps $(TSAN_BUILD)/build.ninja
	cmake --build $(TSAN_BUILD) -j $(JOBS)
	TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
	  ctest --test-dir $(TSAN_BUILD) -j $(JOBS) -L unit --output-on-failure --timeout 900

$(FUZZ_BUILD)/build.ninja:
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DPAKTON_GUI=OFF -DPAKTON_TESTS=OFF -DPAKTON_FUZZ=ON $(CMAKE_FLAGS)

fuzz: deps $(FUZZ_BUILD)/build.ninja
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	scripts/run-fuzzers $(FUZZ_BUILD)/fuzz $(FUZZ_SECONDS)

$(BENCH_BUILD)/build.ninja:
	cmake -S . -B $(BENCH_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DPAKTON_TESTS=OFF \
	  -DPAKTON_BENCH=ON

bench:
	@scripts/install-deps --bench
	$(MAKE) $(BENCH_BUILD)/build.ninja
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	scripts/run-benchmarks $(BENCH_BUILD)

# Builds what the install rules copy, then CPack packs what `cmake --install` would install.
deb: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target pakton_installables
	cd $(BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD) $(FUZZ_BUILD) $(BENCH_BUILD)
