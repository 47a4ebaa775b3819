// The region guard of the shaped controls is ScopedGdiObject<HRGN> made by
// MakeScopedEmptyRgn (platform/gdi/GdiGuards.h). This name stays for code
// written against it and adds nothing of its own.
#pragma once

#include "platform/gdi/GdiGuards.h"

namespace bellcut::clear_detail {

class OwnedRgn : public ScopedGdiObject<HRGN> {
 public:
  OwnedRgn() : ScopedGdiObject<HRGN>(MakeScopedEmptyRgn()) {}
  [[nodiscard]] HRGN Get() const { return get(); }
  [[nodiscard]] HRGN Release() { return release(); }
};

}  // namespace bellcut::clear_detail
