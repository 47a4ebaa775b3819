// Virtual keys of X keys: by the layout's keysym where it names a key the
// platform knows, by position where the layout types another script.
#include <gtest/gtest.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include "platform/windowing/WinTypes.h"
#include "platform/windowing/X11Keys.h"

namespace bellcut::windowing {
namespace {

// Latin keysyms map by their letter whatever the keycode, so a on keycode 24 gives 'A'. Letters of
// other scripts map by key position instead: Cyrillic ef on keycode 38 gives 'A', like US a there.
TEST(X11KeysTest, KeysymsAndPositionsToVirtualKeys) {
  struct Case {
    const char* What;
    std::uint32_t Keysym, Keycode;
    int Vk;
  };
  // A zero result means no virtual key: a non-Latin letter outside the letter rows, punctuation
  // outside the digit row, or NoSymbol.
  const Case cases[] = {
      {"US a", XKB_KEY_a, 38, 'A'},
      {"shifted A", XKB_KEY_A, 38, 'A'},
      {"French a on the US Q key", XKB_KEY_a, 24, 'A'},
      {"German z on the US Y key", XKB_KEY_z, 29, 'Z'},
      {"digit", XKB_KEY_7, 16, '7'},
      {"French & on the 1 key", XKB_KEY_ampersand, 10, '1'},
      {"Russian ф on the A key", XKB_KEY_Cyrillic_ef, 38, 'A'},
      {"Greek ω on the V key", XKB_KEY_Greek_omega, 55, 'V'},
      {"Cyrillic outside the letter rows", XKB_KEY_Cyrillic_ha, 34, 0},
      {"Return", XKB_KEY_Return, 36, VK_RETURN},
      {"keypad Enter", XKB_KEY_KP_Enter, 104, VK_RETURN},
      {"Escape", XKB_KEY_Escape, 9, VK_ESCAPE},
      {"left Shift", XKB_KEY_Shift_L, 50, VK_SHIFT},
      {"right Control", XKB_KEY_Control_R, 105, VK_CONTROL},
      {"AltGr", XKB_KEY_ISO_Level3_Shift, 108, VK_MENU},
      {"F1", XKB_KEY_F1, 67, VK_F1},
      {"F12", XKB_KEY_F12, 96, VK_F1 + 11},
      {"keypad 5", XKB_KEY_KP_5, 84, VK_NUMPAD0 + 5},
      {"left arrow", XKB_KEY_Left, 113, VK_LEFT},
      {"shifted Tab", XKB_KEY_ISO_Left_Tab, 23, VK_TAB},
      {"punctuation outside the digit row", XKB_KEY_comma, 59, 0},
      {"no symbol", XKB_KEY_NoSymbol, 200, 0},
  };
  // The case's What text is printed with any mismatch so the failing row can be found.
  for (const Case& c : cases) EXPECT_EQ(VirtualKeyOf(c.Keysym, c.Keycode), c.Vk) << c.What;
}

}  // namespace
}  // namespace bellcut::windowing
