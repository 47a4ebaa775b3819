// The application object and its message loop (Run, ProcessMessage, Idle,
// exception display, Done and Reset), and the screen: the two globals every
// form reports to.
#include <algorithm>

#include "platform/base/Params.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/Forms.h"
#include "platform/gdi/Gdi.h"
#include "platform/graphics/FontEngine.h"

namespace bellcut {

// --- TScreen -----------------------------------------------------------------

int TScreen::Width() const { return GetSystemMetrics(SM_CXSCREEN); }
int TScreen::Height() const { return GetSystemMetrics(SM_CYSCREEN); }

void TScreen::RemoveForm(TCustomForm* Form) { std::erase(forms_, Form); }

// --- TApplication ------------------------------------------------------------

TApplication::PendingReference* TApplication::PendingReference::current_ = nullptr;

void TApplication::PendingReference::Claim(void* address) {
  PendingReference* p = current_;
  if (p == nullptr || p->claimed_) return;
  p->claimed_ = true;
  p->store_(address);
}

namespace {

TScreen& ScreenInstance() {
  static TScreen screen(nullptr);
  return screen;
}

TApplication& ApplicationInstance() {
  // The screen keeps the list of forms, which the application's forms leave
  // when it destroys them at exit: the screen must be the older object.
  (void)ScreenInstance();
  static TApplication app(nullptr);
  return app;
}

}  // namespace

TApplication& Application = ApplicationInstance();
TScreen& Screen = ScreenInstance();

TApplication::TApplication(TComponent* AOwner) : TComponent(AOwner) {
  // The forms this object destroys at exit use the window system and the
  // registries of windows, controls, canvases and GDI handles, which are
  // never destroyed (NeverDestroyed.h), and may draw text: the font engine,
  // which must be released at exit, is held by an object made older than
  // this one here.
  FontEngine::OutliveCaller();
}

TApplication::~TApplication() {
  // Only a program that did not call Done gets here with forms left; they
  // are destroyed as Done would, among the static destructors.
  Done();
}

void TApplication::Initialize() { InstallHandlers(); }

void TApplication::InstallHandlers() {
  SetControlExceptionHandler([this](std::exception_ptr e) {
    try {
      std::rethrow_exception(e);
    } catch (...) {
      HandleException(this);
    }
  });
}

std::string TApplication::Title() const {
  if (titleSet_) return title_;
  return ChangeFileExt(ExtractFileName(ParamStr(0)), "");
}

void TApplication::FormCreated(TCustomForm* Form) {
  Form->AfterConstruction();
  if (mainForm_ == nullptr) {
    mainForm_ = Form;
    Form->HandleNeeded();
  }
}

void TApplication::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == mainForm_) mainForm_ = nullptr;
  std::erase(released_, AComponent);
}

void TApplication::DestroyForm(TCustomForm* Form) {
  Form->BeforeDestruction();
  TComponent::Destroy(Form);
}

void TApplication::DestroyReleased() {
  while (!released_.empty()) {
    TCustomForm* f = released_.back();
    released_.pop_back();
    DestroyForm(f);
  }
}

void TApplication::Terminate() { PostQuitMessage(0); }

bool TApplication::ProcessMessage() {
  MSG msg;
  if (!PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) return false;
  if (msg.message == WM_QUIT) {
    terminated_ = true;
    return true;
  }
  try {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  } catch (...) {
    HandleException(this);
  }
  DestroyReleased();
  return true;
}

void TApplication::ProcessMessages() {
  while (ProcessMessage()) {
  }
}

void TApplication::Idle() {
  try {
    DoMouseIdle();
  } catch (...) {
    HandleException(this);
  }
  FreeDeviceContexts();
  DestroyReleased();
  // Waiting when nothing can ever arrive would never return.
  if (!IsIdleForever()) WaitMessage();
}

void TApplication::HandleMessage() {
  if (!ProcessMessage()) Idle();
}

void TApplication::Run() {
  InstallHandlers();
  if (mainForm_ != nullptr) mainForm_->Show();
  while (!terminated_) {
    if (ProcessMessage()) continue;
    Idle();
    if (terminated_ || !IsIdleForever()) continue;
    if (!closeWhenIdle_)
      throw EInvalidOperation("The message loop has nothing left to wait for: no timer, no input, nothing to paint");
    // As the caption bar's close button would.
    if (mainForm_ != nullptr && mainForm_->HandleAllocated()) SendMessage(mainForm_->Handle(), WM_CLOSE, 0, 0);
    // A main form that refused to close, or none at all, must not keep the
    // loop spinning.
    if (IsIdleForever()) Terminate();
  }
}

void TApplication::HandleException(TObject* Sender) {
  std::exception_ptr current = std::current_exception();
  if (!current) return;
  try {
    std::rethrow_exception(current);
  } catch (const Exception& e) {
    if (OnException)
      OnException(Sender, e);
    else
      ShowException(e);
  } catch (const std::exception& e) {
    const Exception converted(e.what());
    if (OnException)
      OnException(Sender, converted);
    else
      ShowException(converted);
  } catch (...) {
    const Exception converted{std::string()};
    if (OnException)
      OnException(Sender, converted);
    else
      ShowException(converted);
  }
}

void TApplication::ShowException(const Exception& E) {
  errorShown_ = true;
  ShowErrorDialog(Title(), E.Message());
}

void TApplication::Done() {
  // A second call finds nothing left to do; a call from a form's OnDestroy
  // while this one is destroying forms must not destroy that form again.
  if (finishing_) return;
  finishing_ = true;
  struct Finished {
    bool& flag;
    ~Finished() { flag = false; }
  } finished{finishing_};
  while (ComponentCount() > 0) {
    auto* c = Components(ComponentCount() - 1);
    if (auto* f = dynamic_cast<TCustomForm*>(c))
      DestroyForm(f);
    else
      TComponent::Destroy(c);
  }
  mainForm_ = nullptr;
  released_.clear();
}

void TApplication::Reset() {
  Done();
  mainForm_ = nullptr;
  released_.clear();
  MSG quit;
  while (PeekMessage(&quit, HWND_THREAD_ONLY, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
  terminated_ = false;
  errorShown_ = false;
  closeWhenIdle_ = false;
  title_.clear();
  titleSet_ = false;
  OnException = nullptr;
  SetControlExceptionHandler(nullptr);
}

}  // namespace bellcut
