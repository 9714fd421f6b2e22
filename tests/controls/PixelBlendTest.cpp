// Rows blended by PixelBlend against the toolkit's own drawing of the same pixels: equal to the
// last bit, forwards and mirrored, for row lengths around every vector width, with the vector
// code the processor has and with the plain code.
#include <gtest/gtest.h>
#include <QImage>
#include <QPainter>

#include <random>

#include "controls/PixelBlend.h"

namespace {

// A row of premultiplied pixels: clear, opaque and in between, as a fish's edges are.
QImage RandomRow(int n, std::mt19937& random) {
    QImage row(std::max(n, 1), 1, QImage::Format_ARGB32_Premultiplied);
    auto* px = reinterpret_cast<quint32*>(row.bits());
    for (int i = 0; i < row.width(); ++i) {
        const int kind = int(random() % 4);
        const quint32 a = kind == 0 ? 0 : kind == 1 ? 255 : random() % 256;
        const auto channel = [&] { return a ? quint32(random() % (a + 1)) : 0u; };
        px[i] = (a << 24) | (channel() << 16) | (channel() << 8) | channel();
    }
    return row;
}

struct BlendCase {
    const char* kind;
    bool mirrored;
};

class PixelBlendTest : public ::testing::TestWithParam<BlendCase> {
protected:
    void TearDown() override { PixelBlend::Use(nullptr); }
};

TEST_P(PixelBlendTest, RowsEqualTheToolkitsSourceOver) {
    if (!PixelBlend::Use(GetParam().kind)) GTEST_SKIP() << "no " << GetParam().kind << " here";
    std::mt19937 random(7);
    for (int n : {0, 1, 3, 4, 5, 7, 8, 9, 12, 15, 16, 17, 31, 33, 100}) {
        for (int round = 0; round < 20; ++round) {
            const QImage source = RandomRow(n, random);
            const QImage under = RandomRow(n, random);
            QImage expected = under.copy();
            if (n > 0) {  // (a row of none is a picture of one pixel, left as it is)
                QPainter painter(&expected);
                painter.drawImage(0, 0,
                                  GetParam().mirrored ? source.mirrored(true, false) : source);
            }
            QImage blended = under.copy();
            auto* to = reinterpret_cast<quint32*>(blended.bits());
            const auto* from = reinterpret_cast<const quint32*>(source.constBits());
            if (GetParam().mirrored)
                PixelBlend::OverMirrored(to, from + (source.width() - 1), n);
            else
                PixelBlend::Over(to, from, n);
            ASSERT_EQ(blended, expected) << "n=" << n << " round " << round;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, PixelBlendTest,
                         ::testing::Values(BlendCase{"avx2", false}, BlendCase{"avx2", true},
                                           BlendCase{"sse2", false}, BlendCase{"sse2", true},
                                           BlendCase{"plain", false}, BlendCase{"plain", true}),
                         [](const auto& info) {
                             return std::string(info.param.kind) +
                                    (info.param.mirrored ? "Mirrored" : "Forwards");
                         });

}  // namespace
