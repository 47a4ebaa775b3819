#include "platform/windowing/X11Keys.h"

#include <xkbcommon/xkbcommon-keysyms.h>

#include <array>
#include <utility>

#include "platform/windowing/WinTypes.h"

namespace bellcut::windowing {
namespace {

// Named keys, keysym to virtual key.
constexpr std::array<std::pair<std::uint32_t, int>, 46> kNamed{{
    {XKB_KEY_BackSpace, VK_BACK},     {XKB_KEY_Tab, VK_TAB},
    {XKB_KEY_ISO_Left_Tab, VK_TAB},   {XKB_KEY_Return, VK_RETURN},
    {XKB_KEY_KP_Enter, VK_RETURN},    {XKB_KEY_Shift_L, VK_SHIFT},
    {XKB_KEY_Shift_R, VK_SHIFT},      {XKB_KEY_Control_L, VK_CONTROL},
    {XKB_KEY_Control_R, VK_CONTROL},  {XKB_KEY_Alt_L, VK_MENU},
    {XKB_KEY_Alt_R, VK_MENU},         {XKB_KEY_Meta_L, VK_MENU},
    {XKB_KEY_ISO_Level3_Shift, VK_MENU}, {XKB_KEY_Pause, VK_PAUSE},
    {XKB_KEY_Caps_Lock, VK_CAPITAL},  {XKB_KEY_Escape, VK_ESCAPE},
    {XKB_KEY_space, VK_SPACE},        {XKB_KEY_Prior, VK_PRIOR},
    {XKB_KEY_Next, VK_NEXT},          {XKB_KEY_End, VK_END},
    {XKB_KEY_Home, VK_HOME},          {XKB_KEY_Left, VK_LEFT},
    {XKB_KEY_Up, VK_UP},              {XKB_KEY_Right, VK_RIGHT},
    {XKB_KEY_Down, VK_DOWN},          {XKB_KEY_Print, VK_SNAPSHOT},
    {XKB_KEY_Insert, VK_INSERT},      {XKB_KEY_Delete, VK_DELETE},
    {XKB_KEY_Super_L, VK_LWIN},       {XKB_KEY_Super_R, VK_LWIN},
    {XKB_KEY_Menu, VK_APPS},          {XKB_KEY_KP_Multiply, VK_MULTIPLY},
    {XKB_KEY_KP_Add, VK_ADD},         {XKB_KEY_KP_Subtract, VK_SUBTRACT},
    {XKB_KEY_KP_Decimal, VK_DECIMAL}, {XKB_KEY_KP_Divide, VK_DIVIDE},
    {XKB_KEY_Num_Lock, VK_NUMLOCK},   {XKB_KEY_Scroll_Lock, VK_SCROLL},
    {XKB_KEY_KP_Home, VK_HOME},       {XKB_KEY_KP_End, VK_END},
    {XKB_KEY_KP_Left, VK_LEFT},       {XKB_KEY_KP_Right, VK_RIGHT},
    {XKB_KEY_KP_Up, VK_UP},           {XKB_KEY_KP_Down, VK_DOWN},
    {XKB_KEY_KP_Delete, VK_DELETE},   {XKB_KEY_KP_Insert, VK_INSERT},
}};

// Letter and digit keys by position (X key codes of the evdev keyboard
// model every current server uses), for layouts whose keys type no Latin
// letters: the key where a US keyboard has Q is called Q.
constexpr char kRowDigits[] = "1234567890";   // codes 10..19
constexpr char kRowTop[] = "QWERTYUIOP";      // codes 24..33
constexpr char kRowHome[] = "ASDFGHJKL";      // codes 38..46
constexpr char kRowBottom[] = "ZXCVBNM";      // codes 52..58

int ByPosition(std::uint32_t keycode) {
  const auto in = [&](std::uint32_t first, const char* row, std::uint32_t count) -> int {
    return keycode >= first && keycode < first + count ? row[keycode - first] : 0;
  };
  if (int vk = in(10, kRowDigits, 10)) return vk;
  if (int vk = in(24, kRowTop, 10)) return vk;
  if (int vk = in(38, kRowHome, 9)) return vk;
  return in(52, kRowBottom, 7);
}

}  // namespace

int VirtualKeyOf(std::uint32_t keysym, std::uint32_t keycode) {
  if (keysym >= XKB_KEY_a && keysym <= XKB_KEY_z) return static_cast<int>('A' + (keysym - XKB_KEY_a));
  if (keysym >= XKB_KEY_A && keysym <= XKB_KEY_Z) return static_cast<int>(keysym);
  if (keysym >= XKB_KEY_0 && keysym <= XKB_KEY_9) return static_cast<int>(keysym);
  if (keysym >= XKB_KEY_KP_0 && keysym <= XKB_KEY_KP_9) return VK_NUMPAD0 + static_cast<int>(keysym - XKB_KEY_KP_0);
  if (keysym >= XKB_KEY_F1 && keysym <= XKB_KEY_F24) return VK_F1 + static_cast<int>(keysym - XKB_KEY_F1);
  for (const auto& [sym, vk] : kNamed)
    if (sym == keysym) return vk;
  // A key that types a character of another script (Cyrillic, Greek, kana):
  // named after its place on the keyboard.
  if (keysym > 0xFF && keysym < 0xFF00) return ByPosition(keycode);
  // The digit row of layouts that type punctuation there first (French):
  // the digits still name the keys.
  if (keycode >= 10 && keycode < 20) return ByPosition(keycode);
  return 0;
}

}  // namespace bellcut::windowing
