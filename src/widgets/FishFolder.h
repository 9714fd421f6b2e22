// Fish folders: where a fish's folder is found, its description "skin.ini", and the checks
// that keep names and file references read from documents, packages and installed folders
// inside the folders they belong to.
#pragma once

#include <QString>

#include <optional>

// The description file of a fish folder, section "skin". A missing file or key gives the
// default.
struct TFishSkin {
    int FrameCount = 20;
    // The picture strip, relative to the folder; empty when the picture was refused.
    QString src = QStringLiteral("right.png");
    int Interval = 50;  // milliseconds per frame
    QString name;       // display name; the folder's name by default
};

inline constexpr const char* FishSkinFile = "skin.ini";

// Reads `folderPath` + "skin.ini"; `folderName` is the default of `name`. A picture inside
// the folder whose header announces a frame larger than the primary screen (with FrameCount
// at most one frame per pixel column) or a strip beyond the decoding budget
// (StripCache::MaxStripBytes) is refused before anything is decoded: `src` comes back empty,
// and the fish is made as with a missing picture, invisible but kept in its theme.
TFishSkin ReadFishSkin(const QString& folderPath, const QString& folderName);

// A folder name that names one entry of its parent: not empty, not "." or "..", no path
// separator (either kind), no drive colon, no control characters. Fish and theme folder
// names arrive from documents and packages and must never climb out of their parent.
bool IsSafeFolderName(const QString& name);

// The folder of the fish `folder`, ending with a separator: the current theme's own copy
// (CurThemeDir + "Widgets/" + folder) first, then the installed one (GetWidgetDir). Letter
// case is ignored, as everywhere names are compared; in each place a folder of exactly that
// name comes before one that differs only in case. Empty when neither exists or the name is
// not a safe folder name.
QString FindFishFolder(const QString& folder);

// `folderPath` + `relative` (backslashes read as separators, "." and ".." resolved) when that
// stays inside the folder, also after following links; nothing for an absolute path or one
// that climbs out. Each name along the way that exists only in another letter case is
// replaced by the existing one (an exact match wins). A reference to the folder itself
// (empty, ".") is inside: it simply names no picture.
std::optional<QString> ResolveInsideFolder(const QString& folderPath, const QString& relative);
