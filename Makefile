# Entry points for people and CI. CMake does the building; see CMakePresets.json.
BUILD := build
PREFIX ?= /usr/local
FUZZ_SECONDS ?= 60
# make package ARCH=arm64 (or armhf) cross-builds the packages in build-$(ARCH).
ARCH ?=
# What make install installed, for make uninstall.
INSTALLED_LIST ?= $(BUILD)/installed-files.txt

.PHONY: all deps configure test demo asan fuzz bench hwtest install uninstall package clean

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

# make install PREFIX=/usr DESTDIR=/tmp/stage; CMake places nothing outside $(DESTDIR). The
# programs are installed stripped; the list of what was installed is kept for make uninstall.
install: configure
	cmake --build $(BUILD) -j 2 --target programs desktop_files
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)" --strip
	sed 's|^|$(DESTDIR)|' $(BUILD)/install_manifest.txt >"$(INSTALLED_LIST)"

# Removes the files the last make install installed (with the same BUILD), nothing else.
uninstall:
	@test -f "$(INSTALLED_LIST)" || { echo "make uninstall: no $(INSTALLED_LIST): nothing was installed with make install" >&2; exit 1; }
	xargs -d '\n' rm -fv -- <"$(INSTALLED_LIST)"
	rm -f "$(INSTALLED_LIST)"

# build/zelvora_<version>_<arch>.deb and build/zelvora-cli_<version>_<arch>.deb; with ARCH,
# cross-built with Debian's cross compiler into build-$(ARCH)/ (tools/install-cross-deps
# adds what is missing).
ifeq ($(ARCH),)
package: configure
	cmake --build $(BUILD) -j 2 --target programs desktop_files
	cd $(BUILD) && cpack -G DEB
else
package:
	@tools/install-cross-deps $(ARCH)
	@test -f build-$(ARCH)/CMakeCache.txt || cmake -S . -B build-$(ARCH) \
	    --toolchain cmake/toolchains/$(ARCH).cmake -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DZELVORA_BUILD_TESTS=OFF >/dev/null
	cmake --build build-$(ARCH) -j 2 --target programs desktop_files
	cd build-$(ARCH) && cpack -G DEB
endif

clean:
	rm -rf $(BUILD) build-asan build-fuzz build-arm64 build-armhf
