# Two commands: `make run` and `make test`. Both install whatever Debian packages
# are missing, configure and build; then run the game, or every test.

BUILD    ?= build
JOBS     ?= $(shell nproc)
SUDO     := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

# Build and run-time needs of the game, the simulator and the tests.
PACKAGES := build-essential cmake pkg-config \
            libsdl2-dev libsdl2-mixer-dev libsdl2-ttf-dev libfontconfig-dev fonts-dejavu-core libmpg123-dev \
            libgtest-dev libbenchmark-dev \
            xvfb xdotool x11-utils imagemagick tesseract-ocr libx11-dev \
            desktop-file-utils appstream mandoc
# Only the asset generators need these (`make assets`).
ASSET_PACKAGES := libmp3lame-dev libfreetype-dev zlib1g-dev lame

.PHONY: run test build deps asset-deps assets bench screenshot clean install uninstall package

run: build
	$(BUILD)/corvane

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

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
	bench/live.sh $(BUILD)/corvane

# A screenshot of the real window for the README (needs Xvfb).
screenshot: build
	tools/screenshot.sh $(BUILD)/corvane docs/screenshot.png

clean:
	rm -rf $(BUILD)

# Installing: `make install` (PREFIX, default /usr/local; DESTDIR honoured);
# `make uninstall` removes exactly what the last `make install` wrote, listed in
# $(BUILD)/installed.txt (cmake's own manifest is rewritten by every install,
# the tests' included). `make package` builds the Debian package into $(BUILD)/
# and checks it with lintian.
PREFIX ?= /usr/local
PACKAGE_PACKAGES := dpkg-dev file lintian man-db

install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"
	sed 's|^|$(DESTDIR)|' $(BUILD)/install_manifest.txt > $(BUILD)/installed.txt

uninstall:
	@[ -f $(BUILD)/installed.txt ] || { echo "nothing installed from $(BUILD)"; exit 1; }
	xargs -d '\n' rm -f -- < $(BUILD)/installed.txt
	sed -n 's|/doc/corvane/copyright$$|/doc/corvane|p' $(BUILD)/installed.txt | \
	  xargs -r -d '\n' rmdir --ignore-fail-on-non-empty --
	rm $(BUILD)/installed.txt

package: build
	@$(MAKE) --no-print-directory deps PACKAGES="$(PACKAGE_PACKAGES)"
	rm -f $(BUILD)/corvane_*.deb
	cd $(BUILD) && cpack -G DEB
	lintian --fail-on error $(BUILD)/corvane_*.deb
