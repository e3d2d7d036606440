# Two commands: `make run` and `make test`. Both install whatever Debian packages
# are missing, configure and build; then run the game, or every test.

BUILD    ?= build
JOBS     ?= $(shell nproc)
SUDO     := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

# Build and run-time needs of the game, the simulator and the tests.
PACKAGES := build-essential cmake pkg-config \
            libsdl2-dev libsdl2-mixer-dev libsdl2-ttf-dev libfontconfig-dev fonts-dejavu-core libmpg123-dev \
            libgtest-dev libbenchmark-dev \
            xvfb xdotool x11-utils imagemagick sox libsox-fmt-mp3
# Only the asset generators need these (`make assets`).
ASSET_PACKAGES := libmp3lame-dev libfreetype-dev lame

.PHONY: run test build deps asset-deps assets bench screenshot clean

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
