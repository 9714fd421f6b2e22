/*
 * Helpers for tests that need real processes, windows and files: they start this program again,
 * run the thread's message loop while waiting, look up window facts and keep files in a temporary
 * folder. The waiting functions build on each other: PumpFor() is a PumpUntil() whose condition
 * never holds, and PumpUntil() empties the queue through PumpMessages() before each check.
 * Failures are mostly reported through return values, so the calling test has to check them.
 */
#include "TestSupport.h"

#include <shellapi.h>

#include <vector>

namespace fwtest {

std::wstring ExecutableFile() {
    // Room for the longest path Windows allows, 32767 characters and a terminator. The string is
    // then cut to the length returned, which is 0 on failure.
    std::wstring buffer(32768, L'\0');
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    buffer.resize(n);
    return buffer;
}

std::wstring ExecutableFolder() {
    const std::wstring file = ExecutableFile();
    // Keeps the last backslash, so a file name can be appended directly.
    return file.substr(0, file.find_last_of(L'\\') + 1);
}

// The arguments are appended as they are, so the caller does any quoting. The caller also owns the
// returned process handle and must close it; null means that the start failed.
HANDLE SpawnSelf(const std::wstring& arguments) {
    std::wstring commandLine = L"\"" + ExecutableFile() + L"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    // CreateProcessW may write into the command line, so it gets the string's own mutable buffer.
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &info))
        return nullptr;
    CloseHandle(info.hThread);
    return info.hProcess;
}

DWORD WaitExitCode(HANDLE process, DWORD timeoutMs) {
    // A wait that times out or fails gives 0xFFFFFFFF; the process is left running and its handle
    // open.
    if (WaitForSingleObject(process, timeoutMs) != WAIT_OBJECT_0) return 0xFFFFFFFFu;
    DWORD code = 0xFFFFFFFEu;
    GetExitCodeProcess(process, &code);
    return code;
}

void PumpMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// The condition is checked at least once, even with a timeout of 0, and always after the pending
// messages have been handled.
bool PumpUntil(const std::function<bool()>& condition, DWORD timeoutMs) {
    const ULONGLONG end = GetTickCount64() + timeoutMs;
    for (;;) {
        PumpMessages();
        if (condition()) return true;
        if (GetTickCount64() >= end) return false;
        // Wakes at once for a new message and otherwise after 5 ms, so conditions that no message
        // announces, such as a file appearing, are noticed too.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
}

void PumpFor(DWORD milliseconds) {
    PumpUntil([] { return false; }, milliseconds);
}

static LRESULT CALLBACK PlainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window, message, wParam, lParam);
}

void RegisterPlainClass(const wchar_t* className) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = PlainWindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = className;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    RegisterClassW(&windowClass);  // a second registration fails harmlessly
}

std::wstring ClassOf(HWND window) {
    wchar_t name[256] = {};
    if (window) GetClassNameW(window, name, 256);
    return name;
}

DWORD ProcessOf(HWND window) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    return process;
}

// Walks down the z-order from the upper window. A window is not below itself, and windows that are
// not siblings are never found.
bool IsBelow(HWND lower, HWND upper) {
    for (HWND next = GetWindow(upper, GW_HWNDNEXT); next; next = GetWindow(next, GW_HWNDNEXT))
        if (next == lower) return true;
    return false;
}

ScratchFolder::ScratchFolder() {
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, temp);
    static unsigned counter = 0;
    // The process id keeps parallel runs apart and the counter keeps folders within one run apart.
    // The blank means that paths below it need quoting on a command line.
    path_ = std::wstring(temp) + L"fwtest-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
            std::to_wstring(++counter) + L" folder\\";
    CreateDirectoryW(path_.c_str(), nullptr);
}

ScratchFolder::~ScratchFolder() {
    // SHFileOperation wants a double-terminated list and no trailing backslash.
    std::wstring from = path_.substr(0, path_.size() - 1);
    // This terminator and the string's own one together end the list.
    from.push_back(L'\0');
    SHFILEOPSTRUCTW operation{};
    operation.wFunc = FO_DELETE;
    operation.pFrom = from.c_str();
    operation.fFlags = FOF_NO_UI;
    SHFileOperationW(&operation);
}

bool WriteFileBytes(const std::wstring& path, const std::string& bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const BOOL ok =
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    // A short write counts as a failure too.
    return ok && written == bytes.size();
}

// Sharing for writing lets the file be read while another process still has it open to write. A
// missing file and an empty one both give an empty string.
std::string ReadFileBytes(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    std::string bytes;
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof(buffer), &read, nullptr) && read > 0)
        bytes.append(buffer, read);
    CloseHandle(file);
    return bytes;
}

}  // namespace fwtest
