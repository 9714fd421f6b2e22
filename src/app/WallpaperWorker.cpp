/*
 * The public calls and the loop in Run share the pending file and two flags under one lock, and a
 * condition variable wakes the loop.
 */
#include "app/WallpaperWorker.h"

TWallpaperWorker::TWallpaperWorker(TSetter setter, bool held)
    : FSetter(std::move(setter)), FHeld(held), FThread([this] { Run(); }) {}

TWallpaperWorker::~TWallpaperWorker() {
    {
        std::lock_guard lock(FLock);
        FQuit = true;
    }
    FWake.notify_one();
    FThread.join();
}

void TWallpaperWorker::Request(const std::string& file) {
    {
        std::lock_guard lock(FLock);
        FPending = file;
    }
    FWake.notify_one();
}

void TWallpaperWorker::Resume() {
    {
        std::lock_guard lock(FLock);
        FHeld = false;
    }
    FWake.notify_one();
}

void TWallpaperWorker::Run() {
    std::unique_lock lock(FLock);
    for (;;) {
        FWake.wait(lock, [this] { return (FPending && !FHeld) || FQuit; });
        // A picture asked for before the end is still set.
        if (!FPending) return;
        const std::string file = std::move(*FPending);
        FPending.reset();
        // Unlocked while the setter runs, so Request need not wait for it; FPending is already
        // empty, so a newer file is kept.
        lock.unlock();
        FSetter(file);
        lock.lock();
    }
}
