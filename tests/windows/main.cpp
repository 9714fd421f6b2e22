// The Windows platform tests. The same executable also serves as the second process some
// tests need: a second program instance, a fake desktop shell, a started program.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>

#include "ChildModes.h"
#include "FakeShell.h"

int main(int argc, char** argv) {
    if (fwtest::FakeShell::IsChildCommand(argc, argv))
        return fwtest::FakeShell::RunChild(argc, argv);
    if (argc >= 2 && std::strncmp(argv[1], "--child-", 8) == 0)
        return fwtest::RunChildMode(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
