// A picture's path goes into a sway command as one quoted argument; a path sway would read any
// part of as its own syntax is refused rather than escaped (the program then paints the
// picture itself).
#include <gtest/gtest.h>

#include "platform/linux/SwayIpc.h"

using platform::wayland::SwayQuoted;

TEST(SwayQuoted, PlainPathsAreQuotedWhole) {
    // separators of sway's command list and spaces stay inside the quotes
    for (const std::string path : {"/home/u/wall.jpg", "/home/u/My Themes/a;b,c/wall.jpg",
                                   "/tmp/ünïcödé/海.jpg", "/x/{braces}[and]'single'"})
        EXPECT_EQ(SwayQuoted(path), '"' + path + '"') << path;
}

TEST(SwayQuoted, RefusesWhatSwayWouldInterpret) {
    for (const std::string path :
         {"/t/a\"; exec rm -rf ~; \".jpg", "/t/back\\slash.jpg", "/t/$HOME.jpg", "/t/new\nline.jpg",
          "/t/tab\t.jpg", "/t/\x7f.jpg"})
        EXPECT_FALSE(SwayQuoted(path).has_value()) << path;
}
