// The pieces of package installation that decide where an entry may go.
#pragma once

#include <QString>
#include <optional>

// The path, relative to the destination root and with "/" between its folders, that a
// package entry unpacks to; nothing when the name could land outside the root: an empty
// name, an absolute or UNC name, a drive letter, or a ".." component ("\" counts as a
// separator, as in packages made on Windows). Empty and "." components are dropped.
std::optional<QString> SafePackageEntryPath(const QString& entryName);
