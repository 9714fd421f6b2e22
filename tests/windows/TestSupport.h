// Helpers of the Windows platform tests: child processes of this same executable, message
// pumping, waiting for a condition, plain window classes and scratch folders.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace fwtest {

std::wstring ExecutableFile();
std::wstring ExecutableFolder();  // with a trailing backslash

// Starts this executable with the given argument text; the process handle, or null.
HANDLE SpawnSelf(const std::wstring& arguments);
// The exit code, or 0xFFFFFFFF when the process has not ended within the time.
DWORD WaitExitCode(HANDLE process, DWORD timeoutMs = 30000);

void PumpMessages();
// Pumps messages until `condition` holds; false when it did not within timeoutMs.
bool PumpUntil(const std::function<bool()>& condition, DWORD timeoutMs = 5000);
// Pumps messages for the given time (lets short-lived threads and timers finish).
void PumpFor(DWORD milliseconds);

void RegisterPlainClass(const wchar_t* className);
std::wstring ClassOf(HWND window);
DWORD ProcessOf(HWND window);
// True when `lower` comes after `upper` in the z-order of their siblings.
bool IsBelow(HWND lower, HWND upper);

// A fresh folder under the temporary folder, removed with its content at destruction.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::wstring& path() const { return path_; }  // with a trailing backslash
    std::wstring File(const std::wstring& name) const { return path_ + name; }

private:
    std::wstring path_;
};

bool WriteFileBytes(const std::wstring& path, const std::string& bytes);
std::string ReadFileBytes(const std::wstring& path);

}  // namespace fwtest
