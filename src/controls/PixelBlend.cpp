/*
 * Blends rows of premultiplied pixels with the widest instructions the processor can run, giving
 * equal results whichever is used. Over and OverMirrored call through the entry held by Chosen,
 * which is the first of kKinds that Runs accepts and stays until Use replaces it. Each vector
 * routine handles whole groups of pixels and passes the rest of the row to the next narrower one,
 * down to OverPixel.
 */
#include "controls/PixelBlend.h"

#include <cstring>
#include <iterator>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#define FINNWICK_HAVE_AVX2 1
#endif

namespace PixelBlend {

namespace {

// c * a / 255 for each of the four channels, rounded as the toolkit rounds.
inline quint32 ByteMul(quint32 x, quint32 a) {
    // Two channels are multiplied at once, each in 16 bits of its own. Adding t >> 8 and 0x80
    // before the last shift divides by 255 with rounding: 200 * 127 = 25400, plus 99 and 128 is
    // 25627, and >> 8 gives 100. The largest sum, 65025 + 254 + 128, stays below 65536, so nothing
    // carries into the other channel.
    quint32 rb = (x & 0x00ff00ffu) * a;
    rb = ((rb + ((rb >> 8) & 0x00ff00ffu) + 0x00800080u) >> 8) & 0x00ff00ffu;
    quint32 ag = ((x >> 8) & 0x00ff00ffu) * a;
    ag = (ag + ((ag >> 8) & 0x00ff00ffu) + 0x00800080u) & 0xff00ff00u;
    return ag | rb;
}

// Needs premultiplied input: with no channel of s above its alpha, the sum cannot carry into the
// next channel. For s = 0x80400000 over d = 0xff0000ff, d is scaled by 127 to 0x7f00007f and the
// result is 0xff40007f.
inline quint32 OverPixel(quint32 s, quint32 d) {
    if (s >= 0xff000000u) return s;
    if (s == 0) return d;
    return s + ByteMul(d, 255 - (s >> 24));
}

void OverPlain(quint32* dst, const quint32* src, int n) {
    for (int i = 0; i < n; ++i) dst[i] = OverPixel(src[i], dst[i]);
}

void OverMirroredPlain(quint32* dst, const quint32* src, int n) {
    for (int i = 0; i < n; ++i) dst[i] = OverPixel(src[-i], dst[i]);
}

#if defined(__SSE2__)
// Four pixels: s + d * (255 - alpha of s) / 255, each channel in a 16-bit lane.
inline __m128i Over4(__m128i s, __m128i d) {
    const __m128i rbMask = _mm_set1_epi32(0x00ff00ff);
    __m128i ia = _mm_srli_epi32(s, 24);
    // Alpha is copied into both halves of its pixel, so that each 16-bit lane has the factor 255 -
    // alpha.
    ia = _mm_sub_epi16(_mm_set1_epi16(255), _mm_or_si128(ia, _mm_slli_epi32(ia, 16)));
    __m128i rb = _mm_mullo_epi16(_mm_and_si128(d, rbMask), ia);
    __m128i ag = _mm_mullo_epi16(_mm_srli_epi16(d, 8), ia);
    const __m128i half = _mm_set1_epi16(0x80);
    rb = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(rb, _mm_srli_epi16(rb, 8)), half), 8);
    ag = _mm_andnot_si128(rbMask, _mm_add_epi16(_mm_add_epi16(ag, _mm_srli_epi16(ag, 8)), half));
    return _mm_add_epi8(s, _mm_or_si128(ag, rb));
}

// Stores s over the four pixels at `dst`: nothing where all four are clear, a copy where all
// four are opaque (most of a fish's pixels are one or the other).
inline void Store4(quint32* dst, __m128i s) {
    const __m128i alpha = _mm_set1_epi32(int(0xff000000u));
    const __m128i a = _mm_and_si128(s, alpha);
    // Alpha alone decides, since a premultiplied pixel with alpha 0 has no colour either. A mixed
    // group goes through Over4 whole, where alpha 0 keeps d and alpha 255 clears it.
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, _mm_setzero_si128())) == 0xffff) return;
    __m128i* to = reinterpret_cast<__m128i*>(dst);
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, alpha)) == 0xffff)
        _mm_storeu_si128(to, s);
    else
        _mm_storeu_si128(to, Over4(s, _mm_loadu_si128(to)));
}

void OverSse2(quint32* dst, const quint32* src, int n) {
    int i = 0;
    for (; i + 4 <= n; i += 4)
        Store4(dst + i, _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i)));
    OverPlain(dst + i, src + i, n - i);
}

void OverMirroredSse2(quint32* dst, const quint32* src, int n) {
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        // Loads run upwards in memory, so the first group holds src[-3] to src[0]; the shuffle
        // then puts src[0] first.
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src - i - 3));
        Store4(dst + i, _mm_shuffle_epi32(s, _MM_SHUFFLE(0, 1, 2, 3)));
    }
    OverMirroredPlain(dst + i, src - i, n - i);
}
#endif

#if FINNWICK_HAVE_AVX2
// The arithmetic of Over4 on eight pixels. The target attribute allows AVX2 here in a build for
// lesser processors, so this may run only where Runs has accepted the kind.
__attribute__((target("avx2"))) inline __m256i Over8(__m256i s, __m256i d) {
    const __m256i rbMask = _mm256_set1_epi32(0x00ff00ff);
    __m256i ia = _mm256_srli_epi32(s, 24);
    ia = _mm256_sub_epi16(_mm256_set1_epi16(255), _mm256_or_si256(ia, _mm256_slli_epi32(ia, 16)));
    __m256i rb = _mm256_mullo_epi16(_mm256_and_si256(d, rbMask), ia);
    __m256i ag = _mm256_mullo_epi16(_mm256_srli_epi16(d, 8), ia);
    const __m256i half = _mm256_set1_epi16(0x80);
    rb = _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(rb, _mm256_srli_epi16(rb, 8)), half),
                           8);
    ag = _mm256_andnot_si256(
        rbMask, _mm256_add_epi16(_mm256_add_epi16(ag, _mm256_srli_epi16(ag, 8)), half));
    return _mm256_add_epi8(s, _mm256_or_si256(ag, rb));
}

__attribute__((target("avx2"))) inline void Store8(quint32* dst, __m256i s) {
    const __m256i alpha = _mm256_set1_epi32(int(0xff000000u));
    if (_mm256_testz_si256(s, alpha)) return;  // all clear
    __m256i* to = reinterpret_cast<__m256i*>(dst);
    if (_mm256_testc_si256(s, alpha))  // all opaque
        _mm256_storeu_si256(to, s);
    else
        _mm256_storeu_si256(to, Over8(s, _mm256_loadu_si256(to)));
}

__attribute__((target("avx2"))) void OverAvx2(quint32* dst, const quint32* src, int n) {
    int i = 0;
    for (; i + 8 <= n; i += 8)
        Store8(dst + i, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i)));
    // At most seven pixels are left: a row of 15 is done as 8, 4 and 3.
    OverSse2(dst + i, src + i, n - i);
}

__attribute__((target("avx2"))) void OverMirroredAvx2(quint32* dst, const quint32* src, int n) {
    // The highest lane is named first, so lane 0 takes pixel 7. This permutation crosses the two
    // 128-bit halves, which a shuffle as in OverMirroredSse2 would not.
    const __m256i reverse = _mm256_set_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src - i - 7));
        Store8(dst + i, _mm256_permutevar8x32_epi32(s, reverse));
    }
    OverMirroredSse2(dst + i, src - i, n - i);
}
#endif

using RowFunction = void (*)(quint32*, const quint32*, int);
struct Functions {
    RowFunction over, overMirrored;
    const char* kind;
};

// Each kind this build has, the best first.
constexpr Functions kKinds[] = {
#if FINNWICK_HAVE_AVX2
    {OverAvx2, OverMirroredAvx2, "avx2"},
#endif
#if defined(__SSE2__)
    {OverSse2, OverMirroredSse2, "sse2"},
#endif
    {OverPlain, OverMirroredPlain, "plain"},
};

bool Runs(const Functions& functions) {
#if FINNWICK_HAVE_AVX2
    if (functions.over == OverAvx2) {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2");
    }
#endif
    (void)functions;
    return true;
}

Functions Best() {
    for (const Functions& functions : kKinds)
        if (Runs(functions)) return functions;
    return kKinds[std::size(kKinds) - 1];
}

// Best runs once, at the first call. The reference lets Use assign a new entry, so switch only
// while no other thread is blending.
Functions& Chosen() {
    static Functions functions = Best();
    return functions;
}

}  // namespace

void Over(quint32* dst, const quint32* src, int n) {
    Chosen().over(dst, src, n);
}

void OverMirrored(quint32* dst, const quint32* src, int n) {
    Chosen().overMirrored(dst, src, n);
}

const char* Kind() {
    return Chosen().kind;
}

bool Use(const char* kind) {
    if (!kind) {
        Chosen() = Best();
        return true;
    }
    // An unknown kind, or one this processor lacks, leaves the current choice as it was.
    for (const Functions& functions : kKinds) {
        if (std::strcmp(functions.kind, kind) == 0 && Runs(functions)) {
            Chosen() = functions;
            return true;
        }
    }
    return false;
}

}  // namespace PixelBlend
