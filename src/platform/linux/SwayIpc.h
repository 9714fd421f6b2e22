// sway's IPC (the i3 protocol over the Unix socket SWAYSOCK names): a command run as
// `swaymsg` would run it. Plain sockets, no toolkit: safe on any thread.
#pragma once

#include <optional>
#include <string>

namespace platform::wayland {

// Runs `command`; true when sway answered that every command of it succeeded. False without
// sway, when the connection fails or the answer does not come within a few seconds.
bool RunSwayCommand(const std::string& command);

// `text` as one argument of a sway command, in double quotes; nothing when sway would still
// read something of it as its own syntax (a quote, a backslash, a variable's `$`, a control
// character), since a name from outside must never become a second command.
std::optional<std::string> SwayQuoted(const std::string& text);

}  // namespace platform::wayland
