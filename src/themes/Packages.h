// Fish and theme packages (zip archives): packing, installing, and the package given on the
// command line at start-up.
//
// A package's entry names are paths relative to DataRoot with "/" as separator, files only:
// a fish package (".fwwp") holds "Widgets/<fish>/...", a theme package (".fwtp") holds
// "Themes/<theme>/..." followed by the installed fish its document names. Packages are
// written to PackagedDir.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

inline constexpr const char* WidgetPackageExt = ".fwwp";
inline constexpr const char* ThemePackageExt = ".fwtp";

enum class TZipCompression { Store, Deflate };

// Packs the installed fish `folder` into PackagedDir and shows the package in the file
// manager. `path` receives the package's path; it stays empty when the folder name is blank
// or no such fish is installed (that is reported in a message).
void PackWidget(const QString& folder, QString& path);
// The same for the installed theme `theme`, with every installed fish its document names.
void PackTheme(const QString& theme, QString& path);

// Writes one package of `sourceParent` + name into `outputFolder` (created when missing) and
// returns its path in `result`. The file name is the folder name with blanks as "_", made a
// valid file name ("unknown" for a blank name) and unique. `result` stays `outputFolder`
// when the source folder does not exist. `extraPaths` (may be null) follow the folder.
void BuildPackage(const QString& root, const QString& sourceParent, const QString& outputFolder,
                  QString& result, const QStringList* extraPaths, const QString& extension,
                  const QString& name);

// Writes a new zip archive (replacing an existing file) with every file of the given
// folders (recursively, sorted by path so packages come out the same every time) and the
// given files; entry names are the paths relative to `base`. A file that cannot be read is
// retried through a temporary copy and otherwise left out.
void ZipPaths(const QString& zipFile, const QStringList& paths, const QString& base,
              TZipCompression compression);

// Installs a fish package into DataRoot. `result`: the installed "skin.ini", "false" when
// the user declined to replace, empty when the package had no marker or was not installed.
// Returns the message shown when the package was refused or failed, else "".
QString ImportWidgetPackage(const QString& file, QString& result);
// Installs a theme package ("theme.fwkt" as marker, any letter case).
QString ImportThemePackage(const QString& file, QString& result);

enum class TPackageKind { Fish, Theme };
// Unpacks `file` into `root`. A fish package holds exactly one folder "Widgets/<fish>/", a
// theme package exactly one "Themes/<theme>/" and any number of "Widgets/<fish>/"; any other
// entry refuses the package with the message "This package holds files outside its fish or
// theme folders." Before anything is written, every one of its folders that is installed
// already makes the user confirm: `question` for a folder of the package's own kind,
// "Replace Widget?" for a theme's fish; Cancel gives "false". The package is refused as a
// whole, with the message "UnCompress package failed." and nothing written, when it cannot be
// read, fails its CRC, exceeds the unpacking limits, or names anything outside `root`
// (absolute names, drive letters, "..", symbolic links). Entries are unpacked into a staging
// folder inside `root` first and moved into place only when every one unpacked cleanly.
// `result`: the path of the package's marker ("skin.ini" or "theme.fwkt" of its own folder)
// on disk once installed, "false" when declined, empty otherwise. Returns the message shown
// when the package was refused or failed, else "".
QString ExtractPackage(const QString& root, const QString& file, TPackageKind kind, QString& result,
                       const QString& question);

// Start-up handling of the first command-line argument: nothing when start-up goes on, else
// the exit code start-up must end with (a package was given whose installation did not
// complete: 0 when it was declined or held no fish or theme description, 1 when it failed;
// the message is then also written to standard error).
std::optional<int> OpenPackageFile(const QString& file);

// Limits against archives that unpack into far more than they hold.
struct TPackageLimits {
    quint64 maxTotalBytes = quint64(1) << 30;  // bytes written over all entries
    qint64 maxEntries = 20000;
    quint64 maxRatio = 200;  // written bytes per compressed byte, per entry
    // Entries up to this size escape the ratio check: small, very regular files (a blank
    // text, a one-colour picture) compress far better than 200:1 and are harmless.
    quint64 ratioGraceBytes = 64 * 1024;
};
TPackageLimits& PackageLimits();

// How a new package is shown to the user; by default the file manager with the package
// selected. Tests replace it; an empty function restores the default.
using TPackageRevealer = std::function<void(const QString& packagePath)>;
void SetPackageRevealer(TPackageRevealer revealer);
