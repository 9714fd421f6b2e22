// The operating-system services the program uses, behind one small Qt-free interface.
// Linux implements it on X11 and the freedesktop standards (platform/linux), Windows on
// Win32 (platform/windows). Texts are UTF-8; folder results end with PathDelim.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace platform {

#ifdef _WIN32
inline constexpr char PathDelim = '\\';
#else
inline constexpr char PathDelim = '/';
#endif

// ---- single instance -------------------------------------------------------------------
// A named marker with the semantics of a Win32 named mutex: it exists while any process
// holds a handle to it and disappears with the last one, also when a process is killed.
// Returns nullptr when no marker could be made; alreadyExists tells whether another
// process held one of that name when this one was opened.
using MutexHandle = void*;
MutexHandle CreateNamedMutex(const std::string& name, bool& alreadyExists);
void CloseNamedMutex(MutexHandle handle);

// ---- files, folders, processes ---------------------------------------------------------
std::string ExecutablePath();   // full path of the running program file
std::string TempFolder();       // the user's temporary folder
std::string DocumentsFolder();  // the user's Documents folder; "" when unknown or missing
// "major.minor.release.build" stamped into a program file; "1.0.0.0" when it has none.
std::string FileVersionText(const std::string& path);
// Starts a program with an argument list (never through a shell); does not wait.
bool StartProcess(const std::string& exe, const std::vector<std::string>& args);
// Opens a web address or a file with the user's default handler.
bool OpenUrl(const std::string& url);
// Opens the file manager on the folder of `path` with that file selected.
bool ShowInFileManager(const std::string& path);
// Gives unused memory back to the system; `bytes` is the working-set size to aim for.
void TrimWorkingSet(std::size_t bytes);
// True when `path` itself is a link to elsewhere: a symbolic link, or on Windows any reparse
// point (symbolic link, junction), which the standard library there follows silently.
bool IsLink(const std::string& path);
// Waits until what was written through the C runtime's file descriptor is on the disk.
bool FlushToDisk(int descriptor);

// ---- per-user registration -------------------------------------------------------------
// Start with the session: enabled -> the entry names exePath (rewritten only when it
// differs, trimmed and compared ignoring case); disabled -> the entry is removed.
void SetAutoRun(const std::string& valueName, const std::string& exePath, bool enabled);
// Associates a package extension (".fwwp") with the program; writes only what differs.
void RegisterPackageType(const std::string& ext, const std::string& typeName,
                         const std::string& appName, const std::string& exePath,
                         const std::string& iconPath);

// ---- words -----------------------------------------------------------------------------
// The English texts (the keys of their translations) that differ between the systems: what
// the users of this one call starting with their session, and the menu entry that ends a
// program.
const char* AutoRunOptionText();
const char* QuitMenuText();

// ---- desktop ---------------------------------------------------------------------------
// Call before the toolkit starts. Linux: on a Wayland compositor without the layer shell
// (GNOME) the toolkit is told to use X11 (XWayland), unless the user chose its platform.
void PrepareToolkitForDesktop();
// The aquarium has to cover the desktop's icons and paint the wallpaper itself whatever the
// setting: on a Wayland compositor without the layer shell only a desktop-type X11 window
// stays at the bottom.
bool SessionNeedsIconsCovered();
// Why the program cannot see a double click on the empty desktop (an English text, the key of
// its translations), or nullptr when it can.
const char* DesktopDoubleClickUnseenReason();

// ---- messages --------------------------------------------------------------------------
// The program's one message box, always on top. Kinds: 0 OK/information, 1 OK/error,
// 2 OK+Cancel/question (OK default), 3 Yes+No+Cancel/question (Cancel default),
// 4 OK+Cancel/question (Cancel default). Returns 1 OK, 2 Cancel, 6 Yes, 7 No; any other
// kind shows nothing and returns 0.
int ShowMessageBox(const std::string& text, const std::string& caption, int kind);

// ---- wallpaper -------------------------------------------------------------------------
// Makes `path` the desktop wallpaper. Style as the Win32 wallpaper styles: 0 centre,
// 1 tile, 2 stretch, 6 fit, 10 fill; anything else is taken as 2.
bool SetSystemWallpaper(const std::string& path, int style);

}  // namespace platform
