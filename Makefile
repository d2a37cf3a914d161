# The two commands a person needs: `make run` and `make test`.
JOBS ?= $(shell nproc)

.PHONY: deps build test run asan bench fuzz clean

deps:
	@bash scripts/install-deps.sh

build: deps
	cmake --preset default >/dev/null
	cmake --build --preset default -j $(JOBS)

test: build
	ctest --preset default -j $(JOBS)

run: build
	@if [ -n "$$DISPLAY" ] || [ -n "$$WAYLAND_DISPLAY" ]; then \
	  ./build/default/vantolin-app/vantolin; \
	else \
	  echo "No display: running under a virtual X server."; \
	  xvfb-run -a -s "-screen 0 1920x1080x24" ./build/default/vantolin-app/vantolin; \
	fi

asan: deps
	cmake --preset asan >/dev/null
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS)

# Benchmarks in their own Release build; `make test` neither builds nor runs them.
bench: deps
	cmake --preset bench >/dev/null
	cmake --build --preset bench -j $(JOBS) --target vantolin-bench
	./build/bench/benchmarks/vantolin-bench $(BENCH_ARGS)

clean:
	rm -rf build
