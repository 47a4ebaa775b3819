// The dialog calls programs make: ShowMessage, MessageDlg and the error
// display, each a request with its captions and buttons for ExecuteDialog.
#include "platform/controls/Dialogs.h"

#include <algorithm>

#include "platform/base/CodePage.h"
#include "platform/base/Exceptions.h"

namespace bellcut {
namespace {

// Texts are written here in UTF-8 and shown in the active code page.
std::string Ui(const char* utf8) { return FromUtf8(utf8); }

// Ties one button flag of a MessageDlg set to its caption, written in UTF-8, and to the result the
// dialog returns when that button is pressed.
struct ButtonInfo {
  TMsgDlgBtn Btn;
  const char* Caption;
  int Result;
};

// MessageDlg walks this table, so its order, not the order of the flags in the set, fixes the
// order of the buttons on the dialog. mbHelp returns mrNone.
const ButtonInfo kButtons[] = {
    {mbYes, "はい(&Y)", mrYes},           {mbNo, "いいえ(&N)", mrNo},
    {mbOK, "OK", mrOk},                   {mbCancel, "キャンセル", mrCancel},
    {mbAbort, "中止(&A)", mrAbort},       {mbRetry, "再試行(&R)", mrRetry},
    {mbIgnore, "無視(&I)", mrIgnore},     {mbAll, "すべて(&A)", mrAll},
    {mbNoToAll, "すべていいえ(&O)", mrNoToAll}, {mbYesToAll, "すべてはい(&A)", mrYesToAll},
    {mbHelp, "ヘルプ(&H)", mrNone},
};

// mtCustom, and any type with no caption of its own, falls back to the application title.
std::string TypeCaption(TMsgDlgType type) {
  switch (type) {
    case mtWarning: return Ui("警告");
    case mtError: return Ui("エラー");
    case mtInformation: return Ui("情報");
    case mtConfirmation: return Ui("確認");
    case mtCustom: break;
  }
  return Application.Title();
}

}  // namespace

// A single OK button, so both the default and the cancel result are mrOk.
void ShowMessage(const std::string& Msg) {
  DialogRequest r;
  r.Kind = DialogKind::Message;
  r.Type = mtCustom;
  r.Caption = Application.Title();
  r.Text = Msg;
  r.Buttons.push_back({"OK", mrOk, nullptr});
  r.DefaultResult = mrOk;
  r.CancelResult = mrOk;
  (void)ExecuteDialog(std::move(r));
}

int MessageDlg(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx) {
  (void)HelpCtx;  // no help system
  DialogRequest r;
  r.Kind = DialogKind::Question;
  r.Type = DlgType;
  r.Caption = TypeCaption(DlgType);
  r.Text = Msg;
  for (const ButtonInfo& b : kButtons)
    if (Buttons.Contains(b.Btn)) r.Buttons.push_back({Ui(b.Caption), b.Result, nullptr});
  // An empty button set is refused rather than showing a dialog that cannot be answered.
  if (r.Buttons.empty()) throw EInvalidOperation("MessageDlg needs at least one button");
  const auto has = [&](int result) {
    return std::any_of(r.Buttons.begin(), r.Buttons.end(), [&](const DialogButton& b) { return b.Result == result; });
  };
  // Default result: OK, else Yes, else the first button in table order. For mbAbort, mbRetry and
  // mbIgnore the default is mrAbort, because Abort comes first in the table.
  r.DefaultResult = has(mrOk) ? mrOk : has(mrYes) ? mrYes : r.Buttons.front().Result;
  // Cancel result: Cancel, else No, else OK, else the default. For mbYes and mbNo this gives
  // default mrYes and cancel mrNo.
  r.CancelResult = has(mrCancel) ? mrCancel : has(mrNo) ? mrNo : has(mrOk) ? mrOk : r.DefaultResult;
  return ExecuteDialog(std::move(r));
}

// Same single-OK request as ShowMessage, but with the caller's caption and the error type.
void ShowErrorDialog(const std::string& Caption, const std::string& Msg) {
  DialogRequest r;
  r.Kind = DialogKind::Error;
  r.Type = mtError;
  r.Caption = Caption;
  r.Text = Msg;
  r.Buttons.push_back({"OK", mrOk, nullptr});
  r.DefaultResult = mrOk;
  r.CancelResult = mrOk;
  (void)ExecuteDialog(std::move(r));
}

}  // namespace bellcut
