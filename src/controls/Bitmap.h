// A picture owned by a control, with a change notification, so that an image can follow
// its picture (auto size, repaint) whenever the picture is loaded, replaced or resized.
#pragma once

#include <QImage>
#include <QString>

#include <functional>

class TBitmap {
public:
    // Pixels are kept premultiplied: the fastest format to draw on the raster backends.
    static constexpr QImage::Format kFormat = QImage::Format_ARGB32_Premultiplied;

    TBitmap() = default;
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;

    const QImage& Image() const { return FImage; }
    int Width() const { return FImage.width(); }
    int Height() const { return FImage.height(); }
    // True when there is no pixel to draw.
    bool IsEmpty() const { return FImage.width() <= 0 || FImage.height() <= 0; }

    // Replaces the picture (converted to kFormat) and notifies.
    void Assign(const QImage& image);
    // Loads a picture file. A missing or unreadable file leaves the picture unchanged
    // and returns false.
    bool LoadFromFile(const QString& path);
    // Resizes to w × h, fully transparent, and notifies.
    void SetSize(int w, int h);
    void Clear();

    // For drawing straight into the pixels; call Changed() when done.
    QImage& EditImage() { return FImage; }
    void Changed() {
        if (OnChange) OnChange();
    }

    std::function<void()> OnChange;

private:
    QImage FImage;
};
