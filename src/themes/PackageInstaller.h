// The pieces of package installation that decide where an entry may go.
#pragma once

#include <QString>
#include <optional>

// The path, relative to the destination root and with "/" between its folders, that a
// package entry unpacks to; nothing when the name could land outside the root: an empty
// name, an absolute or UNC name, a drive letter, or a ".." component ("\" counts as a
// separator, as in packages made on Windows). Empty and "." components are dropped.
std::optional<QString> SafePackageEntryPath(const QString& entryName);

// At start-up: finishes the installs a crash interrupted while their files were being moved
// into place (each one's journal in a ".staging-*" folder of `root`), and removes staging
// folders left from before that point (nothing of theirs was placed yet). Returns how many
// installs were finished.
int RecoverInterruptedInstalls(const QString& root);
