// Decoded picture strips and their mirrored versions, shared between pictures.
//
// Fifty fish of one kind show the same strip; each turn re-reads the strip (facing right)
// or mirrors it (facing left). Keeping the decoded and the mirrored strip here lets every
// fish share the same pixels (QImage is implicitly shared) and makes a turn a reference
// copy instead of a decode or a mirror. Entries nobody else holds are dropped when new ones
// come in, and by Trim().
#pragma once

#include <QImage>
#include <QString>

namespace StripCache {

// The picture in `path`, decoded and premultiplied; a null image when the file is missing
// or not a picture. A file changed on disk (size or time) is decoded again.
QImage Load(const QString& path);
// `strip` with each of `frameCount` side-by-side frames mirrored in place.
QImage Flipped(const QImage& strip, int frameCount);
// Drops the entries that no picture uses any more.
void Trim();
void Clear();
// Turning the cache off makes Load decode and Flipped mirror every time.
void SetEnabled(bool enabled);
bool Enabled();

}  // namespace StripCache
