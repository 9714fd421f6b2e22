// Files as the program's writers need them beyond the standard library.
#include <io.h>
#include <windows.h>

#include "platform/Platform.h"
#include "platform/windows/WinText.h"

namespace platform {

bool IsLink(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(win::WidenPath(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

bool FlushToDisk(int descriptor) {
    return descriptor >= 0 && _commit(descriptor) == 0;
}

}  // namespace platform
