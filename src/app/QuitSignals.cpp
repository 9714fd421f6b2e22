/*
 * Turns a termination signal into an ordinary call on the event loop's thread: the handler writes
 * one byte to a socket pair, and a notifier reads it and runs the callback. On Windows nothing is
 * installed.
 */
#include "app/QuitSignals.h"

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>

namespace {
int SignalPipe[2] = {-1, -1};

// Only async-signal-safe work here: the UI thread picks the byte up.
void OnSignal(int sig) {
    const char c = char(sig);
    [[maybe_unused]] ssize_t n = write(SignalPipe[1], &c, 1);
}
}  // namespace

void InstallQuitSignalHandlers(std::function<void()> onQuit) {
    // A repeated call keeps the first callback.
    if (SignalPipe[0] >= 0) return;
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, SignalPipe) != 0) return;
    // Owned by the application, so that it goes with it.
    auto* notifier =
        new QSocketNotifier(SignalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, [onQuit = std::move(onQuit)] {
        char c;
        [[maybe_unused]] ssize_t n = read(SignalPipe[0], &c, 1);
        onQuit();
    });
    // The handlers come last, once the socket pair and its reader exist, so no signal writes to
    // descriptor -1.
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
}
#else
void InstallQuitSignalHandlers(std::function<void()>) {}
#endif
