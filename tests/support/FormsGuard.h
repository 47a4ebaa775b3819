// What a component-library test gives back before its leak check: the
// application's forms and the device contexts the controls keep cached.
#pragma once

#include "platform/controls/Controls.h"
#include "platform/controls/Forms.h"

namespace bellcut::test {

// Frees the forms the application owns and the cached control DCs, so that
// the handles left are the ones a test really leaked.
inline void ReleaseApplication() {
  Application.Reset();
  FreeDeviceContexts();
}

}  // namespace bellcut::test
