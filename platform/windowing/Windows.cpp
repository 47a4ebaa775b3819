// Windows: creation and destruction, the tree and the z-order, placement and
// visibility, and the window calls of WinUser.h built on them.
#include <algorithm>
#include <climits>
#include <exception>
#include <iostream>

#include "platform/base/NeverDestroyed.h"
#include "platform/gdi/Gdi.h"
#include "platform/windowing/WindowSystem.h"

namespace bellcut {
namespace windowing {
namespace {

// Never destroyed: the application object destroys the forms left at exit,
// and with them their windows, at a time no static destruction order
// guarantees.
std::unique_ptr<WindowSystem>& Instance() {
  // The pointer starts empty; Get fills it on first use, and Replace resets it and builds a new
  // one.
  static NeverDestroyed<std::unique_ptr<WindowSystem>> instance;
  return *instance;
}

// Sizes are kept within 0..kMaxWindowSide, so a negative width such as -5 becomes 0; positions are
// kept within plus or minus kMaxWindowCoord.
int ClampSide(int v) { return std::clamp(v, 0, kMaxWindowSide); }
int ClampCoord(int v) { return std::clamp(v, -kMaxWindowCoord, kMaxWindowCoord); }

// A point moved by an offset, saturating at the ends of the int range.
TPoint MovedPoint(TPoint p, TPoint by, int sign) {
  // The sum is taken in long long so it cannot overflow: with v = INT_MAX, d = 1 and sign = +1, r
  // is INT_MAX + 1, which clamps back to INT_MAX.
  const auto move = [&](int v, int d) {
    const long long r = static_cast<long long>(v) + static_cast<long long>(sign) * d;
    return static_cast<int>(std::clamp<long long>(r, INT_MIN, INT_MAX));
  };
  return {move(p.X, by.X), move(p.Y, by.Y)};
}

}  // namespace

WindowSystem& WindowSystem::Get() {
  auto& instance = Instance();
  // Built lazily on the first call, with a backend chosen from the environment and std::cerr
  // passed to that choice.
  if (!instance) instance = std::make_unique<WindowSystem>(ScreenBackendFromEnvironment(std::cerr));
  return *instance;
}

// The old system's destructor releases its windows silently, so no window procedure hears about
// the switch.
void WindowSystem::Replace(std::unique_ptr<ScreenBackend> backend) {
  auto& instance = Instance();
  instance.reset();  // the old desktop's windows go first, with its handle counts
  instance = std::make_unique<WindowSystem>(std::move(backend));
}

WindowSystem::WindowSystem(std::unique_ptr<ScreenBackend> backend) : backend_(std::move(backend)) {
  // The static runs the two NameHandleKind calls once per process, even when Replace builds later
  // systems.
  static const bool named = (NameHandleKind(kWindowHandleKind, "window"), NameHandleKind(kTimerHandleKind, "timer"), true);
  (void)named;
  root_.Style = WS_VISIBLE;
  // The root spans the whole backend screen; its Children are the top-level windows, as the
  // destructor and GetTopWindow read them.
  root_.Rect = {0, 0, backend_->Width(), backend_->Height()};
}

WindowSystem::~WindowSystem() {
  // Silent teardown: no window procedure runs (their owners may be gone).
  for (Window* top : std::vector<Window*>(root_.Children)) {
    // Collects the whole tree breadth-first, so every window comes after its parent; taking
    // handles in reverse then removes children before parents.
    std::vector<Window*> all{top};
    for (std::size_t i = 0; i < all.size(); ++i)
      for (Window* c : all[i]->Children) all.push_back(c);
    // The top's surface DCs are released while its windows still exist.
    ReleaseSurfaceDCs(top);
    for (auto it = all.rbegin(); it != all.rend(); ++it) (void)table_.Take((*it)->Handle);
  }
  root_.Children.clear();
  for (const auto& entry : WindowDcs) DeleteDC(entry.first);
  WindowDcs.clear();
  // Timer handles are dropped from the live count along with the timers.
  AdjustLiveHandleCount(kTimerHandleKind, -static_cast<int>(Timers.size()));
}

Window* WindowSystem::Find(HWND hwnd) const {
  // The kind check rejects handles of other kinds and null before the table is asked, so a stale
  // or foreign handle makes every API call below fail softly.
  if (hwnd == nullptr || !WindowTable::IsKind(hwnd)) return nullptr;
  return table_.Get(hwnd);
}

Window* WindowSystem::TopOf(Window* w) {
  while (w->Parent != nullptr) w = w->Parent;
  return w;
}

TRect WindowSystem::Insets(DWORD style, DWORD exStyle) {
  const bool caption = (style & WS_CAPTION) == WS_CAPTION;
  int border = 0;
  // Any frame style or a modal frame gives the full kFrame border; a plain WS_BORDER gives 1
  // pixel. Example: WS_CAPTION without WS_EX_TOOLWINDOW gives {kFrame, kFrame + kCaption, kFrame,
  // kFrame}.
  if (caption || (style & (WS_DLGFRAME | WS_THICKFRAME)) != 0 || (exStyle & WS_EX_DLGMODALFRAME) != 0) {
    border = kFrame;
  } else if ((style & WS_BORDER) != 0) {
    border = 1;
  }
  const int bar = caption ? ((exStyle & WS_EX_TOOLWINDOW) != 0 ? kToolCaption : kCaption) : 0;
  return {border, border + bar, border, border};
}

TRect WindowSystem::ClientRectInWindow(const Window* w) {
  const TRect in = Insets(w->Style, w->ExStyle);
  const int width = w->Rect.Width();
  const int height = w->Rect.Height();
  // Insets are clamped so the client rect never inverts: a window 4 wide with left and right
  // insets of 3 gives l = 3 and right = max(3, 1) = 3, an empty client.
  const int l = std::min(in.Left, width);
  const int t = std::min(in.Top, height);
  return {l, t, std::max(l, width - in.Right), std::max(t, height - in.Bottom)};
}

TPoint WindowSystem::WindowOriginInTop(const Window* w) {
  // A top-level window is the origin of its own surface; a child's Rect is in its parent's client
  // coordinates. Example: parent insets {4, 28} and child at {10, 5} give {14, 33}.
  if (w->Parent == nullptr) return {};
  return ClientOriginInTop(w->Parent) + TPoint{w->Rect.Left, w->Rect.Top};
}

TPoint WindowSystem::ClientOriginInTop(const Window* w) {
  const TRect c = ClientRectInWindow(w);
  return WindowOriginInTop(w) + TPoint{c.Left, c.Top};
}

TPoint WindowSystem::ClientOriginOnScreen(const Window* w) {
  const Window* top = w;
  while (top->Parent != nullptr) top = top->Parent;
  // Only the top-level Rect is in screen coordinates, so its Left and Top turn a top-relative
  // point into a screen point.
  return ClientOriginInTop(w) + TPoint{top->Rect.Left, top->Rect.Top};
}

bool WindowSystem::Visible(const Window* w) {
  // Visible only if the window and every ancestor carry WS_VISIBLE.
  for (; w != nullptr; w = w->Parent)
    if ((w->Style & WS_VISIBLE) == 0) return false;
  return true;
}

bool WindowSystem::Enabled(const Window* w) {
  // Disabled if the window or any ancestor carries WS_DISABLED; IsWindowEnabled below checks only
  // the window's own bit.
  for (; w != nullptr; w = w->Parent)
    if ((w->Style & WS_DISABLED) != 0) return false;
  return true;
}

void WindowSystem::PlaceInZOrder(Window* w, HWND insertAfter) {
  auto& list = Siblings(w);
  // The lists run bottom-first (front is lowest, back is highest); w must already be in the list,
  // which is why Create pushes it before calling.
  list.erase(std::find(list.begin(), list.end(), w));
  const bool top = IsTopLevel(w);
  Window* after = Find(insertAfter);
  // The stay-on-top flag changes only for top-level windows: set by HWND_TOPMOST, cleared by
  // HWND_NOTOPMOST or HWND_BOTTOM.
  if (top && insertAfter == HWND_TOPMOST) w->ExStyle |= WS_EX_TOPMOST;
  if (top && (insertAfter == HWND_NOTOPMOST || insertAfter == HWND_BOTTOM)) w->ExStyle &= ~DWORD{WS_EX_TOPMOST};
  auto isTopmost = [](const Window* x) { return (x->ExStyle & WS_EX_TOPMOST) != 0; };
  if (insertAfter == HWND_BOTTOM) {
    list.insert(list.begin(), w);
  } else if (after != nullptr && after != w && std::find(list.begin(), list.end(), after) != list.end()) {
    // "After" in the platform's top-first order: directly below that window.
    list.insert(std::find(list.begin(), list.end(), after), w);
  } else if (top && !isTopmost(w)) {
    // A normal top-level window goes just below the first stay-on-top one, at the top of the
    // normal band; with none, find_if yields end and it lands at the very top.
    list.insert(std::find_if(list.begin(), list.end(), isTopmost), w);
  } else {
    // Children and stay-on-top windows go to the very top.
    list.push_back(w);
  }
  // Stay-on-top windows always lie above the others.
  if (top) std::stable_partition(list.begin(), list.end(), [&](const Window* x) { return !isTopmost(x); });
}

// A child needs a live parent that is not being destroyed; a missing or dying parent makes
// creation return nullptr.
HWND WindowSystem::Create(const CreateParams& params) {
  Window* parent = nullptr;
  if ((params.Style & WS_CHILD) != 0) {
    parent = Find(params.Parent);
    if (parent == nullptr || parent->Destroying) return nullptr;
  }
  auto object = std::make_unique<Window>();
  // The surface comes first: a size too large fails here, before anything exists.
  if (parent == nullptr)
    object->Surface = std::make_unique<Dib>(ClampSide(params.Width), ClampSide(params.Height), 32);
  object->Parent = parent;
  // The procedure is shared so SendMessage can keep it alive while it runs.
  object->Proc = std::make_shared<WNDPROC>(params.WndProc);
  // The window starts hidden even if WS_VISIBLE was asked for; Show at the end applies it after
  // the creation messages.
  object->Style = params.Style & ~DWORD{WS_VISIBLE};
  object->ExStyle = params.ExStyle;
  object->ClassStyle = params.ClassStyle;
  object->Background = params.Background;
  object->Text = params.Caption;
  object->Rect = Bounds(ClampCoord(params.X), ClampCoord(params.Y), ClampSide(params.Width), ClampSide(params.Height));
  const HWND hwnd = table_.Add(std::move(object));
  Window* w = table_.Get(hwnd);
  w->Handle = hwnd;
  Siblings(w).push_back(w);
  // Pushed first because PlaceInZOrder erases w from the list before inserting it.
  PlaceInZOrder(w, HWND_TOP);
  const TRect client = ClientRectInWindow(w);
  // The whole client area is marked for painting in client coordinates: client {4, 28, 96, 72}
  // becomes {0, 0, 92, 44}.
  w->Update = Region(client.Offset(-client.Left, -client.Top));
  w->EraseNeeded = true;
  w->FrameNeeded = true;

  CREATESTRUCT cs;
  cs.lpCreateParams = params.CreateParam;
  cs.hwndParent = parent != nullptr ? parent->Handle : nullptr;
  cs.x = w->Rect.Left;
  cs.y = w->Rect.Top;
  cs.cx = w->Rect.Width();
  cs.cy = w->Rect.Height();
  // The creation messages see the clamped rect but the requested style, WS_VISIBLE included.
  cs.style = params.Style;
  cs.dwExStyle = params.ExStyle;
  const auto lp = reinterpret_cast<LPARAM>(&cs);
  bool created = false;
  try {
    // WM_CREATE is sent only if WM_NCCREATE returned nonzero; a -1 from WM_CREATE also fails
    // creation.
    created = SendMessage(hwnd, WM_NCCREATE, 0, lp) != 0 && SendMessage(hwnd, WM_CREATE, 0, lp) != -1;
  } catch (...) {
    // A failed creation leaves no half-made window behind.
    if (Window* half = Find(hwnd)) Destroy(half);
    // The handler may already have destroyed the window, hence the Find before Destroy.
    throw;
  }
  if (!created) {
    if (Window* half = Find(hwnd)) Destroy(half);
    return nullptr;
  }
  // The new window learns its size and place as after any placement.
  WINDOWPOS placed{hwnd, nullptr, cs.x, cs.y, cs.cx, cs.cy, SWP_NOZORDER | SWP_NOACTIVATE};
  // Sent straight to DefWindowProc, not through the window's procedure.
  DefWindowProc(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&placed));
  // Any message may destroy the window, so it is looked up again.
  w = Find(hwnd);
  if (w == nullptr) return nullptr;
  if ((params.Style & WS_VISIBLE) != 0) Show(w, SW_SHOW);
  return hwnd;
}

namespace {

// Sends one message of the destruction; a handler that throws does not stop
// the destruction: the first exception is kept and raised at the end.
void Notify(HWND hwnd, UINT msg, std::exception_ptr& failure) {
  try {
    SendMessage(hwnd, msg, 0, 0);
  } catch (...) {
    // Only the first exception is kept; later ones are dropped.
    if (!failure) failure = std::current_exception();
  }
}

void SendDestroyMessages(HWND hwnd, std::exception_ptr& failure) {
  // WM_DESTROY goes to the parent before its children, depth-first.
  Notify(hwnd, WM_DESTROY, failure);
  Window* w = WS().Find(hwnd);
  if (w == nullptr) return;
  // Handles are copied first because handlers may change Children while they run.
  std::vector<HWND> children;
  for (Window* c : w->Children) children.push_back(c->Handle);
  for (HWND c : children) {
    Window* cw = WS().Find(c);
    if (cw != nullptr) {
      // Marking the child before its WM_DESTROY makes a DestroyWindow on it from any handler
      // return false.
      cw->Destroying = true;
      SendDestroyMessages(c, failure);
    }
  }
}

}  // namespace

bool WindowSystem::Destroy(Window* w) {
  // A second Destroy while one is running returns false.
  if (w->Destroying) return false;
  w->Destroying = true;
  const HWND hwnd = w->Handle;
  Window* top = TopOf(w);
  const HWND topHwnd = top->Handle;
  Region exposed;
  // Only a visible child leaves pixels in another window's surface; a top-level window has its own
  // surface, so nothing needs repainting.
  if (!IsTopLevel(w) && Visible(w)) exposed = ShapeInTop(w);
  // The platform hides the window before it tells anyone.
  w->Style &= ~DWORD{WS_VISIBLE};

  std::exception_ptr failure;
  SendDestroyMessages(hwnd, failure);

  // Children are gone before their parent hears WM_NCDESTROY.
  std::function<void(HWND)> release = [&](HWND h) {
    // Post-order: each child is released, WM_NCDESTROY included, before its parent.
    Window* x = Find(h);
    if (x == nullptr) return;
    std::vector<HWND> children;
    for (Window* c : x->Children) children.push_back(c->Handle);
    for (HWND c : children) release(c);
    Notify(h, WM_NCDESTROY, failure);
    // The WM_NCDESTROY handler may have removed the window already.
    x = Find(h);
    if (x == nullptr) return;
    if (CaptureHwnd == h) CaptureHwnd = nullptr;
    if (FocusHwnd == h) FocusHwnd = nullptr;
    if (Last.Hwnd == h) Last = {};
    PurgeWindow(h);
    if (IsTopLevel(x)) ReleaseSurfaceDCs(x);
    auto& list = Siblings(x);
    list.erase(std::remove(list.begin(), list.end(), x), list.end());
    (void)table_.Take(h);
  };
  release(hwnd);

  if (!exposed.IsEmpty()) {
    Window* t = Find(topHwnd);
    // The top is looked up again by handle in case it was destroyed along the way.
    if (t != nullptr) InvalidateTree(t, exposed);
  }
  RefreshFollowingDcs();
  // The destruction finishes first; only then is the first handler exception raised.
  if (failure) std::rethrow_exception(failure);
  return true;
}

bool WindowSystem::SetPos(Window* w, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  WINDOWPOS wp;
  wp.hwnd = w->Handle;
  wp.hwndInsertAfter = insertAfter;
  // SWP_NOMOVE and SWP_NOSIZE keep the current values; other values are clamped before the handler
  // sees them.
  wp.x = (flags & SWP_NOMOVE) != 0 ? w->Rect.Left : ClampCoord(x);
  wp.y = (flags & SWP_NOMOVE) != 0 ? w->Rect.Top : ClampCoord(y);
  wp.cx = (flags & SWP_NOSIZE) != 0 ? w->Rect.Width() : ClampSide(cx);
  wp.cy = (flags & SWP_NOSIZE) != 0 ? w->Rect.Height() : ClampSide(cy);
  wp.flags = flags;
  const HWND hwnd = w->Handle;
  SendMessage(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
  w = Find(hwnd);
  // The handler may destroy the window; the call then returns false.
  if (w == nullptr) return false;
  // Clamped again because WM_WINDOWPOSCHANGING may write any values into wp.
  wp.x = ClampCoord(wp.x);
  wp.y = ClampCoord(wp.y);
  wp.cx = ClampSide(wp.cx);
  wp.cy = ClampSide(wp.cy);

  // A top-level window's new surface is made before anything changes, so a
  // size too large fails cleanly and leaves the window as it was.
  std::optional<Dib> surface;
  if (IsTopLevel(w) && (wp.cx != w->Rect.Width() || wp.cy != w->Rect.Height())) surface.emplace(wp.cx, wp.cy, 32);

  const bool wasVisible = Visible(w);
  // The child's old shape is taken before Rect changes, so the area it leaves can be repainted.
  const Region oldShape = IsTopLevel(w) ? Region() : ShapeInTop(w);
  const TRect old = w->Rect;
  w->Rect = Bounds(wp.x, wp.y, wp.cx, wp.cy);
  const bool moved = old.Left != w->Rect.Left || old.Top != w->Rect.Top;
  const bool sized = old.Width() != w->Rect.Width() || old.Height() != w->Rect.Height();
  bool restacked = false;
  if ((wp.flags & SWP_NOZORDER) == 0) {
    const auto& list = Siblings(w);
    const std::vector<Window*> before = list;
    PlaceInZOrder(w, wp.hwndInsertAfter);
    // A z-order request that leaves the list as it was does not count as a restack.
    restacked = before != Siblings(w);
  }
  if ((wp.flags & SWP_SHOWWINDOW) != 0) w->Style |= WS_VISIBLE;
  if ((wp.flags & SWP_HIDEWINDOW) != 0) w->Style &= ~DWORD{WS_VISIBLE};
  const bool isVisible = Visible(w);

  if (IsTopLevel(w)) {
    // Top-level windows keep their pixels in their own surface: a move or a
    // restack only changes the composition; a new size needs a new surface.
    if (sized) {
      // Same object, new pixels: DCs handed out keep pointing at the surface.
      *w->Surface = std::move(*surface);
      // A top-level window that changed size is repainted whole.
      InvalidateWholeTree(w);
    } else if ((wp.flags & SWP_FRAMECHANGED) != 0) {
      w->FrameNeeded = true;
    }
  } else if ((moved || sized || restacked || wasVisible != isVisible) && (wasVisible || isVisible)) {
    Region area = oldShape;
    area.Union(ShapeInTop(w));
    InvalidateTree(TopOf(w), area);
    // Its own tree is repainted whole when moved, sized or newly shown.
    if (moved || sized || (!wasVisible && isVisible)) InvalidateWholeTree(w);
  } else if (moved || sized) {
    // A child hidden throughout still gets its tree marked, so it paints fresh when shown.
    InvalidateWholeTree(w);
  }

  if (moved || sized || restacked || wasVisible != isVisible) RefreshFollowingDcs();

  WINDOWPOS done = wp;
  // Unchanged parts are reported as SWP_NOMOVE or SWP_NOSIZE: moving to the current place reports
  // SWP_NOMOVE.
  done.flags = wp.flags | (moved ? 0u : UINT{SWP_NOMOVE}) | (sized ? 0u : UINT{SWP_NOSIZE});
  SendMessage(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&done));
  return true;
}

bool WindowSystem::Show(Window* w, int cmd) {
  // The result is the window's own previous WS_VISIBLE bit, not Visible().
  const bool was = (w->Style & WS_VISIBLE) != 0;
  const HWND hwnd = w->Handle;
  const bool show = cmd != SW_HIDE;
  // Only SW_SHOW and SW_SHOWNORMAL raise a top-level window.
  const bool activate = cmd == SW_SHOW || cmd == SW_SHOWNORMAL;
  if (show == was) {
    // No state change sends no messages; an activating show of a visible top-level window only
    // raises it.
    if (show && activate && IsTopLevel(w)) PlaceInZOrder(w, HWND_TOP);
    return was;
  }
  SendMessage(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
  w = Find(hwnd);
  if (w == nullptr) return was;
  UINT flags = SWP_NOMOVE | SWP_NOSIZE | (show ? UINT{SWP_SHOWWINDOW} : UINT{SWP_HIDEWINDOW});
  if (!(show && activate && IsTopLevel(w))) flags |= SWP_NOZORDER;
  // The z-order changes only on an activating show of a top-level window.
  SetPos(w, HWND_TOP, 0, 0, 0, 0, flags);
  return was;
}

}  // namespace windowing

using windowing::WS;
using windowing::Window;
using windowing::WindowSystem;

HWND CreateWindowEx(const CreateParams& params) { return WS().Create(params); }

BOOL DestroyWindow(HWND hwnd) {
  Window* w = WS().Find(hwnd);
  // FALSE for an unknown handle or a window already being destroyed.
  return w != nullptr && WS().Destroy(w) ? TRUE : FALSE;
}

BOOL IsWindow(HWND hwnd) { return WS().Find(hwnd) != nullptr ? TRUE : FALSE; }

HWND GetParent(HWND hwnd) {
  Window* w = WS().Find(hwnd);
  // A top-level window has no parent and yields nullptr.
  return w != nullptr && w->Parent != nullptr ? w->Parent->Handle : nullptr;
}

BOOL IsChild(HWND parent, HWND hwnd) {
  Window* w = WS().Find(hwnd);
  if (w == nullptr) return FALSE;
  // Only strict ancestors count, so IsChild(h, h) is FALSE.
  for (Window* p = w->Parent; p != nullptr; p = p->Parent)
    if (p->Handle == parent) return TRUE;
  return FALSE;
}

HWND GetTopLevelWindow(HWND hwnd) {
  Window* w = WS().Find(hwnd);
  return w != nullptr ? WindowSystem::TopOf(w)->Handle : nullptr;
}

WNDPROC SetWindowProc(HWND hwnd, WNDPROC proc) {
  Window* w = WS().Find(hwnd);
  if (w == nullptr) return {};
  WNDPROC old = *w->Proc;
  // A new shared_ptr is made, so a SendMessage already running keeps the old procedure alive.
  w->Proc = std::make_shared<WNDPROC>(std::move(proc));
  return old;
}

LRESULT CallWindowProc(const WNDPROC& proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // An empty procedure falls back to DefWindowProc.
  return proc ? proc(hwnd, msg, wParam, lParam) : DefWindowProc(hwnd, msg, wParam, lParam);
}

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Window* w = WS().Find(hwnd);
  // An unknown handle returns 0 without running any procedure.
  if (w == nullptr) return 0;
  // Hold the procedure: it may destroy its own window while it runs.
  const std::shared_ptr<WNDPROC> proc = w->Proc;
  return CallWindowProc(*proc, hwnd, msg, wParam, lParam);
}

LONG_PTR GetWindowLongPtr(HWND hwnd, int index) {
  Window* w = WS().Find(hwnd);
  if (w == nullptr) return 0;
  switch (index) {
    case GWL_STYLE: return static_cast<LONG_PTR>(w->Style);
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(w->ExStyle);
    case GWLP_USERDATA: return w->UserData;
    case GWLP_ID: return w->Id;
    // An unknown index returns 0, which looks the same as a stored 0.
    default: return 0;
  }
}

LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value) {
  Window* w = WS().Find(hwnd);
  if (w == nullptr) return 0;
  LONG_PTR old = 0;
  switch (index) {
    case GWL_STYLE: {
      // Visibility and the child bit change only through their own calls.
      old = static_cast<LONG_PTR>(w->Style);
      const DWORD keep = WS_VISIBLE | WS_CHILD;
      // Example: setting the style to 0 on a visible child still leaves WS_VISIBLE | WS_CHILD.
      w->Style = (w->Style & keep) | (static_cast<DWORD>(value) & ~keep);
      break;
    }
    case GWL_EXSTYLE: {
      old = static_cast<LONG_PTR>(w->ExStyle);
      const DWORD topmost = w->ExStyle & WS_EX_TOPMOST;
      // Stay-on-top is kept as it was; only the z-order placement above changes it.
      w->ExStyle = (static_cast<DWORD>(value) & ~DWORD{WS_EX_TOPMOST}) | topmost;
      break;
    }
    case GWLP_USERDATA: old = w->UserData; w->UserData = value; break;
    case GWLP_ID: old = w->Id; w->Id = value; break;
    default: return 0;
  }
  return old;
}

BOOL SetWindowText(HWND hwnd, const std::string& text) {
  if (WS().Find(hwnd) == nullptr) return FALSE;
  // The result is whether WM_SETTEXT's handling returned nonzero; this call does not write Text
  // itself.
  return SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str())) != 0 ? TRUE : FALSE;
}

std::string GetWindowText(HWND hwnd) {
  Window* w = WS().Find(hwnd);
  return w != nullptr ? w->Text : std::string();
}

BOOL ShowWindow(HWND hwnd, int cmd) {
  Window* w = WS().Find(hwnd);
  // TRUE means the window was visible before the call.
  return w != nullptr && WS().Show(w, cmd) ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND hwnd) {
  Window* w = WS().Find(hwnd);
  return w != nullptr && WindowSystem::Visible(w) ? TRUE : FALSE;
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
  Window* w = WS().Find(hwnd);
  if (w == nullptr) return FALSE;
  const bool wasDisabled = (w->Style & WS_DISABLED) != 0;
  // Asking for the current state sends no WM_ENABLE and returns the current disabled state.
  if (wasDisabled == !enable) return wasDisabled ? TRUE : FALSE;
  if (enable) {
    w->Style &= ~DWORD{WS_DISABLED};
  } else {
    w->Style |= WS_DISABLED;
    // A disabled window loses the keyboard and the mouse.
    if (WS().FocusHwnd == hwnd || IsChild(hwnd, WS().FocusHwnd)) SetFocus(nullptr);
    // Capture is released only when it is on this window itself; focus is also cleared when a
    // descendant holds it.
    if (WS().CaptureHwnd == hwnd) ReleaseCapture();
  }
  SendMessage(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
  // Like ShowWindow, the result reports the state before the call.
  return wasDisabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND hwnd) {
  Window* w = WS().Find(hwnd);
  return w != nullptr && (w->Style & WS_DISABLED) == 0 ? TRUE : FALSE;
}

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  Window* w = WS().Find(hwnd);
  return w != nullptr && WS().SetPos(w, insertAfter, x, y, cx, cy, flags) ? TRUE : FALSE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  // With SWP_NOZORDER the null insertAfter is ignored.
  return SetWindowPos(hwnd, nullptr, x, y, width, height,
                      SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0u : UINT{SWP_NOREDRAW}));
}

BOOL GetWindowRect(HWND hwnd, TRect* rect) {
  Window* w = WS().Find(hwnd);
  if (w == nullptr || rect == nullptr) return FALSE;
  // The window's place in its top-level window plus the top's screen position gives its screen
  // rect.
  const TPoint o = WindowSystem::WindowOriginInTop(w);
  const Window* top = WindowSystem::TopOf(w);
  *rect = Bounds(top->Rect.Left + o.X, top->Rect.Top + o.Y, w->Rect.Width(), w->Rect.Height());
  return TRUE;
}

BOOL GetClientRect(HWND hwnd, TRect* rect) {
  Window* w = WS().Find(hwnd);
  if (w == nullptr || rect == nullptr) return FALSE;
  // The client rect is returned at origin {0, 0} with only its size.
  const TRect c = WindowSystem::ClientRectInWindow(w);
  *rect = {0, 0, c.Width(), c.Height()};
  return TRUE;
}

// MovedPoint saturates, so points near the int limits stick at the limit instead of wrapping.
BOOL ClientToScreen(HWND hwnd, TPoint* point) {
  Window* w = WS().Find(hwnd);
  if (w == nullptr || point == nullptr) return FALSE;
  *point = windowing::MovedPoint(*point, WindowSystem::ClientOriginOnScreen(w), +1);
  return TRUE;
}

BOOL ScreenToClient(HWND hwnd, TPoint* point) {
  Window* w = WS().Find(hwnd);
  if (w == nullptr || point == nullptr) return FALSE;
  *point = windowing::MovedPoint(*point, WindowSystem::ClientOriginOnScreen(w), -1);
  return TRUE;
}

BOOL AdjustWindowRectEx(TRect* rect, DWORD style, BOOL, DWORD exStyle) {
  if (rect == nullptr) return FALSE;
  // The rect grows by the insets. Example: client {0, 0, 100, 50} with WS_CAPTION gives {-kFrame,
  // -(kFrame + kCaption), 100 + kFrame, 50 + kFrame}; the menu argument is ignored.
  const TRect in = WindowSystem::Insets(style, exStyle);
  *rect = {rect->Left - in.Left, rect->Top - in.Top, rect->Right + in.Right, rect->Bottom + in.Bottom};
  return TRUE;
}

HWND GetWindow(HWND hwnd, UINT cmd) {
  Window* w = WS().Find(hwnd);
  if (w == nullptr) return nullptr;
  // GW_CHILD returns the highest child, the back of the bottom-first list.
  if (cmd == GW_CHILD) return w->Children.empty() ? nullptr : w->Children.back()->Handle;
  const auto& list = WS().Siblings(w);
  const auto it = std::find(list.begin(), list.end(), w);
  switch (cmd) {
    // First means highest, so the ends of the list are swapped against their names.
    case GW_HWNDFIRST: return list.back()->Handle;
    case GW_HWNDLAST: return list.front()->Handle;
    case GW_HWNDNEXT: return it == list.begin() ? nullptr : (*(it - 1))->Handle;  // the one below
    case GW_HWNDPREV: return it + 1 == list.end() ? nullptr : (*(it + 1))->Handle;  // the one above
    default: return nullptr;
  }
}

HWND GetTopWindow(HWND parent) {
  // A null parent means the top-level windows under the root.
  const Window* p = parent == nullptr ? &WS().Root() : WS().Find(parent);
  if (p == nullptr || p->Children.empty()) return nullptr;
  return p->Children.back()->Handle;
}

BOOL BringWindowToTop(HWND hwnd) {
  // Raises the window to the top of its band without moving or sizing it.
  return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

}  // namespace bellcut
