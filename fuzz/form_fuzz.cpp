// The form-resource reader: text that parses is written and read back to the
// same tree (and the same text again); then the components it describes are
// created, written as a resource (which must parse), and created again from
// that. Every handle made is gone at the end.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "clearctrl/ClearButton.h"
#include "clearctrl/ClearPanel.h"
#include "fuzz/FuzzSupport.h"
#include "platform/base/Exceptions.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Streaming.h"
#include "platform/controls/StreamingReader.h"
#include "platform/controls/StreamingText.h"
#include "platform/controls/StreamingWriter.h"
#include "platform/windowing/Desktop.h"

using namespace bellcut;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ResetDesktop(DesktopOptions{800, 600, false});
  RegisterStandardComponents();
  // The shaped controls register themselves when their code is linked in;
  // making one of each makes sure it is.
  std::make_unique<TClearPanel>(nullptr).reset();
  std::make_unique<TClearButton>(nullptr).reset();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  TFormObject tree;
  try {
    tree = ParseFormText(text);
  } catch (const Exception&) {
    return 0;
  }
  std::string written;
  bool expressible = true;
  try {
    written = FormatFormText(tree);
  } catch (const EWriteError&) {
    expressible = false;  // a name or string the format cannot hold
  }
  if (expressible) {
    TFormObject again;
    try {
      again = ParseFormText(written);
    } catch (const Exception&) {
      fuzz::Fail("written form text does not parse");
    }
    if (!(again == tree)) fuzz::Fail("form text read back differs from what was written");
    if (FormatFormText(again) != written) fuzz::Fail("form text written twice differs");
  }

  // Components: what is written from them must parse, and reads again
  // without harm. Written and read repeatedly it need not settle: loading
  // runs the auto size arrangement, which can move children with empty
  // anchors at every load (a hidden button in an auto-sizing panel walks off
  // further each time), so the text is not compared.
  const fuzz::HandleBalance balance;
  try {
    std::unique_ptr<TComponent> root = CreateComponentFromText(text);
    const std::string resource = WriteComponentText(root.get());
    root.reset();
    try {
      (void)ParseFormText(resource);
    } catch (const Exception&) {
      fuzz::Fail("text written from components does not parse");
    }
    std::unique_ptr<TComponent> second = CreateComponentFromText(resource);
    (void)WriteComponentText(second.get());
  } catch (const Exception&) {
  }
  Application.Reset();
  balance.Check();
  return 0;
}
