// Ends the program the way Exit does when the system or the user asks it to stop
// (SIGTERM, SIGINT, SIGHUP), so the theme is saved; only an uncatchable kill loses it.
#pragma once

#include <functional>

void InstallQuitSignalHandlers(std::function<void()> onQuit);
