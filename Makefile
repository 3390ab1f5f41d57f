# Entry points for people and CI. CMake does the building; see CMakePresets.json.
BUILD := build
PREFIX ?= /usr/local
FUZZ_SECONDS ?= 60

.PHONY: all deps configure test demo asan fuzz bench hwtest install package clean

all: configure
	cmake --build --preset default -j 2 --target programs

configure:
	@test -f $(BUILD)/CMakeCache.txt || cmake --preset default >/dev/null

deps:
	@tools/install-deps

test: deps configure
	@tools/run-tests --build

demo: deps all
	@tools/demo

# The same suite, shown the same way, on a build with the sanitizers; any report fails a test.
asan: deps
	cmake --preset asan >/dev/null
	@ZELVORA_TEST_PRESET=asan tools/run-tests --build

# Each fuzz target for FUZZ_SECONDS seconds; fails on any finding (see tools/fuzz).
fuzz: deps
	cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz -j 2
	@FUZZ_SECONDS=$(FUZZ_SECONDS) tools/fuzz

# zelvora-cli against the real kernel driver of an emulated USB serial adapter, under QEMU.
hwtest: configure
	@tools/install-deps --hwtest
	cmake --build --preset default -j 2 --target programs
	@tools/hwtest $(BUILD)

bench: configure
	cmake --build --preset default -j 2
	@tools/bench

# make install PREFIX=/usr DESTDIR=/tmp/stage; CMake places nothing outside $(DESTDIR).
install: configure
	cmake --build --preset default -j 2 --target programs desktop_files
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

package: configure
	cmake --build --preset default -j 2 --target programs desktop_files
	cd $(BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD) build-asan build-fuzz
