// What the program's test under Wine asks of the Windows side, printed on one line:
//   fw_probe host      the largest top-level window of finnwick.exe:
//                      "<visible 0|1> <left> <top> <width> <height>", or "none"
//   fw_probe count     how many finnwick.exe processes run
//   fw_probe screen    the size of all monitors: "<width> <height>"
// Aware of each monitor's scaling, so sizes are physical pixels, as the user sees them.
#include <windows.h>

#include <tlhelp32.h>

#include <cstdio>
#include <cstring>
#include <set>

namespace {

std::set<DWORD> ProgramProcesses() {
    std::set<DWORD> found;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return found;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot, &entry); more;
         more = Process32NextW(snapshot, &entry))
        if (lstrcmpiW(entry.szExeFile, L"finnwick.exe") == 0) found.insert(entry.th32ProcessID);
    CloseHandle(snapshot);
    return found;
}

struct Largest {
    std::set<DWORD> processes;
    HWND window = nullptr;
    long area = -1;
};

BOOL CALLBACK Consider(HWND window, LPARAM data) {
    auto* largest = reinterpret_cast<Largest*>(data);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (!largest->processes.count(process)) return TRUE;
    RECT r{};
    GetWindowRect(window, &r);
    const long area = long(r.right - r.left) * long(r.bottom - r.top);
    if (area > largest->area) {
        largest->area = area;
        largest->window = window;
    }
    return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
    SetProcessDPIAware();
    const char* what = argc > 1 ? argv[1] : "";
    if (std::strcmp(what, "count") == 0) {
        std::printf("%u\n", unsigned(ProgramProcesses().size()));
    } else if (std::strcmp(what, "screen") == 0) {
        std::printf("%d %d\n", GetSystemMetrics(SM_CXVIRTUALSCREEN),
                    GetSystemMetrics(SM_CYVIRTUALSCREEN));
    } else if (std::strcmp(what, "host") == 0) {
        Largest largest;
        largest.processes = ProgramProcesses();
        EnumWindows(Consider, reinterpret_cast<LPARAM>(&largest));
        // With icons covered the host is a child of the desktop's window.
        if (HWND shell = GetShellWindow())
            EnumChildWindows(shell, Consider, reinterpret_cast<LPARAM>(&largest));
        if (!largest.window) {
            std::puts("none");
            return 0;
        }
        RECT r{};
        GetWindowRect(largest.window, &r);
        std::printf("%d %ld %ld %ld %ld\n", IsWindowVisible(largest.window) ? 1 : 0, r.left, r.top,
                    r.right - r.left, r.bottom - r.top);
    } else {
        std::fputs("usage: fw_probe host|count|screen\n", stderr);
        return 2;
    }
    std::fflush(stdout);
    return 0;
}
