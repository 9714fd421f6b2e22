/*
 * Picks one short job by the first argument and reports its outcome through the process exit code.
 * The marker job gets its name from the narrow arguments, while the argument job reads the wide
 * command line again, so that the text is not limited by the narrow code page.
 */
#include "ChildModes.h"

#include <windows.h>

#include <shellapi.h>

#include <cstring>

#include "TestSupport.h"
#include "platform/Platform.h"
#include "platform/windows/WinText.h"

namespace fwtest {

std::string ArgumentsRecord(int count, wchar_t** arguments) {
    std::string record;
    for (int i = 0; i < count; ++i) {
        record += platform::win::Narrow(arguments[i]);
        record.push_back('\0');
    }
    return record;
}

int RunChildMode(int argc, char** argv) {
    const std::string mode = argv[1];
    if ((mode == ChildMutex || mode == ChildMutexDie) && argc == 3) {
        bool alreadyExists = false;
        platform::MutexHandle handle = platform::CreateNamedMutex(argv[2], alreadyExists);
        if (!handle) return 1000 + static_cast<int>(GetLastError());
        // Ends the process on the spot, so the close below does not run and the system has to
        // clean up the handle.
        if (mode == ChildMutexDie) TerminateProcess(GetCurrentProcess(), 7);
        platform::CloseNamedMutex(handle);
        return alreadyExists ? ERROR_ALREADY_EXISTS : 0;
    }
    if (mode == ChildArgs && argc >= 3) {
        // The wide command line, split the way every Windows program splits it.
        int count = 0;
        wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
        // Entries 0 to 2 are the program, the mode and the output file. With a count of 5, the
        // record holds the two arguments from index 3 on.
        if (!arguments || count < 3) return 2;
        const std::wstring file = arguments[2];
        const std::string record = ArgumentsRecord(count - 3, arguments + 3);
        // The strings lie inside this one block, so file and record are copied out before it is
        // freed.
        LocalFree(arguments);
        return WriteFileBytes(file, record) ? 0 : 3;
    }
    return 99;
}

}  // namespace fwtest
