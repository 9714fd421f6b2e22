// The image control: auto size, and what its painting puts on screen.
#include <QPainter>

#include "ControlsTestSupport.h"
#include "controls/ControlHost.h"
#include "controls/XSimpleImage.h"

namespace {

class SimpleImageTest : public ::testing::Test {
protected:
    void SetUp() override {
        host.resize(200, 200);
        image = new TXSimpleImage;
        host.AddControl(image);
    }
    QImage Snapshot() {
        QImage out(200, 200, QImage::Format_ARGB32_Premultiplied);
        out.fill(Qt::transparent);
        QPainter painter(&out);
        host.PaintInto(painter, out.rect());
        return out;
    }

    TControlHost host;
    TXSimpleImage* image = nullptr;
};

TEST_F(SimpleImageTest, AutosizeFollowsThePictureButNotAnEmptyOne) {
    image->SetPosition(15, 25);
    image->SetSize(10, 10);
    image->SetAutosize(true);
    image->Bitmap().Assign(QImage(120, 80, QImage::Format_ARGB32_Premultiplied));
    EXPECT_EQ(image->ControlRect(), QRectF(15, 25, 120, 80));
    image->Bitmap().Clear();
    EXPECT_EQ(image->ControlRect(), QRectF(15, 25, 120, 80));
    image->SetSize(30, 30);  // a resize runs AdjustSize again
    EXPECT_EQ(image->Width(), 30);
    image->Bitmap().Assign(QImage(40, 20, QImage::Format_ARGB32_Premultiplied));
    image->SetSize(30, 30);
    EXPECT_EQ(image->ControlRect(), QRectF(15, 25, 40, 20));
}

TEST_F(SimpleImageTest, NineSliceKeepsCornersAndStretchesTheMiddle) {
    QImage picture(3, 3, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::green);
    picture.setPixelColor(0, 0, Qt::red);
    picture.setPixelColor(2, 2, Qt::blue);
    image->Bitmap().Assign(picture);
    image->SetBitmapMargins({1, 1, 1, 1});
    image->SetBounds(10, 10, 30, 20);
    const QImage out = Snapshot();
    EXPECT_EQ(out.pixelColor(10, 10), QColor(Qt::red));
    EXPECT_EQ(out.pixelColor(11, 11), QColor(Qt::green));
    EXPECT_EQ(out.pixelColor(39, 29), QColor(Qt::blue));
    EXPECT_EQ(out.pixelColor(38, 28), QColor(Qt::green));
    EXPECT_EQ(out.pixelColor(25, 20), QColor(Qt::green));
}

TEST_F(SimpleImageTest, StretchFitIsClippedToTheControl) {
    image->Bitmap().Assign(MakeStrip(1, 100, 50));
    image->SetWrapMode(TImageWrapMode::StretchFit);
    image->SetBounds(50, 50, 60, 60);
    const QImage out = Snapshot();
    EXPECT_EQ(out.pixelColor(80, 80), FrameColor(0));
    EXPECT_EQ(out.pixelColor(49, 80).alpha(), 0);
    EXPECT_EQ(out.pixelColor(110, 80).alpha(), 0);
}

TEST_F(SimpleImageTest, PrescaledPaintsWhatADirectPaintDoesAndFollowsChanges) {
    // a picture with detail in both directions, smaller than the control: scaled up
    QImage picture(40, 30, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixelColor(x, y, QColor(x * 6, y * 8, (x + y) * 3));
    image->Bitmap().Assign(picture);
    image->SetBounds(7, 9, 150, 120);
    for (TImageWrapMode mode : {TImageWrapMode::StretchFit, TImageWrapMode::Tile,
                                TImageWrapMode::Center, TImageWrapMode::Stretch}) {
        SCOPED_TRACE(static_cast<int>(mode));
        image->SetWrapMode(mode);
        image->SetPrescaled(false);
        const QImage direct = Snapshot();
        image->SetPrescaled(true);
        EXPECT_EQ(Snapshot(), direct);
    }
    // a new picture and a new size are seen at the next paint
    image->SetBounds(0, 0, 100, 100);
    image->Bitmap().Assign(MakeStrip(1, 100, 50));
    image->SetPrescaled(false);
    const QImage direct = Snapshot();
    image->SetPrescaled(true);
    EXPECT_EQ(Snapshot(), direct);
}

TEST_F(SimpleImageTest, APrescaledSourceIsReadOnlyToMakeTheCopy) {
    const QImage picture = MakeStrip(1, 100, 50);
    image->SetBounds(10, 10, 150, 120);
    image->SetWrapMode(TImageWrapMode::StretchFit);
    image->SetPrescaled(true);
    image->Bitmap().Assign(picture);
    const QImage fromBitmap = Snapshot();
    image->Bitmap().Clear();
    int reads = 0;
    image->SetPrescaledSource([&] {
        ++reads;
        return picture;
    });
    EXPECT_EQ(Snapshot(), fromBitmap);
    EXPECT_EQ(Snapshot(), fromBitmap);
    EXPECT_EQ(reads, 1);  // the copy is made once, the picture not kept
    image->SetSize(100, 100);
    Snapshot();
    EXPECT_EQ(reads, 2);  // a new size needs the picture again
    image->SetPrescaledSource({});
    const QImage empty = Snapshot();
    EXPECT_EQ(empty.pixelColor(50, 50).alpha(), 0);
}

TEST_F(SimpleImageTest, SettersRepaintOnlyOnChange) {
    int repaints = 0;
    struct CountingHost : TControlHost {
        int* count;
        explicit CountingHost(int* c) : count(c) {}
        void InvalidateRect(const QRectF&) override { ++*count; }
    } counting(&repaints);
    auto* img = new TXSimpleImage;
    img->SetBounds(0, 0, 10, 10);
    counting.AddControl(img);
    repaints = 0;
    img->SetWrapMode(TImageWrapMode::FitMax);
    img->SetHighSpeed(false);
    img->SetBitmapMargins({});
    EXPECT_EQ(repaints, 0);
    img->SetWrapMode(TImageWrapMode::Tile);
    img->SetHighSpeed(true);
    img->BitmapMargins().SetLeft(2);
    EXPECT_EQ(repaints, 3);
}

}  // namespace
