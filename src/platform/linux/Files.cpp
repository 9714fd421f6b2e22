// Files as the program's writers need them beyond the standard library.
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Platform.h"

namespace platform {

bool IsLink(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool FlushToDisk(int descriptor) {
    return descriptor >= 0 && ::fsync(descriptor) == 0;
}

}  // namespace platform
