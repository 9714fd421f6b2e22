// Rows of 32-bit premultiplied ARGB pixels drawn over others (source over), forwards or right
// to left, with the processor's widest vector instructions. The results are exactly the
// toolkit's own for the same pixels, so a picture drawn here or through a painter is the same.
#pragma once

#include <QtGlobal>

namespace PixelBlend {

// dst[i] = src[i] over dst[i], for i in [0, n).
void Over(quint32* dst, const quint32* src, int n);
// dst[i] = src[-i] over dst[i]: the row read right to left from `src` (a mirrored picture).
void OverMirrored(quint32* dst, const quint32* src, int n);
// The instructions in use: "avx2", "sse2" or "plain" (benchmarks, tests).
const char* Kind();
// Uses the code of `kind` from now on, if this processor has it (tests compare each with the
// toolkit); nullptr goes back to the best. False when it has not.
bool Use(const char* kind);

}  // namespace PixelBlend
