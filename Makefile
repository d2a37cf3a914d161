# The two commands a person needs: `make run` and `make test`.
JOBS ?= $(shell nproc)

.PHONY: deps build test run asan asan-unit tsan tsan-threads bench bench-goals fuzz fuzz-run fuzz-coverage clean

deps:
	@bash scripts/install-deps.sh

build: deps
	cmake --preset default >/dev/null
	cmake --build --preset default -j $(JOBS)

test: build
	rm -rf build/default/test-tmp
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

tsan: deps
	cmake --preset tsan >/dev/null
	cmake --build --preset tsan -j $(JOBS)
	ctest --preset tsan -j $(JOBS)

# Only what runs threads, under ThreadSanitizer: the workers, remotes and channels, the MCP server
# and its outside clients, the window loop; builds only the programs those tests need.
tsan-threads: deps
	cmake --preset tsan >/dev/null
	cmake --build --preset tsan-threads -j $(JOBS)
	ctest --preset tsan-threads -j $(JOBS)

# What CI runs under the sanitizers: the unit tests of every library in the asan build, which
# builds only the programs they run (not the program, its window tests or the replay check).
asan-unit: deps
	cmake --preset asan >/dev/null
	cmake --build --preset asan -j $(JOBS) --target unit-programs
	ctest --preset asan -j $(JOBS) -L unit

# The libFuzzer targets (clang); not part of `make test`. Executables land in build/fuzz/<library>/.
fuzz: deps
	cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz -j $(JOBS)

# Runs every fuzzer for FUZZ_SECONDS, each with its corpus under .cache/fuzz/ (seeded by the
# target itself when empty), one allocation at most FUZZ_MALLOC_MB, then the extra flags of its
# <library>/fuzz/<name>.options file, if there is one; FUZZERS picks some by name.
FUZZ_SECONDS ?= 120
FUZZ_MALLOC_MB ?= 2048
FUZZERS ?= _fuzz
fuzz-run: fuzz
	@for f in $$(find build/fuzz -maxdepth 2 -type f -name '*_fuzz' -perm -u+x | grep -E '$(FUZZERS)' | sort); do \
	  n=$$(basename $$f); mkdir -p .cache/fuzz/$$n; \
	  opts=$$(cat $$(basename $$(dirname $$f))/fuzz/$$n.options 2>/dev/null); \
	  echo "fuzz-run: $$n for $(FUZZ_SECONDS) s $$opts"; \
	  $$f -max_total_time=$(FUZZ_SECONDS) -rss_limit_mb=4096 -malloc_limit_mb=$(FUZZ_MALLOC_MB) $$opts \
	    -artifact_prefix=.cache/fuzz/$$n- .cache/fuzz/$$n >.cache/fuzz/$$n.log 2>&1; rc=$$?; \
	  tail -n 3 .cache/fuzz/$$n.log; [ $$rc -eq 0 ] || exit 1; \
	done

# Runs every fuzzer (FUZZERS picks some) for FUZZ_COVERAGE_SECONDS from the seeds it makes, in a
# fresh corpus under .cache/fuzz-coverage/ (never fuzz-run's), FUZZ_JOBS at a time, then replays each
# final corpus with -print_coverage=1 and prints the edges reached of the total per source file of
# the repository; FUZZ_COVERAGE_FILES (a,b,...) keeps the files whose paths end so.
FUZZ_COVERAGE_SECONDS ?= 60
FUZZ_JOBS ?= 4
FUZZ_COVERAGE_FILES ?=
fuzz-coverage: fuzz
	@rm -rf .cache/fuzz-coverage; mkdir -p .cache/fuzz-coverage
	@find build/fuzz -maxdepth 2 -type f -name '*_fuzz' -perm -u+x | grep -E '$(FUZZERS)' | sort | \
	  xargs -P $(FUZZ_JOBS) -I{} sh scripts/fuzz-coverage-one.sh {} $(FUZZ_COVERAGE_SECONDS) $(FUZZ_MALLOC_MB)
	@/usr/bin/python3 scripts/fuzz-coverage.py --files '$(FUZZ_COVERAGE_FILES)' .cache/fuzz-coverage/*.coverage

# Benchmarks in their own Release build; `make test` neither builds nor runs them. They run under a
# virtual X server, as the Images frames are timed in a real window. Each word of BENCH_ARGS reaches
# the benchmark as it is, so a filter such as 'A|B' is no shell pipe.
bench: deps
	cmake --preset bench >/dev/null
	cmake --build --preset bench -j $(JOBS) --target vantolin-bench
	scripts/with-xvfb.sh ./build/bench/benchmarks/vantolin-bench $(foreach a,$(BENCH_ARGS),'$(a)')

# Only the pairs the speed goals are judged by, each ours beside its peer in the one run, medians
# of five taken in an interleaved order (each pair's repetitions mixed with its peer's, the 3D views'
# with Blender's), each side with what it wrote (bytes, pixels, triangles, error) beside its time:
# the palette quality table against pngquant, the match (plain, Bayer, Floyd-Steinberg), the
# Floyd-Steinberg pass beside libimagequant's dithered remap on the same palette, the match and the
# palette at three image sizes (per pixel, the palette beside pngquant) and on a photo of just under
# the exact histogram's 524,288 colours, the memory-bound passes beside a copy, JPEG and WebP
# encoding beside libjpeg-turbo and libwebp in this process, file to file against pngquant (in this
# process and as whole processes, one photo and 200 small files, and the same on a second
# generator's noise-and-edges photo and 200 varied files; the in-process run with its longest step,
# the wait input can meet while a batch runs), the program left idle, Lanczos and the environment
# maps against their tools, Draco and the simplifier against theirs, the Models job against
# gltfpack, GLB read and write against glTF-Transform inside one node process and as a whole
# process, the 3D views beside Blender's workbench on the same scenes, the AO rays against Embree.
BENCH_GOALS ?= ^BM_Match/method:(0|1|2)/colours:256|^BM_LibimagequantRemapDither/|^BM_(BuildPalette|Pngquant)Dense/|^BM_(JpegEncode|LibjpegTurboEncode|WebpEncode|LibwebpEncode)/|^BM_MatchMethodSizes/side:2048/method:1|^BM_(Match|BuildPalette|Pngquant)Sizes/|^BM_(CopyPixels|MapChannels|AlphaSettings)/|^BM_(Pngquant|PaletteFileToFile)/colours:256|^BM_Program(Batch|Pngquant)(Photo|Small|Edges|Varied)|^BM_ProgramIdle|^BM_(BatchDefaultProfile|PngquantFileByFile)|^BM_EnvMapsConvertExrFile|^BM_ExrenvmapCube512|^BM_Resample(PngFileToFile|ImageMagickPng)/job:0|^BM_(CompressWithDraco|DracoEncoderPly|GltfTransformDraco)|^BM_(ReadWeldSimplifyWriteGrid|GltfpackSimplifyGrid)|^BM_ModelsJob(OptimizeGrid|GltfpackGrid)/|^BM_ReadWriteGlb/files:1/|^BM_GltfTransform(ReadWriteGlb|CopyGrid)/|^BM_View(Frame(MillionGrid|50kTriangles)|FrameBlenderWorkbench|erFrame(MillionGrid|25kPair))/|^BM_Qesh(TriangleMesh|PoseAndSkin|Reduce255)|^BM_GltfTransformResample255|^BM_GltfTo(Bundle|GlbRoundTrip|GlbPeer)|^BM_AnimationPose(PrepareClipDraw|SkinDistinctWeights|BlenderFrameSet)|^BM_Ao(NearestHit|EmbreeIntersect1)/
bench-goals: deps
	cmake --preset bench >/dev/null
	cmake --build --preset bench -j $(JOBS) --target vantolin-bench
	scripts/with-xvfb.sh ./build/bench/benchmarks/vantolin-bench '--benchmark_filter=$(BENCH_GOALS)' \
	  --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true

clean:
	rm -rf build
