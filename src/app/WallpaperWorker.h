// Sets the desktop's wallpaper away from the UI thread: the desktop's own programs are asked
// (pcmanfm, gsettings, ...), which takes a while. One thread does it, one picture at a time,
// so that pictures are set in the order asked for; a picture still waiting when another is
// asked for is dropped, since only the latest theme's wallpaper matters. The destructor
// finishes the work in hand first: the desktop keeps the picture last asked for.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

class TWallpaperWorker {
public:
    using TSetter = std::function<void(const std::string& file)>;

    // A worker made `held` keeps what is asked for until Resume(): the program's start holds
    // it until its first fish are on screen, since a new wallpaper makes the desktop redraw
    // the whole screen.
    explicit TWallpaperWorker(TSetter setter, bool held = false);
    ~TWallpaperWorker();
    TWallpaperWorker(const TWallpaperWorker&) = delete;
    TWallpaperWorker& operator=(const TWallpaperWorker&) = delete;

    // Returns at once; `file` replaces any picture not yet begun.
    void Request(const std::string& file);
    void Resume();

private:
    void Run();

    TSetter FSetter;
    std::mutex FLock;
    std::condition_variable FWake;
    std::optional<std::string> FPending;
    bool FHeld = false;
    bool FQuit = false;
    std::thread FThread;  // last: started once the members it uses exist
};
