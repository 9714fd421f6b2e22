// Starting programs, opening documents and addresses, and the process working set.
#include <windows.h>

#include <shellapi.h>

#include "platform/Platform.h"
#include "platform/windows/WinText.h"

namespace platform {
namespace {

bool ShellOpen(const std::wstring& file, const std::wstring& parameters) {
    const auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", file.c_str(),
                      parameters.empty() ? nullptr : parameters.c_str(), nullptr, SW_SHOWNORMAL));
    return result > 32;  // the documented success threshold of ShellExecute
}

}  // namespace

bool StartProcess(const std::string& exe, const std::vector<std::string>& args) {
    if (exe.empty()) return false;
    return ShellOpen(win::WidenPath(exe), win::JoinArguments(args));
}

bool OpenUrl(const std::string& url) {
    if (url.empty()) return false;
    // A file given by its path goes to the shell with native separators; an address as it is.
    const bool address = url.find("://") != std::string::npos;
    return ShellOpen(address ? win::Widen(url) : win::WidenPath(url), {});
}

bool ShowInFileManager(const std::string& path) {
    if (path.empty()) return false;
    return ShellOpen(L"explorer.exe", win::ExplorerSelectParameters(win::WidenPath(path)));
}

void TrimWorkingSet(std::size_t bytes) {
    SetProcessWorkingSetSize(GetCurrentProcess(), bytes, bytes);
}

}  // namespace platform
