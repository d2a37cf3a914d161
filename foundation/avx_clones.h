// The attribute that builds a function twice, for AVX and for any x86-64, the loader picking one
// through an ifunc resolver. ThreadSanitizer instruments that resolver, and the loader runs it
// before the sanitizer has started, so the program dies before main: that build takes the one
// plain function.
#pragma once

#if defined(__SANITIZE_THREAD__)
#define VANTOLIN_AVX_CLONES
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VANTOLIN_AVX_CLONES
#endif
#endif
#ifndef VANTOLIN_AVX_CLONES
#define VANTOLIN_AVX_CLONES gnu::target_clones("avx", "default")
#endif
