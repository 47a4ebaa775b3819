// The kinds of handle this layer adds to the graphics device interface's:
// windows, and timers (counted like handles, so that a leak check also sees a
// timer nobody killed). Named when the first window system starts.
#pragma once

#include "platform/gdi/Handles.h"

namespace bellcut {

inline constexpr HandleKind kWindowHandleKind = kFirstOpenHandleKind;
inline constexpr HandleKind kTimerHandleKind = HandleKind{static_cast<std::uint8_t>(kFirstOpenHandleKind) + 1};

}  // namespace bellcut
