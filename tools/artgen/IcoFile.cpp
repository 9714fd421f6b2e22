/*
 * Encodes each image as PNG in memory, then assembles the icon in one byte array: a 6-byte header,
 * a 16-byte directory entry per image, and the PNG data in the same order. The output file is
 * opened only after every image has been encoded, so an oversized or unencodable image leaves an
 * existing file untouched.
 */
#include "IcoFile.h"

#include <QBuffer>
#include <QFile>

namespace {

void PutU16(QByteArray& out, int v) {
    out.append(static_cast<char>(v & 0xFF));
    out.append(static_cast<char>((v >> 8) & 0xFF));
}

void PutU32(QByteArray& out, quint32 v) {
    for (int i = 0; i < 4; ++i) out.append(static_cast<char>((v >> (8 * i)) & 0xFF));
}

}  // namespace

bool WriteIcoFile(const QString& path, const QVector<QImage>& sizes) {
    QVector<QByteArray> pngs;
    for (const QImage& img : sizes) {
        if (img.width() > 256 || img.height() > 256) return false;
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!img.convertToFormat(QImage::Format_ARGB32).save(&buffer, "PNG")) return false;
        pngs.append(png);
    }
    QByteArray out;
    PutU16(out, 0);  // reserved
    PutU16(out, 1);  // icon
    PutU16(out, pngs.size());
    // The first picture follows the header and the directory: seven images give 6 + 16 * 7 = 118.
    quint32 offset = 6 + 16 * pngs.size();
    for (int i = 0; i < pngs.size(); ++i) {
        const QImage& img = sizes[i];
        // One byte cannot hold 256, so the format stores that size as 0.
        out.append(static_cast<char>(img.width() >= 256 ? 0 : img.width()));
        out.append(static_cast<char>(img.height() >= 256 ? 0 : img.height()));
        out.append('\0');  // no palette
        out.append('\0');
        PutU16(out, 1);   // planes
        PutU16(out, 32);  // bits per pixel
        PutU32(out, pngs[i].size());
        PutU32(out, offset);
        offset += pngs[i].size();
    }
    for (const QByteArray& png : pngs) out.append(png);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    return file.write(out) == out.size();
}
