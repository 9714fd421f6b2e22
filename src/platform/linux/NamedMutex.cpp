// The single-instance marker on Linux: an open-file-description lock on a file in the
// user's runtime folder. Every instance holds a shared lock for its whole life; whoever can
// take the exclusive lock is alone. The kernel drops the locks of a process that dies, so a
// killed instance leaves nothing stale, and a second holder (the "reload" instance) keeps
// the marker alive after the first one ends.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/Platform.h"

namespace platform {

namespace {

std::string LockPath(const std::string& name) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat st {};
    if (runtime && *runtime && stat(runtime, &st) == 0 && S_ISDIR(st.st_mode))
        return std::string(runtime) + "/" + name + ".lock";
    return "/tmp/" + name + "-" + std::to_string(getuid()) + ".lock";
}

bool Lock(int fd, short type, bool wait) {
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 0;
    int rc;
    do {
        rc = fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl);
    } while (rc != 0 && errno == EINTR);
    return rc == 0;
}

}  // namespace

MutexHandle CreateNamedMutex(const std::string& name, bool& alreadyExists) {
    alreadyExists = false;
    const int fd = open(LockPath(name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return nullptr;
    if (Lock(fd, F_WRLCK, false)) {
        // Alone: turn the exclusive lock into a shared one (atomic for these locks).
        Lock(fd, F_RDLCK, false);
    } else {
        alreadyExists = true;
        // Another instance holds it; join as a holder. An exclusive lock is only ever held
        // for the instant of another start's check, so this wait is short.
        Lock(fd, F_RDLCK, true);
    }
    return reinterpret_cast<MutexHandle>(static_cast<intptr_t>(fd) + 1);
}

void CloseNamedMutex(MutexHandle handle) {
    if (!handle) return;
    close(static_cast<int>(reinterpret_cast<intptr_t>(handle) - 1));
}

}  // namespace platform
