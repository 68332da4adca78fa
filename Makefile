# The two commands of the README, and a few more for developers. CMake does the real work.
BUILD   ?= build
JOBS    ?= $(shell nproc)
CMAKE_FLAGS ?=
ifeq ($(CI),true)
  CMAKE_FLAGS += -DZINTARO_WERROR=ON
endif

.PHONY: play test bench build setup clean tsan

play: build
	./$(BUILD)/zintaro $(ARGS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: build
	cmake --build $(BUILD) --target zintaro_bench -j $(JOBS)
	./$(BUILD)/bench/zintaro_bench

build: setup $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

setup:
	@./tools/setup.sh

# The tests of everything that runs on more than one thread, built with the thread sanitizer.
tsan: setup
	cmake -S . -B build-tsan -G Ninja -DZINTARO_TSAN=ON $(CMAKE_FLAGS)
	cmake --build build-tsan --target zintaro_tests -j $(JOBS)
	TSAN_OPTIONS=halt_on_error=1 ./build-tsan/tests/zintaro_tests --gtest_filter='HttpClient.*:Exchange.*:OnlineScores*'

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

clean:
	rm -rf $(BUILD)
