# The two commands of the README: `make run` and `make test`. Both set the machine up first.
BUILD_DIR  ?= build
BUILD_TYPE ?= Release
# One compile job per processor, but no more than one per GiB of available memory: a unit (a batch of a
# folder's files) takes 0.48 GB on average, the heaviest route-test batches 1.2-1.64 GB; at 18 jobs a clean
# build left 9.6 GB of 22 free. A job killed for memory fails the build.
job_count   = $(shell n=$$(nproc); m=$$(awk '/MemAvailable/ {print int($$2 / $(1))}' /proc/meminfo); \
                [ "$$m" -ge 1 ] 2>/dev/null || m=1; [ "$$m" -lt "$$n" ] && echo "$$m" || echo "$$n")
JOBS       ?= $(call job_count,1048576)
# The tests run as many at once as they always have (one per 1.25 GiB): several start the service binary
# and time its sockets, and a fuller machine makes them late.
TEST_JOBS  ?= $(call job_count,1310720)
# Sanitizer units take 0.44 GB on average too, but the heaviest route tests 1.9 GB under AddressSanitizer
# and 1.5 GB under ThreadSanitizer: one job per 1.75 GiB of available memory.
SAN_JOB_KB ?= 1835008
SAN_JOBS   ?= $(call job_count,$(SAN_JOB_KB))
# Per test; ThreadSanitizer runs some ten times slower.
ASAN_TIMEOUT ?= 1200
TSAN_TIMEOUT ?= 3600

.PHONY: setup configure build run demo test bench debug asan tsan clean

setup:
	@bash scripts/install-deps.sh

configure:
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

# The store file lives under var/ of the checkout unless DB_PATH says otherwise. Only the service binary and
# what it links are built: the tests and benches wait for `make build` or `make test`.
run: setup configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target onpremise-api
	@mkdir -p var
	DB_PATH=$${DB_PATH:-$(CURDIR)/var/bolt.db} $(BUILD_DIR)/bin/onpremise-api

# The service adopted by a fake cloud and registration service on loopback, on a store of its own under
# var/demo/, ready to sell from curl or a browser (scripts/demo.sh prints the steps).
demo: setup configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target onpremise-api fake_cloud_sim
	@bash scripts/demo.sh $(BUILD_DIR)

test: setup build
	@ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(TEST_JOBS) --timeout 600

bench: setup build
	@bash bench/run.sh $(BUILD_DIR)

debug:
	@$(MAKE) --no-print-directory build BUILD_DIR=build-debug BUILD_TYPE=Debug

# Every test built and run under AddressSanitizer (with the undefined-behaviour checks) in build-asan/, or
# under ThreadSanitizer in build-tsan/; scripts/sanitizers/ holds the runner and the suppression files.
asan: SANITIZER = address
asan: SAN_TIMEOUT = $(ASAN_TIMEOUT)
tsan: SANITIZER = thread
tsan: SAN_TIMEOUT = $(TSAN_TIMEOUT)
asan tsan: setup
	@cmake -S . -B build-$@ -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DONPREM_SANITIZER=$(SANITIZER) >/dev/null
	@cmake --build build-$@ -j $(SAN_JOBS)
	@bash scripts/sanitizers/run-tests.sh build-$@ $(SANITIZER) $(SAN_JOBS) $(SAN_TIMEOUT)

clean:
	rm -rf $(BUILD_DIR) build-debug build-asan build-tsan
