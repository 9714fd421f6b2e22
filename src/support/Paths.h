// Folder and file-name helpers and the system folders found at start-up.
// Every folder value ends with PathDelim.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "platform/Platform.h"

inline const QChar PathDelim = QLatin1Char(platform::PathDelim);

extern QString AppDir;        // folder of the running program file
extern QString TempDir;       // the user's temporary folder
extern QString DocumentsDir;  // the user's Documents folder, TempDir when it has none

void InitSystemFolders();

QString IncludeTrailingPathDelimiter(const QString& path);
QString ExcludeTrailingPathDelimiter(const QString& path);
bool DirectoryExists(const QString& path);
bool FileExists(const QString& path);
// The whole content of a file of at most `maxBytes`; nothing when it cannot be opened or holds
// more. The buffer grows with what the file delivers, so a small file costs a small buffer.
std::optional<QByteArray> ReadFileAtMost(const QString& path, qint64 maxBytes);
// True when `path` itself (a trailing separator ignored) is a symbolic link.
bool IsSymbolicLink(const QString& path);
// Removes an installed folder: a symbolic link only as the link, never what it points at;
// a real folder with everything in it (links inside removed, not followed).
bool RemoveFolderOrLink(const QString& path);

// Appends the entries of `folder` (in the file system's order); with `requiredFile`, only
// folders holding that file. Full paths end with PathDelim.
void ListSubFolders(const QString& folder, QStringList& list, const QString& requiredFile,
                    bool fullPaths);
// '\' and '/' become '_'; ':', '*', '?', '"', '<', '>' and '|' are removed.
// A file is saved as "<name>.XXXXXX" beside it and renamed over it; a program killed in
// between leaves that temporary file behind. Removes those of `file` a minute old or more (a
// save in progress, in this process or another, is never that old).
void RemoveAbandonedSaveFiles(const QString& file);

QString MakeValidFileName(const QString& text);
// The name of the folder a path names (or of the folder holding the file it names).
QString ExtractFolderName(const QString& path);
// The path itself when free, else name(1).ext, name(2).ext, ...
QString MakeUniqueFileName(const QString& path);
// The text after the last '/' (names of entries inside packages).
QString ExtractEntryFileName(const QString& path);

// The four-number file version stamped into a program file; "1.0.0.0" without one.
QString GetFileVersionText(const QString& path);
// The program's one random source: a uniform integer in [0, n).
int RandomInt(int n);
// True with probability 49 in 100.
bool RandomBool();
// Replaces the random source (tests make swimming and loading exact); empty restores it.
using TRandomSource = std::function<int(int n)>;
void SetRandomSource(TRandomSource source);
