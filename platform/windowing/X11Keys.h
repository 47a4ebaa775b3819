// From X key events to the window system's virtual keys: what a key is
// called does not depend on the layout's characters for the keys the
// platform names (letters, digits, function and editing keys); the
// characters a key types come from xkbcommon separately.
#pragma once

#include <cstdint>

namespace bellcut::windowing {

// The virtual key for a key whose layout gives keysym at its first level
// (keycode: the X key code, used for letter and digit keys of layouts whose
// first level is no Latin letter, by their position on the keyboard);
// 0 for a key the window system has no name for.
[[nodiscard]] int VirtualKeyOf(std::uint32_t keysym, std::uint32_t keycode);

}  // namespace bellcut::windowing
