// Who answers the dialogs: the default responder (the terminal, or
// BELLCUT_ANSWER when there is none) and the scripted one of the tests.
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <iostream>

#include "platform/base/CodePage.h"
#include "platform/controls/DialogWindow.h"
#include "platform/controls/Dialogs.h"
#include "platform/windowing/Desktop.h"

namespace bellcut {
namespace {

std::shared_ptr<DialogResponder>& CurrentResponder() {
  // Never destroyed: an error display may still be shown while the
  // application object is destroyed at exit.
  static auto* responder = new std::shared_ptr<DialogResponder>();
  return *responder;
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The answer "yes" means: Yes, else OK; anything else the cancel answer.
int AnswerFor(const DialogRequest& r, bool yes) {
  if (yes)
    for (int wanted : {mrYes, mrOk})
      for (const DialogButton& b : r.Buttons)
        if (b.Result == wanted) return wanted;
  return r.CancelResult;
}

}  // namespace

DialogResponder& dialog_detail::CurrentDialogResponder() {
  auto& r = CurrentResponder();
  if (!r) r = std::make_shared<DefaultDialogResponder>();
  return *r;
}

std::shared_ptr<DialogResponder> SetDialogResponder(std::shared_ptr<DialogResponder> responder) {
  auto previous = CurrentResponder();
  CurrentResponder() = std::move(responder);
  return previous;
}

DialogAnswer DefaultDialogResponder::Respond(const DialogRequest& r) {
  std::ostream& out = r.Kind == DialogKind::Error ? std::cerr : std::cout;
  out << ToUtf8(r.Text) << std::endl;
  // On a real display the dialog is on screen: the person answers it with
  // its buttons or keys.
  if (DesktopBackend().HasOutsideInput()) return {0, mrNone};
  if (r.Kind != DialogKind::Question) return {0, r.DefaultResult != mrNone ? r.DefaultResult : r.CancelResult};
  if (isatty(STDIN_FILENO) != 0) {
    std::cout << "[" << ToUtf8(r.Caption) << "] (y/n) " << std::flush;
    std::string line;
    std::getline(std::cin, line);
    const std::string a = Lower(line);
    return {0, AnswerFor(r, a == "y" || a == "yes")};
  }
  const char* env = std::getenv("BELLCUT_ANSWER");
  return {0, AnswerFor(r, env != nullptr && Lower(env) == "yes")};
}

DialogAnswer ScriptedDialogResponder::Respond(const DialogRequest& r) {
  Shown.push_back(r);
  if (script_.empty()) return {0, r.DefaultResult != mrNone ? r.DefaultResult : r.CancelResult};
  Step step = std::move(script_.front());
  script_.pop_front();
  if (step.Action) step.Action(r);
  return {step.AfterMs, step.Result};
}

void ScriptedDialogResponder::Finished(const DialogRequest&, int Result) { Results.push_back(Result); }

}  // namespace bellcut
