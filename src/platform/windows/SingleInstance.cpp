// The single-instance marker is a plain named Win32 mutex; nobody ever waits on it.
#include <windows.h>

#include "platform/Platform.h"
#include "platform/windows/WinText.h"

namespace platform {

MutexHandle CreateNamedMutex(const std::string& name, bool& alreadyExists) {
    const std::wstring wideName = win::Widen(name);
    HANDLE handle = CreateMutexW(nullptr, TRUE, wideName.c_str());
    // Read at once: any later call may overwrite the thread's last error.
    const DWORD lastError = GetLastError();
    alreadyExists = handle != nullptr && lastError == ERROR_ALREADY_EXISTS;
    return handle;
}

void CloseNamedMutex(MutexHandle handle) {
    if (!handle) return;
    ReleaseMutex(handle);  // fails harmlessly for the handle of a second instance
    CloseHandle(handle);
}

}  // namespace platform
