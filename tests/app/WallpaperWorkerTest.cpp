// Wallpaper changes are set one at a time, the latest request wins, a held worker waits for
// its release, and the end of the program waits for the picture last asked for.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/WallpaperWorker.h"

namespace {

// Records the pictures set; the first one is held until released, as a slow desktop would.
struct SlowDesktop {
    void Set(const std::string& file) {
        std::unique_lock lock(mutex);
        set.push_back(file);
        changed.notify_all();
        if (set.size() == 1) changed.wait(lock, [this] { return released; });
    }
    void WaitUntilBusy() {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return !set.empty(); });
    }
    void Release() {
        std::lock_guard lock(mutex);
        released = true;
        changed.notify_all();
    }

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> set;
    bool released = false;
};

TEST(WallpaperWorker, RequestsMadeWhileBusyEndWithTheLatestSetLast) {
    SlowDesktop desktop;
    {
        TWallpaperWorker worker([&desktop](const std::string& file) { desktop.Set(file); });
        worker.Request("first.jpg");
        desktop.WaitUntilBusy();
        worker.Request("second.jpg");
        worker.Request("third.jpg");
        desktop.Release();
    }  // the end waits for the last request
    EXPECT_EQ(desktop.set, (std::vector<std::string>{"first.jpg", "third.jpg"}));
}

TEST(WallpaperWorker, AHeldWorkerSetsOnlyTheLatestRequestOnceResumed) {
    SlowDesktop desktop;
    desktop.Release();
    {
        TWallpaperWorker worker([&desktop](const std::string& file) { desktop.Set(file); },
                                /*held=*/true);
        worker.Request("first.jpg");
        worker.Request("second.jpg");
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        {
            std::lock_guard lock(desktop.mutex);
            EXPECT_TRUE(desktop.set.empty());
        }
        worker.Resume();
        desktop.WaitUntilBusy();
    }
    EXPECT_EQ(desktop.set, std::vector<std::string>{"second.jpg"});
}

TEST(WallpaperWorker, ARequestJustBeforeTheEndIsStillSet) {
    std::vector<std::string> set;
    {
        TWallpaperWorker worker([&set](const std::string& file) { set.push_back(file); });
        worker.Request("wall.jpg");
    }
    EXPECT_EQ(set, std::vector<std::string>{"wall.jpg"});
}

}  // namespace
