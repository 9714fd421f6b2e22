/*
 * Replaces the held image and then reports it through Changed(), files going through Assign.
 */
#include "controls/Bitmap.h"

#include <QImageReader>

void TBitmap::Assign(const QImage& image) {
    FImage = image.format() == kFormat ? image : image.convertToFormat(kFormat);
    Changed();
}

bool TBitmap::LoadFromFile(const QString& path) {
    QImageReader reader(path);
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull()) return false;
    Assign(image);
    return true;
}

void TBitmap::SetSize(int w, int h) {
    // Negative sizes become 0, which IsEmpty() reports; new QImage pixels are uninitialised until
    // filled.
    FImage = QImage(qMax(0, w), qMax(0, h), kFormat);
    FImage.fill(Qt::transparent);
    Changed();
}

void TBitmap::Clear() {
    FImage = QImage();
    Changed();
}
