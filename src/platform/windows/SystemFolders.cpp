// Program file, temporary and Documents folders, and the file version of a program file.
#include <windows.h>

#include <shlobj.h>

#include "platform/Platform.h"
#include "platform/windows/WinText.h"

namespace platform {
namespace {

std::wstring WithTrailingDelimiter(std::wstring path) {
    // An empty path stays empty, so a failure does not turn into the root folder. "C:\Temp"
    // becomes "C:\Temp\".
    if (!path.empty() && path.back() != L'\\' && path.back() != L'/') path.push_back(L'\\');
    return path;
}

bool IsFolder(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    // INVALID_FILE_ATTRIBUTES has all bits set, so without the first test a missing path would
    // pass as a folder.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

std::string ExecutablePath() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n =
            GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return {};
        // On success n excludes the terminator and is below the buffer size; a truncated path
        // returns the full size. The buffer then grows from 260 to 520, 1040 and so on.
        if (n < buffer.size()) {
            buffer.resize(n);
            return win::Narrow(buffer);
        }
        buffer.resize(buffer.size() * 2);  // truncated: long paths exceed MAX_PATH
    }
}

std::string TempFolder() {
    wchar_t buffer[MAX_PATH + 2] = {};
    const DWORD n = GetTempPathW(MAX_PATH + 1, buffer);
    // When the buffer is too small, the result is the size needed and the text is not usable.
    if (n == 0 || n > MAX_PATH + 1) return {};
    return win::Narrow(WithTrailingDelimiter(std::wstring(buffer, n)));
}

std::string DocumentsFolder() {
    wchar_t buffer[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, buffer)))
        return {};
    const std::wstring path = buffer;
    // A Documents folder that is configured but does not exist is reported as empty.
    if (path.empty() || !IsFolder(path)) return {};
    return win::Narrow(WithTrailingDelimiter(path));
}

std::string FileVersionText(const std::string& path) {
    static const std::string noVersion = "1.0.0.0";
    const std::wstring widePath = win::WidenPath(path);
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(widePath.c_str(), &ignored);
    if (size == 0) return noVersion;
    std::string block(size, '\0');
    if (!GetFileVersionInfoW(widePath.c_str(), 0, size, block.data())) return noVersion;
    VS_FIXEDFILEINFO* info = nullptr;
    UINT length = 0;
    // The root block holds the fixed version numbers. info points into block, so it is not freed
    // and must not outlive it.
    if (!VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&info), &length) || !info ||
        length < sizeof(VS_FIXEDFILEINFO) || info->dwSignature != VS_FFI_SIGNATURE)
        return noVersion;
    return std::to_string(HIWORD(info->dwFileVersionMS)) + '.' +
           std::to_string(LOWORD(info->dwFileVersionMS)) + '.' +
           std::to_string(HIWORD(info->dwFileVersionLS)) + '.' +
           std::to_string(LOWORD(info->dwFileVersionLS));
}

}  // namespace platform
