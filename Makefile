# Two commands: `make run` and `make test`. Both install whatever Debian packages
# are missing, configure and build; then run the game, or every test.

BUILD    ?= build
WINDOWS_BUILD ?= build-windows
JOBS     ?= $(shell nproc)
SUDO     := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

# Reproducible packages: the same commit gives the same bytes in any folder, on
# any day. Every time stored in the zip, the installer and the .deb is the last
# commit's (outside a git checkout, the changelog's date), exported as Debian's
# SOURCE_DATE_EPOCH to CMake, the packers and CPack; a value already in the
# environment wins.
ifndef SOURCE_DATE_EPOCH
SOURCE_DATE_EPOCH := $(shell { [ -e .git ] && git log -1 --format=%ct; } 2>/dev/null || \
                             dpkg-parsechangelog -l dist/changelog -STimestamp 2>/dev/null)
endif
export SOURCE_DATE_EPOCH

# What the game needs to build and run (`make run` installs only these): the
# compiler, CMake, SDL2 and its satellites (SDL2_mixer brings mpg123), fontconfig
# with a face for the labels, and Xlib (the error box asks the X server which
# keys are down).
GAME_PACKAGES := build-essential cmake pkg-config \
                 libsdl2-dev libsdl2-mixer-dev libsdl2-ttf-dev libfontconfig-dev fonts-dejavu-core \
                 libmpg123-dev libx11-dev
# What the tests and benchmarks need besides (`make test`, `make check`, `make
# build`): GoogleTest and Google Benchmark; Xvfb and the X tools that drive and
# photograph the real window; tesseract reads the error box's text; openbox and
# weston are the window manager and the Wayland session; strace and bindfs
# delay and move the music file; desktop-file-utils, appstream and mandoc check
# the installed files; clang-format and clang-tidy check the sources.
TEST_PACKAGES := libgtest-dev libbenchmark-dev \
                 xvfb xdotool x11-utils x11-xserver-utils imagemagick tesseract-ocr openbox weston \
                 desktop-file-utils appstream mandoc strace bindfs clang-format clang-tidy
PACKAGES := $(GAME_PACKAGES) $(TEST_PACKAGES)
# The sanitizer build and the fuzz target: clang with its sanitizer and libFuzzer
# runtimes, llvm-14 for the symbolizer that names functions in their reports;
# GNU time for the soak's peak memory.
SANITIZE_PACKAGES := clang-14 libclang-rt-14-dev llvm-14 time
# The Windows build (`make windows`, and its tests in `make test-windows`): Debian's
# MinGW-w64, the tools that fetch, unpack and build the libraries' Debian source
# packages, the packers, and Wine to run the result.
WINDOWS_PACKAGES := g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-x86-64-dev \
                    patch xz-utils bzip2 make \
                    nsis zip unzip imagemagick wine wine64
# The browser's build (`make web`) and its tests: Debian's Emscripten, the
# source packages' tools as for Windows, hb-subset to cut the page's faces to
# the labels' characters, zopflipng to recompress its icons, and the headless
# browser the tests drive.
WEB_PACKAGES := emscripten patch xz-utils bzip2 make libharfbuzz-bin zopfli chromium chromium-driver python3-selenium
WEB_BUILD ?= build-web
WEB_PORT ?= 8031
# Only the asset generators need these (`make assets`).
ASSET_PACKAGES := libmp3lame-dev libfreetype-dev zlib1g-dev lame

.PHONY: run test check lint build build-game configure configure-game deps asset-deps assets bench screenshot clean install uninstall package deb \
        sanitize-build fuzz soak windows test-windows bench-windows web test-web serve-web bench-web

# Only what the game needs (the game and its launcher, which builds the game):
# a newcomer sees the window long before the tests would have built.
run: configure-game
	cmake --build $(BUILD) -j $(JOBS) --target corvane
	$(BUILD)/corvane

# Every test, the Windows programs' under Wine included (label windows), the
# web page's in headless Chromium (label web), and two clean builds of the
# packages compared (label reproducible).
test: build sanitize-build windows web
	@$(MAKE) --no-print-directory deps PACKAGES="$(DEB_PACKAGES)"
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	$(SANITIZE_ENV) ctest --test-dir $(SANITIZE_BUILD) --output-on-failure -j $(JOBS) -L '$(SANITIZE_LABELS)'

# The inner loop: the tests labelled unit (no display, no real time; well under
# a minute), after building what changed.
check: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) -L unit

# clang-tidy over the sources (.clang-tidy) and clang-format's check
# (.clang-format), as the code passes them now.
lint: configure
	JOBS=$(JOBS) tools/lint.sh $(BUILD)

# The Linux tree knows where the Windows and web trees are, so its ctest runs the
# windows and web tests too (they skip while those are not built).
build: configure
	cmake --build $(BUILD) -j $(JOBS)

# The tests and the benchmarks are asked for by name here; `make run`'s
# configure leaves them to CMake, which builds them only where GoogleTest is
# installed, so a first run needs none of the test tools.
CONFIGURE = cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  $(if $(CCACHE),-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

configure: deps
	$(CONFIGURE) -DBUILD_TESTING=ON -DCORVANE_BUILD_BENCHMARKS=ON \
	  -DCORVANE_WINDOWS_BUILD=$(abspath $(WINDOWS_BUILD)) -DCORVANE_WEB_BUILD=$(abspath $(WEB_BUILD))

configure-game:
	@$(MAKE) --no-print-directory deps PACKAGES="$(GAME_PACKAGES)"
	$(CONFIGURE)

# The programs without the test tools (the tests too where they are configured):
# what `make install` installs.
build-game: configure-game
	cmake --build $(BUILD) -j $(JOBS)

# corvane.exe and corvane-sim.exe cross-built for 64-bit Windows, packed as a
# zip and an installer in $(WINDOWS_BUILD)/. The libraries are built from
# Debian's source packages once, into a cache outside the tree (see
# tools/windows/deps.sh); the first run takes a while. The SHA-256 sums of the
# programs and the packages end the output (and are kept in SHA256SUMS there).
windows: deps
	@$(MAKE) --no-print-directory deps PACKAGES="$(WINDOWS_PACKAGES)"
	prefix=$$(JOBS=$(JOBS) tools/windows/deps.sh) && \
	cmake -S . -B $(WINDOWS_BUILD) -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-w64-x86_64.cmake \
	  -DCMAKE_PREFIX_PATH="$$prefix" -DCORVANE_DEPS_PREFIX="$$prefix" \
	  $(if $(CCACHE),-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache) \
	  -DBUILD_TESTING=OFF -DCORVANE_BUILD_BENCHMARKS=OFF
	cmake --build $(WINDOWS_BUILD) -j $(JOBS)
	@echo "SHA-256 ($(WINDOWS_BUILD)/SHA256SUMS):" && cat $(WINDOWS_BUILD)/SHA256SUMS

# Only the Windows programs' tests under Wine (`make test` runs them with the rest).
test-windows: build windows
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) -L windows

# The game as a web page in $(WEB_BUILD)/site/: only the page's files (index.html,
# its script, corvane.js, corvane.wasm, the manifest, icons and service worker),
# a static folder any web server can host (see docs/web.md).
# The libraries are built from Debian's source packages once, into a cache
# outside the tree (tools/web/deps.sh); the first run takes a while.
web: deps
	@$(MAKE) --no-print-directory deps PACKAGES="$(WEB_PACKAGES)"
	prefix=$$(JOBS=$(JOBS) tools/web/deps.sh) && \
	NODE_PATH=/usr/share/nodejs emcmake cmake -S . -B $(WEB_BUILD) -DCMAKE_BUILD_TYPE=Release \
	  -DCORVANE_DEPS_PREFIX="$$prefix" -DBUILD_TESTING=OFF -DCORVANE_BUILD_BENCHMARKS=OFF \
	  $(if $(CCACHE),-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
	NODE_PATH=/usr/share/nodejs cmake --build $(WEB_BUILD) -j $(JOBS)
	@cd $(WEB_BUILD) && find site -type f | LC_ALL=C sort | xargs sha256sum > SHA256SUMS && \
	  echo "SHA-256 ($(WEB_BUILD)/SHA256SUMS):" && cat SHA256SUMS

# Only the page's tests in headless Chromium.
test-web: build web
	ctest --test-dir $(BUILD) --output-on-failure -L web

# The page's figures beside a floor page's in headless Chromium (bench/web/bench.py),
# then its first frame, bytes and CPU while playing beside the least pages'
# (bench/web/load.py), and the check of long recordings (bench/web/check.py);
# BEFORE=another web build measures that one in the same runs.
bench-web: web
	/usr/bin/python3 bench/web/bench.py $(WEB_BUILD)
	/usr/bin/python3 bench/web/load.py $(WEB_BUILD) $(if $(BEFORE),--before $(BEFORE))
	/usr/bin/python3 bench/web/check.py $(WEB_BUILD) $(if $(BEFORE),--before $(BEFORE))

# The page on http://127.0.0.1:$(WEB_PORT)/ until interrupted: the site folder
# only, never the build tree around it.
serve-web: web
	cd $(WEB_BUILD)/site && python3 -m http.server --bind 127.0.0.1 $(WEB_PORT)

deps:
	@missing=$$(for p in $(PACKAGES); do \
	    dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q '^install ok installed' || echo $$p; \
	  done); \
	if [ -n "$$missing" ]; then \
	  echo "Installing missing packages:" $$missing; \
	  $(SUDO) apt-get update && \
	  DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y --no-install-recommends $$missing; \
	fi

asset-deps:
	@$(MAKE) --no-print-directory deps PACKAGES="$(ASSET_PACKAGES)"

# Regenerate the committed artwork and music from our own generators.
assets: asset-deps build
	$(BUILD)/artgen assets
	$(BUILD)/musicgen assets/Intro.mp3

bench: build
	$(BUILD)/bench/corvane-bench
	bench/sim_run.sh $(BUILD)/corvane-sim
	bench/live_scaled.sh $(BUILD)/corvane $(BUILD)/bench/corvane-floor assets/Intro.mp3
	bench/smooth.sh $(BUILD)/corvane $(BUILD)/bench/corvane-floor assets/Intro.mp3
	bench/replay_costs.sh $(BUILD)/corvane
	launcher=$$(mktemp -d) && cp $(BUILD)/corvane "$$launcher/" && \
	  $(BUILD)/bench/corvane-signal-window "$$launcher/corvane"; rm -rf "$$launcher"

# The Windows build's figures under Wine, beside the Linux build's.
bench-windows: build windows
	bench/windows.sh $(BUILD)/corvane-sim $(WINDOWS_BUILD) $(CURDIR)/$(BUILD)/tests/wine-prefix

# A screenshot of the real window for the README (needs Xvfb).
screenshot: build
	tools/screenshot.sh $(BUILD)/corvane docs/screenshot.png

# The unit tests, corvane-sim and the fuzz target built with AddressSanitizer
# and UndefinedBehaviorSanitizer (clang, for libFuzzer) in a folder of their own.
# There `make test` runs the tests labelled unit and playback (the music player on
# SDL's disk driver), 30 seconds of fuzzing from fuzz/seeds and the sanitized game
# closed by signals (label sanitize); `make soak` runs every window test there
# too. fontconfig's and libdbus's own leaks are suppressed by tests/lsan.supp.
SANITIZE_BUILD ?= build-asan
SANITIZE_LABELS := unit|fuzz|playback|sanitize
SANITIZE_ENV   := ASAN_SYMBOLIZER_PATH=/usr/lib/llvm-14/bin/llvm-symbolizer \
                  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 \
                  UBSAN_OPTIONS=print_stacktrace=1
CCACHE         := $(shell command -v ccache)
FUZZ_TIME      ?= 600

sanitize-build: deps
	@$(MAKE) --no-print-directory deps PACKAGES="$(SANITIZE_PACKAGES)"
	cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
	  $(if $(CCACHE),-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache) \
	  -DCORVANE_SANITIZE=ON -DCORVANE_FUZZ=ON -DCORVANE_BUILD_BENCHMARKS=OFF
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)

# FUZZ_TIME seconds (default 10 minutes) of fuzzing; new inputs are kept in
# $(SANITIZE_BUILD)/fuzz/corpus-long, a failing one is saved there as crash-*.
fuzz: sanitize-build
	@cd $(SANITIZE_BUILD)/fuzz && mkdir -p corpus-long && \
	  echo "Fuzzing for $(FUZZ_TIME) s (log: $(SANITIZE_BUILD)/fuzz/fuzz.log)" && \
	  $(SANITIZE_ENV) ./corvane_fuzz -max_total_time=$(FUZZ_TIME) -print_final_stats=1 -dict=$(CURDIR)/fuzz/script.dict \
	    -artifact_prefix=$(CURDIR)/$(SANITIZE_BUILD)/fuzz/ corpus-long $(CURDIR)/fuzz/seeds >fuzz.log 2>&1; \
	  status=$$?; \
	  grep -E '^#[0-9]+[[:space:]]+(INITED|DONE)|^stat::|ERROR|SUMMARY|invariant broken|Test unit written' fuzz.log; \
	  echo "coverage: $$(grep -oE 'cov: [0-9]+ ft: [0-9]+' fuzz.log | tail -n 1) (edges, features);" \
	       "corpus: $$(ls corpus-long | wc -l) inputs"; \
	  exit $$status

# Ten million autopilot ticks in corvane-sim: speed, peak memory, the trail's size.
soak: build
	@$(MAKE) --no-print-directory deps PACKAGES="$(SANITIZE_PACKAGES)"
	tools/soak.sh $(BUILD)/corvane-sim 10000000
	@$(MAKE) --no-print-directory sanitize-build
	$(SANITIZE_ENV) ctest --test-dir $(SANITIZE_BUILD) --output-on-failure -L window

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(WINDOWS_BUILD) $(WEB_BUILD)

# Installing: `make install` (PREFIX, default /usr/local; DESTDIR honoured);
# `make uninstall` removes exactly what the last `make install` wrote, listed in
# $(BUILD)/installed.txt (cmake's own manifest is rewritten by every install,
# the tests' included). `make package` builds the programs afresh in
# $(PACKAGE_BUILD)/ with Debian's hardening flags (dpkg-buildflags, all of
# them: fortify, stack protector, relro with bind-now, PIE), makes the Debian
# package there (its SHA-256 sum printed and kept in SHA256SUMS there) and checks
# it with lintian --pedantic; `make deb` stops before lintian.
PREFIX ?= /usr/local
# The .deb needs dpkg-dev and file (`make test` builds it twice, to compare);
# lintian checks it, with man-db for the manual pages.
DEB_PACKAGES := dpkg-dev file
PACKAGE_PACKAGES := $(DEB_PACKAGES) lintian man-db
PACKAGE_BUILD ?= build-package
# CMake reads no CPPFLAGS, so the preprocessor's flags (fortify) join the compilers'.
DEB_FLAGS = DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get

install: build-game
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"
	sed 's|^|$(DESTDIR)|' $(BUILD)/install_manifest.txt > $(BUILD)/installed.txt

uninstall:
	@[ -f $(BUILD)/installed.txt ] || { echo "nothing installed from $(BUILD)"; exit 1; }
	xargs -d '\n' rm -f -- < $(BUILD)/installed.txt
	sed -n -e 's|/doc/corvane/copyright$$|/doc/corvane|p' -e 's|/libexec/corvane/corvane$$|/libexec/corvane|p' \
	  $(BUILD)/installed.txt | xargs -r -d '\n' rmdir --ignore-fail-on-non-empty --
	rm $(BUILD)/installed.txt

package: deb
	@$(MAKE) --no-print-directory deps PACKAGES="$(PACKAGE_PACKAGES)"
	lintian --pedantic --fail-on error,warning,pedantic $(PACKAGE_BUILD)/corvane_*.deb

deb: deps
	@$(MAKE) --no-print-directory deps PACKAGES="$(DEB_PACKAGES)"
	CFLAGS="$$($(DEB_FLAGS) CFLAGS) $$($(DEB_FLAGS) CPPFLAGS)" \
	CXXFLAGS="$$($(DEB_FLAGS) CXXFLAGS) $$($(DEB_FLAGS) CPPFLAGS)" \
	ASMFLAGS="$$($(DEB_FLAGS) ASFLAGS)" LDFLAGS="$$($(DEB_FLAGS) LDFLAGS)" \
	  cmake -S . -B $(PACKAGE_BUILD) -DCMAKE_BUILD_TYPE=None -DBUILD_TESTING=OFF -DCORVANE_BUILD_BENCHMARKS=OFF \
	  $(if $(CCACHE),-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
	cmake --build $(PACKAGE_BUILD) -j $(JOBS)
	rm -f $(PACKAGE_BUILD)/corvane_*.deb
# The umask decides the modes of the folders and the control files in the archive.
	cd $(PACKAGE_BUILD) && umask 022 && cpack -G DEB
	@cd $(PACKAGE_BUILD) && sha256sum corvane_*.deb > SHA256SUMS && \
	  echo "SHA-256 ($(PACKAGE_BUILD)/SHA256SUMS):" && cat SHA256SUMS
