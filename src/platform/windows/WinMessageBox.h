// The five kinds of the program's message box as MessageBoxW styles.
#pragma once

#include <optional>

namespace platform::win {

// Buttons, icon, default button and MB_TOPMOST of a kind; nothing for an unknown kind.
std::optional<unsigned> MessageBoxStyleForKind(int kind);

}  // namespace platform::win
