// Started in the background before the tests under Wine: as long as one process has a
// window, Wine keeps its desktop process up instead of starting and stopping it for every
// test. Ends when wineserver is stopped, or after two hours.
#include <windows.h>

int main() {
    HWND window = CreateWindowExW(0, L"STATIC", L"finnwick test keep-alive", WS_POPUP, 0, 0, 1, 1,
                                  nullptr, nullptr, nullptr, nullptr);
    Sleep(2 * 60 * 60 * 1000);
    if (window) DestroyWindow(window);
    return 0;
}
