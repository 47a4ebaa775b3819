// The dialog window of the component library's dialogs, shared by the files
// that build it (DialogWindow.cpp: layout, painting, the window procedures)
// and run it (DialogModal.cpp: the modal loop), and the responder that
// answers it (DialogResponders.cpp).
#pragma once

#include <memory>
#include <vector>

#include "platform/controls/Dialogs.h"
#include "platform/gdi/Types.h"
#include "platform/windowing/WinTypes.h"

namespace bellcut::dialog_detail {

// What one shown dialog knows while it is up.
struct DialogState {
  DialogRequest Request;
  TRect TextRect;
  int Result = mrNone;
  HWND Window = nullptr;
  std::vector<bool> Pressed;  // per button: pressed with the pointer captured
  std::vector<bool> Inside;
};

// Measures the text and places everything; returns the client size.
[[nodiscard]] TPoint Layout(DialogState& s);

// Creates the dialog window (centred on the screen, hidden) and its buttons
// for a client area of the given size; the window procedures keep the state
// alive. Throws EOutOfResources when the window cannot be made.
[[nodiscard]] HWND CreateDialogWindow(const std::shared_ptr<DialogState>& state, TPoint client);

// The responder answering dialogs now (a default one when none was set).
[[nodiscard]] DialogResponder& CurrentDialogResponder();

}  // namespace bellcut::dialog_detail
