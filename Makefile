# The two commands of the README, and a few more for developers. CMake does the real work.
BUILD   ?= build
JOBS    ?= $(shell nproc)
CMAKE_FLAGS ?=
ifeq ($(CI),true)
  CMAKE_FLAGS += -DZINTARO_WERROR=ON
endif

.PHONY: play test bench bench-server build setup clean tsan asan fuzz fuzz-long web web-test \
  web-bench package package-check

# Each target installs the package groups of tools/setup.sh that it needs.
SETUP = ./tools/setup.sh

# Playing needs the game and its content only: a fresh build folder leaves the tests, the
# benchmarks and the server out, and a full one builds just those two targets.
LEAN_OPTIONS = -DZINTARO_BUILD_TESTS=OFF -DZINTARO_BUILD_BENCH=OFF -DZINTARO_BUILD_SERVER=OFF
FULL_OPTIONS = -DZINTARO_BUILD_TESTS=ON -DZINTARO_BUILD_BENCH=ON -DZINTARO_BUILD_SERVER=ON

play:
	@$(SETUP) play
	@test -f $(BUILD)/build.ninja || cmake -S . -B $(BUILD) -G Ninja $(LEAN_OPTIONS) $(CMAKE_FLAGS)
	cmake --build $(BUILD) --target zintaro zintaro_content -j $(JOBS)
	./$(BUILD)/zintaro $(ARGS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The benchmarks, then what the program costs the machine (bench/machine_figures.sh; with
# BENCH_AGAINST=path/to/another/zintaro the same figures for that program beside it).
bench: build
	@$(SETUP) bench
	cmake --build $(BUILD) --target zintaro_bench -j $(JOBS)
	./$(BUILD)/bench/zintaro_bench
	./bench/machine_figures.sh $(BUILD) $(BENCH_AGAINST)

# The score server held by crowds of idle, slow and hostile connections while fetches are timed;
# then its throughput on SQLite and PostgreSQL beside nginx serving a static file.
bench-server: build
	@$(SETUP) bench-server
	./bench/score_server_soak.sh $(BUILD)
	./bench/score_server_load.sh $(BUILD)

# Everything: configured anew when the folder is missing or was made for playing only.
build: setup
	@grep -qs '^ZINTARO_BUILD_TESTS:BOOL=ON' $(BUILD)/CMakeCache.txt && test -f $(BUILD)/build.ninja \
	  || cmake -S . -B $(BUILD) -G Ninja $(FULL_OPTIONS) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

setup:
	@$(SETUP) play server test

# The game in the browser, in $(WEB_BUILD): the native content builder makes the resources first.
# Debian's emscripten finds its own node modules only through NODE_PATH.
WEB_BUILD ?= build-web
EMSCRIPTEN_ENV = NODE_PATH=/usr/share/nodejs
web:
	@$(SETUP) play web
	@test -f $(BUILD)/build.ninja || cmake -S . -B $(BUILD) -G Ninja $(LEAN_OPTIONS) $(CMAKE_FLAGS)
	cmake --build $(BUILD) --target zintaro_content -j $(JOBS)
	@test -f $(WEB_BUILD)/build.ninja || $(EMSCRIPTEN_ENV) emcmake cmake -S . -B $(WEB_BUILD) \
	  -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel -DZINTARO_CONTENT_DIR=$(abspath $(BUILD)) $(CMAKE_FLAGS)
	$(EMSCRIPTEN_ENV) cmake --build $(WEB_BUILD) -j $(JOBS)

# The browser tests: headless Chromium against the page, the headless twin and the score server.
web-test: build web
	./tests/web/run.sh $(WEB_BUILD) $(BUILD)

# The web build's figures: its size, its first picture and its frames beside the native ones.
web-bench: build web
	./tests/web/run.sh $(WEB_BUILD) $(BUILD) bench

# The Debian packages of the game and of the score server, built in build-package in Debian's
# places for a game and with the distribution's compiler flags (hardened, fortified, with
# link-time optimisation); then the checks a distribution runs over them.
PACKAGE_OPTIONS = -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_BUILD_TYPE=None -DZINTARO_BUILD_TESTS=OFF \
  -DZINTARO_BUILD_BENCH=OFF -DZINTARO_BUILD_SERVER=ON -DZINTARO_INSTALL_GAMEDIR=games \
  -DZINTARO_INSTALL_RESOURCEDIR=share/games/zintaro
DISTRIBUTION_FLAGS = export DEB_BUILD_MAINT_OPTIONS="hardening=+all optimize=+lto"; \
  export CPPFLAGS="$$(dpkg-buildflags --get CPPFLAGS)"; \
  export CFLAGS="$$(dpkg-buildflags --get CFLAGS) $$CPPFLAGS"; \
  export CXXFLAGS="$$(dpkg-buildflags --get CXXFLAGS) $$CPPFLAGS"; \
  export LDFLAGS="$$(dpkg-buildflags --get LDFLAGS)"
package:
	@$(SETUP) play server package
	@test -f build-package/build.ninja || { $(DISTRIBUTION_FLAGS); \
	  cmake -S . -B build-package -G Ninja $(PACKAGE_OPTIONS) $(CMAKE_FLAGS); }
	cmake --build build-package -j $(JOBS)
	cd build-package && cpack
package-check: package
	@$(SETUP) package-checks
	./tools/check_packages.sh build-package

# The sanitizers make the compiler see conversions the plain build does not; warnings are the
# plain build's business, so they do not stop a sanitized one.
SANITIZED_WARNINGS = -DZINTARO_WERROR=OFF

# The tests of everything that runs on more than one thread, built with the thread sanitizer.
tsan: setup
	cmake -S . -B build-tsan -G Ninja -DZINTARO_TSAN=ON -DZINTARO_BUILD_BENCH=OFF $(CMAKE_FLAGS) \
	  $(SANITIZED_WARNINGS)
	cmake --build build-tsan --target zintaro_tests zintaro_server_tests -j $(JOBS)
	TSAN_OPTIONS=halt_on_error=1 ./build-tsan/tests/zintaro_tests \
	  --gtest_filter='HttpClient.*:Exchange.*:OnlineScores*:SoundDevice*:SoundOutputThreads.*'
	# The score server's event loop hands requests to worker threads and takes their answers back.
	TSAN_OPTIONS=halt_on_error=1 ./build-tsan/server/zintaro_server_tests

# The whole test suite with the address and undefined-behaviour sanitizers; any finding fails
# its test. Lightly optimised, so that it stays quick.
ASAN_FLAGS = -DZINTARO_SANITIZE=address,undefined -DZINTARO_BUILD_BENCH=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g"
asan: setup
	cmake -S . -B build-asan -G Ninja $(ASAN_FLAGS) $(CMAKE_FLAGS) $(SANITIZED_WARNINGS)
	cmake --build build-asan -j $(JOBS)
	cd build-asan && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest --output-on-failure -j $(JOBS)

# Every fuzz target, built by clang with libFuzzer, run for FUZZ_SECONDS each (several at once,
# FUZZ_JOBS at a time) from seeds the game's own writers make; prints what each ran and found.
FUZZ_SECONDS ?= 60
FUZZ_JOBS ?= $(JOBS)
fuzz:
	@$(SETUP) play fuzz
	cmake -S . -B build-fuzz -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	  -DZINTARO_FUZZ=ON $(LEAN_OPTIONS)
	cmake --build build-fuzz --target zintaro_fuzz -j $(JOBS)
	FUZZ_SECONDS=$(FUZZ_SECONDS) FUZZ_JOBS=$(FUZZ_JOBS) ./fuzz/run.sh build-fuzz

# Every fuzz target for an hour, then what they found minimised into the corpus kept in
# fuzz/corpus/, from which the short runs of `make fuzz` start.
fuzz-long:
	$(MAKE) fuzz FUZZ_SECONDS=3600
	./fuzz/keep_corpus.sh build-fuzz

clean:
	rm -rf $(BUILD) build-asan build-tsan build-fuzz build-package $(WEB_BUILD)
