# Thin front over CMake. `make run` builds and starts Ordivo on the demo data folder,
# `make test` builds with the sanitizers and runs every test.
JOBS ?= $(shell nproc)
RELEASE := build/release
TESTBUILD := build/test
BENCHBUILD := build/bench
DEMO := build/demo

.PHONY: all deps build run test bench package demo clean

all: build

deps:
	@bash tools/install-deps.sh

$(RELEASE)/CMakeCache.txt:
	cmake -S . -B $(RELEASE) -DCMAKE_BUILD_TYPE=Release -DORDIVO_TESTS=OFF

build: deps $(RELEASE)/CMakeCache.txt
	cmake --build $(RELEASE) -j $(JOBS)

# The demo data folder is made once and kept between runs: the program fills it from the
# installed assets on its first start and the demo agent gets a season of orders. The head-office
# simulator runs beside it until Ordivo ends.
run: build
	bash tools/head-office/run-demo.sh $(RELEASE) $(DEMO)

# The Debian package: programs in /usr/bin, private libraries in /usr/lib/<triplet>/ordivo, assets
# in /usr/share/ordivo. `apt install ./ordivo_*.deb` installs it.
package: build
	cmake --build $(RELEASE) --target package
	cp -f $(RELEASE)/ordivo_*.deb .

# The package is built first so that its test (lintian, the unpacked programs) runs with the rest.
test: deps package
	cmake -S . -B $(TESTBUILD) -DCMAKE_BUILD_TYPE=Debug -DORDIVO_SANITIZE=ON -DORDIVO_TESTS=ON
	cmake --build $(TESTBUILD) -j $(JOBS)
	cd $(TESTBUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

bench: deps
	cmake -S . -B $(BENCHBUILD) -DCMAKE_BUILD_TYPE=Release -DORDIVO_TESTS=OFF -DORDIVO_BENCH=ON
	cmake --build $(BENCHBUILD) -j $(JOBS)
	bash bench/run-all.sh $(BENCHBUILD)

clean:
	rm -rf build
