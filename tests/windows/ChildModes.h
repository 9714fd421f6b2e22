// Short jobs this test executable does when started as a second process.
#pragma once

#include <string>

namespace fwtest {

// "--child-mutex NAME": exit code 183 when another process holds the instance marker,
// 0 when this one is the first, 1000 + error when none could be made.
// "--child-mutex-die NAME": takes the marker and is killed without closing it (exit 7).
// "--child-args FILE ARG...": writes its arguments, as the system split them, to FILE.
int RunChildMode(int argc, char** argv);

inline constexpr char ChildMutex[] = "--child-mutex";
inline constexpr char ChildMutexDie[] = "--child-mutex-die";
inline constexpr char ChildArgs[] = "--child-args";

// What "--child-args" wrote: each argument in UTF-8 followed by a zero byte.
std::string ArgumentsRecord(int count, wchar_t** arguments);

}  // namespace fwtest
