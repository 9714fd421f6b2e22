// The single-instance marker across processes, and starting programs through the shell.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "ChildModes.h"
#include "TestSupport.h"
#include "platform/Platform.h"
#include "platform/windows/WinText.h"

namespace {

using fwtest::SpawnSelf;
using fwtest::WaitExitCode;

// SecondInstanceSees() puts this name on the command line unquoted, so it has to stay free of
// blanks to arrive as one argument.
const std::string MarkerName = "FinnwickMutexFlag";

// Runs this test program again in the given child mode and returns its exit code. A failed start
// gives 0xFFFFFFFD, which differs from the 0xFFFFFFFF (wait not completed) and 0xFFFFFFFE (code
// not read) of WaitExitCode().
DWORD SecondInstanceSees(const char* mode = fwtest::ChildMutex) {
    HANDLE child = SpawnSelf(platform::win::Widen(std::string(mode) + " " + MarkerName));
    if (!child) return 0xFFFFFFFDu;
    const DWORD code = WaitExitCode(child);
    CloseHandle(child);
    return code;
}

TEST(SingleInstance, SecondProcessSeesAlreadyExistsUntilTheFirstCloses) {
    // The flag starts as the opposite of what is expected, so a call that never writes it fails
    // the test.
    bool alreadyExists = true;
    platform::MutexHandle first = platform::CreateNamedMutex(MarkerName, alreadyExists);
    ASSERT_NE(first, nullptr);
    ASSERT_FALSE(alreadyExists) << "another process holds the marker";

    EXPECT_EQ(SecondInstanceSees(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    // A named kernel object lives as long as some handle to it is open. The first child has
    // already ended, so closing this handle removes the last one and the next child creates the
    // marker anew.
    platform::CloseNamedMutex(first);
    EXPECT_EQ(SecondInstanceSees(), 0u);
}

TEST(SingleInstance, MarkerOfAKilledInstanceIsGone) {
    // The helper returns after the child has ended. Windows closes a process's handles at its end,
    // however it ends, so the name must be free again for the call below.
    EXPECT_EQ(SecondInstanceSees(fwtest::ChildMutexDie), 7u);
    bool alreadyExists = true;
    platform::MutexHandle handle = platform::CreateNamedMutex(MarkerName, alreadyExists);
    ASSERT_NE(handle, nullptr);
    EXPECT_FALSE(alreadyExists);
    platform::CloseNamedMutex(handle);
}

// The marker is found by name, not by process: a second handle opened in the same process reports
// it as existing too.
TEST(SingleInstance, SecondHandleInTheSameProcessAlsoSeesIt) {
    bool firstExists = true;
    bool secondExists = false;
    platform::MutexHandle first = platform::CreateNamedMutex(MarkerName, firstExists);
    platform::MutexHandle second = platform::CreateNamedMutex(MarkerName, secondExists);
    EXPECT_FALSE(firstExists);
    EXPECT_TRUE(secondExists);
    platform::CloseNamedMutex(second);
    platform::CloseNamedMutex(first);
}

// ---- quoting of program arguments --------------------------------------------------------

struct QuoteCase {
    const wchar_t* argument;
    const wchar_t* quoted;
};

class ArgumentQuoting : public ::testing::TestWithParam<QuoteCase> {};

TEST_P(ArgumentQuoting, QuotesOnlyWhatNeedsIt) {
    EXPECT_EQ(platform::win::QuoteArgument(GetParam().argument), GetParam().quoted);
}

INSTANTIATE_TEST_SUITE_P(Cases, ArgumentQuoting,
                         ::testing::Values(QuoteCase{L"reload", L"reload"}, QuoteCase{L"", L"\"\""},
                                           QuoteCase{L"C:\\My Fish\\a.fwwp",
                                                     L"\"C:\\My Fish\\a.fwwp\""},
                                           QuoteCase{L"C:\\dir\\", L"C:\\dir\\"},
                                           QuoteCase{L"C:\\my dir\\", L"\"C:\\my dir\\\\\""},
                                           QuoteCase{L"say \"hi\"", L"\"say \\\"hi\\\"\""},
                                           QuoteCase{L"a\\\"b", L"\"a\\\\\\\"b\""}));

// Unlike QuoteArgument(), which leaves a path without blanks bare, the quotes are expected here
// even for C:\a.fwtp.
TEST(ExplorerSelect, PathIsAlwaysQuoted) {
    EXPECT_EQ(platform::win::ExplorerSelectParameters(L"C:\\Packaged\\Gold Fish.fwwp"),
              L"/select,\"C:\\Packaged\\Gold Fish.fwwp\"");
    EXPECT_EQ(platform::win::ExplorerSelectParameters(L"C:\\a.fwtp"), L"/select,\"C:\\a.fwtp\"");
}

// ---- starting programs -----------------------------------------------------------------

std::vector<std::string> SplitRecord(const std::string& record) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    // Every argument ends with a NUL, so an empty one is still counted: "a", NUL, NUL, "b", NUL
    // gives "a", "" and "b". Text after the last NUL is dropped.
    for (std::size_t end; (end = record.find('\0', start)) != std::string::npos; start = end + 1)
        parts.push_back(record.substr(start, end - start));
    return parts;
}

TEST(StartProcess, ArgumentsArriveUnchanged) {
    fwtest::ScratchFolder folder;
    const std::wstring record = folder.File(L"args.bin");
    const std::vector<std::string> wanted = {
        "reload",          "C:\\My Fish\\gold fish.fwwp",    "", "trailing\\", "with \"quotes\"",
        "C:\\space dir\\", "Gr\xc3\xbc\xc3\x9f \xe9\xad\x9a"};
    // The first two arguments choose the child mode and name the record file. The expected record
    // holds just the ones after them.
    std::vector<std::string> args = {fwtest::ChildArgs, platform::win::Narrow(record)};
    args.insert(args.end(), wanted.begin(), wanted.end());

    ASSERT_TRUE(platform::StartProcess(platform::ExecutablePath(), args));
    ASSERT_TRUE(fwtest::PumpUntil(
        [&] {
            // A file can exist before its first byte is written, so the wait also asks for
            // content.
            return GetFileAttributesW(record.c_str()) != INVALID_FILE_ATTRIBUTES &&
                   !fwtest::ReadFileBytes(record).empty();
        },
        20000));
    EXPECT_EQ(SplitRecord(fwtest::ReadFileBytes(record)), wanted);
}

TEST(StartProcess, MissingProgramFails) {
    EXPECT_FALSE(platform::StartProcess("C:\\no such folder\\nothing.exe", {"reload"}));
    EXPECT_FALSE(platform::StartProcess("", {}));
}

TEST(OpenUrl, OpensADocumentWithItsHandler) {
    // A batch file's default handler runs it: proof that the "open" verb was used.
    fwtest::ScratchFolder folder;
    const std::wstring marker = folder.File(L"opened.txt");
    const std::wstring script = folder.File(L"open me.cmd");
    // The marker's path is quoted in the script because the scratch folder's name contains a
    // blank.
    ASSERT_TRUE(fwtest::WriteFileBytes(
        script, "@echo opened> \"" + platform::win::Narrow(marker) + "\"\r\n"));
    ASSERT_TRUE(platform::OpenUrl(platform::win::Narrow(script)));
    // OpenUrl() returning true does not mean that the script has run yet, so the marker file is
    // waited for, up to 20 seconds.
    EXPECT_TRUE(fwtest::PumpUntil(
        [&] { return GetFileAttributesW(marker.c_str()) != INVALID_FILE_ATTRIBUTES; }, 20000));
    EXPECT_FALSE(platform::OpenUrl(""));
}

}  // namespace
