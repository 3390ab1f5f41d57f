# Entry points for people and CI. CMake does the building; see CMakePresets.json.
BUILD := build
PREFIX ?= /usr/local
FUZZ_SECONDS ?= 60
# make package ARCH=arm64 (or armhf) cross-builds the packages in build-$(ARCH).
ARCH ?=
# What make install installed, for make uninstall.
INSTALLED_LIST ?= $(BUILD)/installed-files.txt

.PHONY: all deps configure test demo asan fuzz bench hwtest install uninstall package \
        package-debian13 clean

# Each entry point first installs the Debian packages it needs (as root; otherwise it names the
# command to run) and then configures the build tree it uses, in that order even under make -j.
# tools/configure takes a tree for configured only once CMake has finished with it: a configure
# that failed or was stopped is done again by the next make, never taken for done.
all:
	@tools/install-deps --build
	@tools/configure default
	cmake --build --preset default -j 2 --target programs

configure:
	@tools/configure default

deps:
	@tools/install-deps

test:
	@tools/install-deps
	@tools/configure default
	@tools/run-tests --build

demo:
	@tools/install-deps
	@tools/configure default
	cmake --build --preset default -j 2 --target programs
	@tools/demo

# The same suite, shown the same way, on a build with the sanitizers; any report fails a test.
asan:
	@tools/install-deps
	@tools/configure asan
	@ZELVORA_TEST_PRESET=asan tools/run-tests --build

# Each fuzz target for FUZZ_SECONDS seconds; fails on any finding (see tools/fuzz).
fuzz:
	@tools/install-deps
	@tools/configure fuzz
	cmake --build --preset fuzz -j 2
	@FUZZ_SECONDS=$(FUZZ_SECONDS) tools/fuzz

# zelvora-cli against the real kernel driver of an emulated USB serial adapter, under QEMU.
hwtest:
	@tools/install-deps --hwtest
	@tools/configure default
	cmake --build --preset default -j 2 --target programs
	@tools/hwtest $(BUILD)

bench:
	@tools/install-deps --build
	@tools/configure default
	cmake --build --preset default -j 2
	@tools/bench

# make install PREFIX=/usr DESTDIR=/tmp/stage; CMake places nothing outside $(DESTDIR). The
# programs are installed stripped; the list of what was installed is kept for make uninstall.
install:
	@tools/install-deps --build
	@tools/configure default
	cmake --build $(BUILD) -j 2 --target programs desktop_files
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)" --strip
	sed 's|^|$(DESTDIR)|' $(BUILD)/install_manifest.txt >"$(INSTALLED_LIST)"

# Removes the files the last make install installed (with the same BUILD), nothing else.
uninstall:
	@test -f "$(INSTALLED_LIST)" || { echo "make uninstall: no $(INSTALLED_LIST): nothing was installed with make install" >&2; exit 1; }
	xargs -d '\n' rm -fv -- <"$(INSTALLED_LIST)"
	rm -f "$(INSTALLED_LIST)"

# build/zelvora_<version>_<arch>.deb and build/zelvora-cli_<version>_<arch>.deb, built against this
# system's libraries and versioned for its release (1.23+deb12 on Debian 12); with ARCH,
# cross-built with Debian's cross compiler into build-$(ARCH)/ (tools/install-cross-deps
# adds what is missing).
ifeq ($(ARCH),)
package:
	@tools/install-deps --package
	@tools/configure default
	cmake --build $(BUILD) -j 2 --target programs desktop_files
	cd $(BUILD) && cpack -G DEB
else
package:
	@tools/install-cross-deps $(ARCH)
	@tools/configure --cross $(ARCH)
	cmake --build build-$(ARCH) -j 2 --target programs desktop_files
	cd build-$(ARCH) && cpack -G DEB
endif

# The packages for Debian 13, built against its own libraries in a Debian 13 root that is kept in
# build-debian13/ (tools/debian13-packages): build-debian13/<arch>/zelvora_<version>+deb13_<arch>.deb
# and zelvora-cli's, for ARCH (amd64, arm64 or armhf; this machine's when not given).
package-debian13:
	@tools/debian13-packages $(ARCH)

# --one-file-system: a Debian 13 root's mounts, if a build was killed before it undid them,
# are not followed.
clean:
	rm -rf --one-file-system $(BUILD) build-asan build-fuzz build-arm64 build-armhf build-debian13
