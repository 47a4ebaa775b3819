#include "platform/windowing/X11Screen.h"

#include <errno.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shape.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon-x11.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/base/CodePage.h"
#include "platform/windowing/Desktop.h"
#include "platform/windowing/WinUser.h"
#include "platform/windowing/X11Keys.h"

namespace bellcut {
namespace {

// Shapes with up to this many rectangles go as one list of rectangles;
// larger ones as a 1-bit mask, whose size depends on the window's area only
// (a noise region of millions of rectangles would otherwise need hundreds of
// megabytes of requests).
constexpr std::size_t kMaxShapeRects = 4096;

constexpr std::uint32_t kEvents = XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_BUTTON_PRESS |
                                  XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION |
                                  XCB_EVENT_MASK_ENTER_WINDOW | XCB_EVENT_MASK_LEAVE_WINDOW |
                                  XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE |
                                  XCB_EVENT_MASK_STRUCTURE_NOTIFY;

std::string ConnectionError(int code) {
  switch (code) {
    case XCB_CONN_ERROR: return "the connection broke: the X server ended or its socket failed";
    case XCB_CONN_CLOSED_EXT_NOTSUPPORTED: return "an extension the program needs is missing";
    case XCB_CONN_CLOSED_MEM_INSUFFICIENT: return "out of memory";
    case XCB_CONN_CLOSED_REQ_LEN_EXCEED: return "a request exceeded the server's length limit";
    case XCB_CONN_CLOSED_PARSE_ERR: return "the display name could not be parsed";
    case XCB_CONN_CLOSED_INVALID_SCREEN: return "the display has no such screen";
    default: return "X connection error " + std::to_string(code);
  }
}

// X coordinates and sizes are 16-bit. A window placed beyond that range is
// far off every screen (screens are at most 16384 pixels wide and so are our
// windows), so clamping keeps it off the screen.
std::int16_t Coord(int v) { return static_cast<std::int16_t>(std::clamp(v, -32768, 32767)); }
std::uint16_t Side(int v) { return static_cast<std::uint16_t>(std::clamp(v, 1, 32767)); }

// A free list of (owner) C resources from XCB replies.
template <typename T>
struct Freed {
  T* p = nullptr;
  explicit Freed(T* q) : p(q) {}
  Freed(const Freed&) = delete;
  Freed& operator=(const Freed&) = delete;
  ~Freed() { std::free(p); }
  T* operator->() const { return p; }
  explicit operator bool() const { return p != nullptr; }
};

// A MIT-SHM segment attached on both sides, removed once both have it.
struct ShmSegment {
  xcb_shm_seg_t Seg = 0;
  std::uint8_t* Addr = nullptr;
  std::size_t Size = 0;
};

struct XWin {
  xcb_window_t Id = 0;
  xcb_gcontext_t Gc = 0;
  HWND Handle = nullptr;
  bool Managed = false;
  bool Mapped = false;
  TRect Rect{};
  std::optional<Region> Shape;  // as applied; nullopt: rectangular
  bool ShapeSet = false;
  bool Topmost = false;
  std::string Title;
  bool FirstImage = true;  // nothing sent yet: the whole window is damaged
  ShmSegment Shm;
  Dib Image;  // what the X window shows (in the shared segment when there is one)
};

}  // namespace

struct X11Screen::Impl {
  xcb_connection_t* Conn = nullptr;
  xcb_screen_t* Screen = nullptr;
  xcb_visualid_t Visual = 0;
  bool HasShape = false;
  bool HasShm = false;
  RealClock Clock;
  std::uint64_t Sent = 0;
  std::uint32_t MaxRequestBytes = 0;

  xcb_atom_t WmProtocols = 0, WmDelete = 0, NetWmState = 0, NetWmStateAbove = 0, MotifHints = 0, NetWmName = 0,
             Utf8String = 0;

  xkb_context* XkbContext = nullptr;
  xkb_keymap* Keymap = nullptr;
  xkb_state* KeyState = nullptr;

  std::unordered_map<HWND, std::unique_ptr<XWin>> Windows;
  std::unordered_map<xcb_window_t, XWin*> ById;
  std::vector<HWND> Order;  // stacking as last applied, bottom first
  bool InputWaiting = false;  // input taken in while presenting, not yet reported by a wait

  ~Impl() {
    if (KeyState) xkb_state_unref(KeyState);
    if (Keymap) xkb_keymap_unref(Keymap);
    if (XkbContext) xkb_context_unref(XkbContext);
    for (auto& [h, w] : Windows) DropSegment(*w);
    if (Conn) xcb_disconnect(Conn);
  }

  [[nodiscard]] bool Broken() const { return xcb_connection_has_error(Conn) != 0; }
  [[nodiscard]] ScreenStatus Status() const {
    const int e = xcb_connection_has_error(Conn);
    return e == 0 ? ScreenStatus::Ok() : ScreenStatus::Gone(ConnectionError(e));
  }

  xcb_atom_t Atom(const char* name) {
    Freed reply(xcb_intern_atom_reply(Conn, xcb_intern_atom(Conn, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
                                      nullptr));
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
  }

  void SetupKeyboard() {
    if (xkb_x11_setup_xkb_extension(Conn, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                    XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr) == 0)
      return;
    XkbContext = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (!XkbContext) return;
    const std::int32_t device = xkb_x11_get_core_keyboard_device_id(Conn);
    if (device < 0) return;
    Keymap = xkb_x11_keymap_new_from_device(XkbContext, Conn, device, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (Keymap) KeyState = xkb_x11_state_new_from_device(Keymap, Conn, device);
  }

  // --- windows

  void SetTitle(XWin& w, std::string_view title) {
    w.Title = std::string(title);
    const std::string utf8 = ToUtf8(title);
    const auto n = static_cast<std::uint32_t>(utf8.size());
    xcb_change_property(Conn, XCB_PROP_MODE_REPLACE, w.Id, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, n, utf8.data());
    xcb_change_property(Conn, XCB_PROP_MODE_REPLACE, w.Id, NetWmName, Utf8String, 8, n, utf8.data());
  }

  // Window managers place a window where its size hints say the user put it,
  // at that size and no other.
  void SetSizeHints(XWin& w) {
    std::uint32_t hints[18] = {};
    hints[0] = 1 | 2 | 16 | 32;  // USPosition, USSize, PMinSize, PMaxSize
    hints[1] = static_cast<std::uint32_t>(w.Rect.Left);
    hints[2] = static_cast<std::uint32_t>(w.Rect.Top);
    hints[3] = hints[5] = hints[7] = Side(w.Rect.Width());
    hints[4] = hints[6] = hints[8] = Side(w.Rect.Height());
    xcb_change_property(Conn, XCB_PROP_MODE_REPLACE, w.Id, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, 18,
                        hints);
  }

  void SetTopmost(XWin& w, bool topmost) {
    w.Topmost = topmost;
    if (!w.Managed) return;  // override-redirect windows are stacked by us alone
    if (w.Mapped) {
      // A mapped window's state belongs to the window manager: ask it.
      xcb_client_message_event_t ev{};
      ev.response_type = XCB_CLIENT_MESSAGE;
      ev.format = 32;
      ev.window = w.Id;
      ev.type = NetWmState;
      ev.data.data32[0] = topmost ? 1 : 0;  // add / remove
      ev.data.data32[1] = NetWmStateAbove;
      ev.data.data32[3] = 1;  // from an application
      xcb_send_event(Conn, 0, Screen->root,
                     XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                     reinterpret_cast<const char*>(&ev));
    } else {
      xcb_change_property(Conn, XCB_PROP_MODE_REPLACE, w.Id, NetWmState, XCB_ATOM_ATOM, 32, topmost ? 1 : 0,
                          &NetWmStateAbove);
    }
  }

  XWin& Create(const ScreenWindow& sw) {
    auto w = std::make_unique<XWin>();
    w->Handle = sw.Handle;
    w->Managed = sw.Listed;
    w->Rect = sw.Rect;
    w->Id = xcb_generate_id(Conn);
    const std::uint32_t values[] = {XCB_BACK_PIXMAP_NONE, 0, w->Managed ? 0u : 1u, kEvents};
    xcb_create_window(Conn, XCB_COPY_FROM_PARENT, w->Id, Screen->root, Coord(sw.Rect.Left), Coord(sw.Rect.Top),
                      Side(sw.Rect.Width()), Side(sw.Rect.Height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, Visual,
                      XCB_CW_BACK_PIXMAP | XCB_CW_BORDER_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK,
                      values);
    w->Gc = xcb_generate_id(Conn);
    const std::uint32_t gcValues[] = {0};
    xcb_create_gc(Conn, w->Gc, w->Id, XCB_GC_GRAPHICS_EXPOSURES, gcValues);
    xcb_change_property(Conn, XCB_PROP_MODE_REPLACE, w->Id, WmProtocols, XCB_ATOM_ATOM, 32, 1, &WmDelete);
    // No decoration: the window system draws its own caption and frame.
    const std::uint32_t motif[5] = {2, 0, 0, 0, 0};
    xcb_change_property(Conn, XCB_PROP_MODE_REPLACE, w->Id, MotifHints, MotifHints, 32, 5, motif);
    const char* name = program_invocation_short_name;
    std::string cls = std::string(name) + '\0' + name + '\0';
    xcb_change_property(Conn, XCB_PROP_MODE_REPLACE, w->Id, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        static_cast<std::uint32_t>(cls.size()), cls.data());
    SetTitle(*w, sw.Title);
    SetSizeHints(*w);
    SetTopmost(*w, sw.Topmost);
    XWin& ref = *w;
    ById[w->Id] = w.get();
    Windows[sw.Handle] = std::move(w);
    return ref;
  }

  void DropSegment(XWin& w) {
    if (w.Shm.Addr == nullptr) return;
    if (!Broken()) xcb_shm_detach(Conn, w.Shm.Seg);
    shmdt(w.Shm.Addr);
    w.Shm = {};
  }

  void Destroy(XWin& w) {
    DropSegment(w);
    xcb_free_gc(Conn, w.Gc);
    xcb_destroy_window(Conn, w.Id);
    ById.erase(w.Id);
    Windows.erase(w.Handle);  // w is gone from here on
  }

  // The window's image: in a fresh shared segment when the server takes
  // one, else in our memory. Its contents are unknown until the first send.
  void MakeImage(XWin& w) {
    DropSegment(w);
    const int width = std::max(w.Rect.Width(), 1);
    const int height = std::max(w.Rect.Height(), 1);
    const std::size_t size = Dib::RowBytes(width, 32) * static_cast<std::size_t>(height);
    if (HasShm) {
      const int id = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
      if (id >= 0) {
        void* addr = shmat(id, nullptr, 0);
        if (addr != reinterpret_cast<void*>(-1)) {
          const xcb_shm_seg_t seg = xcb_generate_id(Conn);
          xcb_generic_error_t* error =
              xcb_request_check(Conn, xcb_shm_attach_checked(Conn, seg, static_cast<std::uint32_t>(id), 1));
          shmctl(id, IPC_RMID, nullptr);  // freed once both sides let go
          if (error == nullptr) {
            w.Shm = {seg, static_cast<std::uint8_t*>(addr), size};
            w.Image = Dib::Borrow(width, height, 32, w.Shm.Addr, static_cast<std::ptrdiff_t>(Dib::RowBytes(width, 32)), nullptr);
            w.FirstImage = true;
            return;
          }
          std::free(error);
          shmdt(addr);
        } else {
          shmctl(id, IPC_RMID, nullptr);
        }
      }
      HasShm = false;  // a remote server or no segments left: plain requests from now on
    }
    w.Image = Dib::Uninitialized(width, height, 32);
    w.FirstImage = true;
  }

  // Sends r (window coordinates) of the window's image; damage: it changed
  // (counted in PixelsSent), else the server lost it (an exposure).
  void Send(XWin& w, const TRect& r, bool damage = true) {
    if (r.Width() <= 0 || r.Height() <= 0) return;
    if (damage) Sent += static_cast<std::uint64_t>(r.Width()) * static_cast<std::uint64_t>(r.Height());
    if (w.Shm.Addr != nullptr) {
      xcb_shm_put_image(Conn, w.Id, w.Gc, static_cast<std::uint16_t>(w.Image.Width()),
                        static_cast<std::uint16_t>(w.Image.Height()), static_cast<std::uint16_t>(r.Left),
                        static_cast<std::uint16_t>(r.Top), static_cast<std::uint16_t>(r.Width()),
                        static_cast<std::uint16_t>(r.Height()), static_cast<std::int16_t>(r.Left),
                        static_cast<std::int16_t>(r.Top), 24, XCB_IMAGE_FORMAT_Z_PIXMAP, 0, w.Shm.Seg, 0);
      return;
    }
    // Plain requests carry the rows of r, as many per request as fit.
    const std::size_t rowBytes = 4 * static_cast<std::size_t>(r.Width());
    const int rowsPerRequest = static_cast<int>(std::max<std::size_t>(1, MaxRequestBytes / rowBytes));
    std::vector<std::uint8_t> data;
    for (int y = r.Top; y < r.Bottom; y += rowsPerRequest) {
      const int rows = std::min(rowsPerRequest, r.Bottom - y);
      data.resize(rowBytes * static_cast<std::size_t>(rows));
      for (int i = 0; i < rows; ++i)
        std::memcpy(data.data() + rowBytes * static_cast<std::size_t>(i), w.Image.ScanLine(y + i) + 4 * r.Left,
                    rowBytes);
      xcb_put_image(Conn, XCB_IMAGE_FORMAT_Z_PIXMAP, w.Id, w.Gc, static_cast<std::uint16_t>(r.Width()),
                    static_cast<std::uint16_t>(rows), static_cast<std::int16_t>(r.Left), static_cast<std::int16_t>(y),
                    0, 24, static_cast<std::uint32_t>(data.size()), data.data());
    }
  }

  // Brings the image up to date with the composed pixels and sends the rows
  // that changed, one rectangle per run of changed rows.
  void Update(XWin& w, const Dib& composed) {
    const int width = w.Image.Width();
    const int height = std::min(w.Image.Height(), composed.Height());
    const std::size_t rowBytes = 4 * static_cast<std::size_t>(std::min(width, composed.Width()));
    TRect run{0, -1, 0, -1};
    const auto flush = [&] {
      if (run.Top < 0) return;
      Send(w, run);
      run = {0, -1, 0, -1};
    };
    for (int y = 0; y < height; ++y) {
      std::uint8_t* dst = w.Image.ScanLine(y);
      const std::uint8_t* src = composed.ScanLine(y);
      if (!w.FirstImage && std::memcmp(dst, src, rowBytes) == 0) {
        flush();
        continue;
      }
      // The changed span of this row, in whole pixels.
      int left = 0;
      int right = static_cast<int>(rowBytes / 4);
      if (!w.FirstImage) {
        while (left < right && std::memcmp(dst + 4 * left, src + 4 * left, 4) == 0) ++left;
        while (right > left && std::memcmp(dst + 4 * (right - 1), src + 4 * (right - 1), 4) == 0) --right;
      }
      std::memcpy(dst + 4 * left, src + 4 * left, 4 * static_cast<std::size_t>(right - left));
      if (run.Top < 0) {
        run = {left, y, right, y + 1};
      } else {
        run = {std::min(run.Left, left), run.Top, std::max(run.Right, right), y + 1};
      }
    }
    flush();
    w.FirstImage = false;
  }

  // --- shapes

  void ApplyShape(XWin& w, const Region* shape) {
    w.ShapeSet = true;
    w.Shape = shape ? std::optional<Region>(*shape) : std::nullopt;
    if (!HasShape) return;
    if (shape == nullptr) {
      xcb_shape_mask(Conn, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, w.Id, 0, 0, XCB_NONE);
      return;
    }
    Region clipped = *shape;
    clipped.Intersect(TRect{0, 0, w.Rect.Width(), w.Rect.Height()});
    const std::vector<TRect> rects = clipped.Rects();
    if (rects.size() <= kMaxShapeRects) {
      std::vector<xcb_rectangle_t> xr;
      xr.reserve(rects.size());
      for (const TRect& r : rects)
        xr.push_back({static_cast<std::int16_t>(r.Left), static_cast<std::int16_t>(r.Top),
                      static_cast<std::uint16_t>(r.Width()), static_cast<std::uint16_t>(r.Height())});
      // Our regions are y-x banded, which lets the server skip sorting.
      xcb_shape_rectangles(Conn, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_YX_BANDED, w.Id, 0, 0,
                           static_cast<std::uint32_t>(xr.size()), xr.data());
      return;
    }
    ShapeByMask(w, rects);
  }

  // A 1-bit mask of the window's size, sent in bands of rows that fit a
  // request, then applied in one call.
  void ShapeByMask(XWin& w, const std::vector<TRect>& rects) {
    const xcb_setup_t* setup = xcb_get_setup(Conn);
    const int width = std::max(w.Rect.Width(), 1);
    const int height = std::max(w.Rect.Height(), 1);
    const int pad = std::max<int>(setup->bitmap_format_scanline_pad, 8);
    const std::size_t stride = static_cast<std::size_t>((width + pad - 1) / pad * pad / 8);
    std::vector<std::uint8_t> bits(stride * static_cast<std::size_t>(height), 0);
    const bool lsbBits = setup->bitmap_format_bit_order == XCB_IMAGE_ORDER_LSB_FIRST;
    const bool lsbBytes = setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
    const int unitBytes = std::max(setup->bitmap_format_scanline_unit / 8, 1);
    for (const TRect& r : rects) {
      for (int y = r.Top; y < r.Bottom; ++y) {
        std::uint8_t* row = bits.data() + stride * static_cast<std::size_t>(y);
        for (int x = r.Left; x < r.Right; ++x) {
          // Bit x of the row within its scanline unit, in the server's orders.
          int byte = x / 8;
          if (lsbBytes != lsbBits) byte = byte / unitBytes * unitBytes + (unitBytes - 1 - byte % unitBytes);
          row[byte] |= static_cast<std::uint8_t>(lsbBits ? 1u << (x % 8) : 0x80u >> (x % 8));
        }
      }
    }
    const xcb_pixmap_t mask = xcb_generate_id(Conn);
    xcb_create_pixmap(Conn, 1, mask, w.Id, static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height));
    const xcb_gcontext_t gc = xcb_generate_id(Conn);
    xcb_create_gc(Conn, gc, mask, 0, nullptr);
    const int rowsPerRequest = static_cast<int>(std::max<std::size_t>(1, MaxRequestBytes / stride));
    for (int y = 0; y < height; y += rowsPerRequest) {
      const int rows = std::min(rowsPerRequest, height - y);
      xcb_put_image(Conn, XCB_IMAGE_FORMAT_XY_PIXMAP, mask, gc, static_cast<std::uint16_t>(width),
                    static_cast<std::uint16_t>(rows), 0, static_cast<std::int16_t>(y), 0, 1,
                    static_cast<std::uint32_t>(stride * static_cast<std::size_t>(rows)),
                    bits.data() + stride * static_cast<std::size_t>(y));
    }
    xcb_shape_mask(Conn, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, w.Id, 0, 0, mask);
    xcb_free_gc(Conn, gc);
    xcb_free_pixmap(Conn, mask);
  }

  // --- the scene

  void Place(XWin& w, const ScreenWindow& sw) {
    const bool resized = sw.Rect.Width() != w.Rect.Width() || sw.Rect.Height() != w.Rect.Height();
    if (sw.Rect == w.Rect && !w.Image.Empty()) return;
    w.Rect = sw.Rect;
    const std::uint32_t values[] = {static_cast<std::uint32_t>(Coord(w.Rect.Left)),
                                    static_cast<std::uint32_t>(Coord(w.Rect.Top)), Side(w.Rect.Width()),
                                    Side(w.Rect.Height())};
    xcb_configure_window(Conn, w.Id,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                         values);
    if (w.Managed) SetSizeHints(w);
    if (resized || w.Image.Empty()) {
      MakeImage(w);
      w.ShapeSet = false;  // the shape is clipped to the size: apply it again
    }
  }

  ScreenStatus Present(const ScreenScene& scene) {
    if (Broken()) return Status();
    // Windows no longer shown go first.
    std::vector<XWin*> gone;
    for (auto& entry : Windows) {
      const HWND h = entry.first;
      const bool shown = std::any_of(scene.Windows.begin(), scene.Windows.end(),
                                     [h](const ScreenWindow& s) { return s.Handle == h && !s.Rect.IsEmpty(); });
      if (!shown) gone.push_back(entry.second.get());
    }
    for (XWin* w : gone) Destroy(*w);

    std::vector<HWND> order;
    for (const ScreenWindow& sw : scene.Windows) {
      if (sw.Rect.IsEmpty()) continue;  // nothing to show; X has no empty windows
      auto it = Windows.find(sw.Handle);
      // A window whose caption came or went changes between managed and
      // override-redirect: it is made anew.
      if (it != Windows.end() && it->second->Managed != sw.Listed) {
        Destroy(*it->second);
        it = Windows.end();
      }
      XWin& w = it == Windows.end() ? Create(sw) : *it->second;
      order.push_back(sw.Handle);
      Place(w, sw);
      if (w.Title != sw.Title) SetTitle(w, sw.Title);
      if (w.Topmost != sw.Topmost) SetTopmost(w, sw.Topmost);
      const bool sameShape = w.ShapeSet && (sw.Shape == nullptr ? !w.Shape.has_value()
                                                                 : w.Shape.has_value() && *w.Shape == *sw.Shape);
      if (!sameShape) ApplyShape(w, sw.Shape);
      const Dib composed = scene.Compose(w.Rect);
      Update(w, composed);
      if (!w.Mapped) {
        xcb_map_window(Conn, w.Id);
        w.Mapped = true;
        // A new dialog takes the keys. Under a window manager the map is
        // only a request and the manager gives the focus itself; the
        // refusal of ours comes back as an error event and is ignored.
        if (w.Managed) xcb_set_input_focus(Conn, XCB_INPUT_FOCUS_PARENT, w.Id, XCB_CURRENT_TIME);
      }
    }
    if (order != Order) {
      // Raising each in turn, bottom first, leaves them in this order on top.
      const std::uint32_t above[] = {XCB_STACK_MODE_ABOVE};
      for (HWND h : order) xcb_configure_window(Conn, Windows[h]->Id, XCB_CONFIG_WINDOW_STACK_MODE, above);
      Order = order;
    }
    // One round trip per frame: shared images may be written again, and a
    // fast loop never runs ahead of a slow server. The exposures the frame
    // caused (a window moved in from beyond the screen's edge shows rows the
    // server never had) are in by then: they are repainted at once, not
    // left showing stale pixels until the next wait.
    Sync();
    if (Drain()) InputWaiting = true;
    xcb_flush(Conn);
    return Status();
  }

  // A round trip: the server has done everything asked before, so shared
  // images may be written again.
  void Sync() { std::free(xcb_get_input_focus_reply(Conn, xcb_get_input_focus(Conn), nullptr)); }

  // --- events

  [[nodiscard]] HWND HandleOf(xcb_window_t id) const {
    const auto it = ById.find(id);
    return it == ById.end() ? nullptr : it->second->Handle;
  }

  void Key(xcb_key_press_event_t* ev, bool down) {
    if (Keymap == nullptr || KeyState == nullptr) return;
    // The event's own modifier and group state, so a key typed while focus
    // was elsewhere cannot leave our idea of the modifiers stale.
    xkb_state_update_mask(KeyState, ev->state & 0xFF, 0, 0, 0, 0, (ev->state >> 13) & 3);
    const xkb_keysym_t* syms = nullptr;
    const int n = xkb_keymap_key_get_syms_by_level(Keymap, ev->detail, xkb_state_key_get_layout(KeyState, ev->detail),
                                                   0, &syms);
    const int vk = windowing::VirtualKeyOf(n > 0 ? syms[0] : 0, ev->detail);
    if (vk == 0) return;
    if (!down) {
      desktop::ReleaseKey(vk);
      return;
    }
    desktop::PressKey(vk);
    char utf8[64] = {};
    const int len = xkb_state_key_get_utf8(KeyState, ev->detail, utf8, sizeof utf8);
    if (len > 0 && len < static_cast<int>(sizeof utf8)) {
      const unsigned char first = static_cast<unsigned char>(utf8[0]);
      // Control characters other than the ones keys type (Enter, Tab,
      // Backspace, Escape) come from Ctrl combinations and are left out.
      if (first >= 0x20 || first == '\r' || first == '\t' || first == '\b' || first == 0x1B)
        desktop::TypeText(FromUtf8(std::string_view(utf8, static_cast<std::size_t>(len))));
    }
  }

  static std::optional<desktop::MouseButton> ButtonOf(xcb_button_t b) {
    switch (b) {
      case 1: return desktop::MouseButton::Left;
      case 2: return desktop::MouseButton::Middle;
      case 3: return desktop::MouseButton::Right;
      default: return std::nullopt;  // wheel and side buttons
    }
  }

  // Handles one event; true when it gave the window system something to do.
  bool Handle(xcb_generic_event_t* ev) {
    switch (ev->response_type & 0x7F) {
      case 0:  // an error of a request: our windows may already be gone on the server, which is no fault
        return false;
      case XCB_EXPOSE: {
        auto* e = reinterpret_cast<xcb_expose_event_t*>(ev);
        const auto it = ById.find(e->window);
        if (it == ById.end() || it->second->FirstImage) return false;
        XWin& w = *it->second;
        TRect r{e->x, e->y, e->x + e->width, e->y + e->height};
        r = r.Intersect(w.Image.BoundsRect());
        Send(w, r, false);
        if (w.Shm.Addr != nullptr) Sync();
        return false;
      }
      case XCB_BUTTON_PRESS:
      case XCB_BUTTON_RELEASE: {
        auto* e = reinterpret_cast<xcb_button_press_event_t*>(ev);
        if (HandleOf(e->event) == nullptr) return false;
        const auto button = ButtonOf(e->detail);
        if (!button) return false;
        desktop::MoveMouse(e->root_x, e->root_y);
        if ((ev->response_type & 0x7F) == XCB_BUTTON_PRESS) {
          // Override-redirect windows get no focus from a window manager.
          xcb_set_input_focus(Conn, XCB_INPUT_FOCUS_PARENT, e->event, XCB_CURRENT_TIME);
          desktop::PressMouse(*button);
        } else {
          desktop::ReleaseMouse(*button);
        }
        return true;
      }
      case XCB_MOTION_NOTIFY: {
        auto* e = reinterpret_cast<xcb_motion_notify_event_t*>(ev);
        if (HandleOf(e->event) == nullptr) return false;
        desktop::MoveMouse(e->root_x, e->root_y);
        return true;
      }
      case XCB_ENTER_NOTIFY:
      case XCB_LEAVE_NOTIFY: {
        auto* e = reinterpret_cast<xcb_enter_notify_event_t*>(ev);
        if (HandleOf(e->event) == nullptr) return false;
        desktop::MoveMouse(e->root_x, e->root_y);
        return true;
      }
      case XCB_KEY_PRESS:
      case XCB_KEY_RELEASE:
        Key(reinterpret_cast<xcb_key_press_event_t*>(ev), (ev->response_type & 0x7F) == XCB_KEY_PRESS);
        return true;
      case XCB_CLIENT_MESSAGE: {
        auto* e = reinterpret_cast<xcb_client_message_event_t*>(ev);
        const HWND h = HandleOf(e->window);
        if (h == nullptr || e->type != WmProtocols || e->data.data32[0] != WmDelete) return false;
        return PostMessage(h, WM_CLOSE, 0, 0) != FALSE;
      }
      default:
        return false;
    }
  }

  // Handles every event that has arrived; true when any gave the window
  // system something to do.
  bool Drain() {
    bool any = false;
    while (xcb_generic_event_t* ev = xcb_poll_for_event(Conn)) {
      any = Handle(ev) || any;
      std::free(ev);
    }
    return any;
  }

  ScreenStatus Wait(std::optional<std::uint64_t> deadline) {
    for (;;) {
      if (Broken()) return Status();
      const bool waiting = std::exchange(InputWaiting, false);
      const bool any = Drain() || waiting;
      xcb_flush(Conn);
      if (Broken()) return Status();
      if (any) return ScreenStatus::Ok();
      int timeout = -1;
      if (deadline) {
        const std::uint64_t now = Clock.Now();
        if (now >= *deadline) return ScreenStatus::Ok();
        timeout = static_cast<int>(std::min<std::uint64_t>(*deadline - now, 1'000'000));
      }
      pollfd p{xcb_get_file_descriptor(Conn), POLLIN, 0};
      const int r = poll(&p, 1, timeout);
      if (r < 0 && errno != EINTR) return ScreenStatus::Gone(std::string("waiting for the display failed: ") +
                                                             std::strerror(errno));
      // Readable, hung up or timed out: the next round reads what there is
      // (a hang-up shows as a broken connection).
    }
  }
};

std::unique_ptr<X11Screen> X11Screen::Connect(const char* display, std::string* why) {
  const auto fail = [&](std::string text) -> std::unique_ptr<X11Screen> {
    if (why != nullptr) *why = std::move(text);
    return nullptr;
  };
  auto impl = std::make_unique<Impl>();
  int screenNumber = 0;
  impl->Conn = xcb_connect(display, &screenNumber);
  const std::string name = display ? display : (std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "");
  if (const int e = xcb_connection_has_error(impl->Conn))
    return fail("cannot open display \"" + name + "\": " + ConnectionError(e));
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(impl->Conn));
  for (int i = 0; i < screenNumber && it.rem > 0; ++i) xcb_screen_next(&it);
  if (it.rem == 0) return fail("display \"" + name + "\" has no screen " + std::to_string(screenNumber));
  impl->Screen = it.data;
  // The composed pixels are 32-bit blue-green-red: a 24-bit true-colour
  // root visual takes them as they are.
  bool trueColour = false;
  for (auto d = xcb_screen_allowed_depths_iterator(impl->Screen); d.rem > 0; xcb_depth_next(&d)) {
    for (auto v = xcb_depth_visuals_iterator(d.data); v.rem > 0; xcb_visualtype_next(&v)) {
      if (v.data->visual_id == impl->Screen->root_visual && d.data->depth == 24 &&
          v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR && v.data->red_mask == 0xFF0000 &&
          v.data->green_mask == 0xFF00 && v.data->blue_mask == 0xFF)
        trueColour = true;
    }
  }
  if (!trueColour || impl->Screen->root_depth != 24)
    return fail("display \"" + name + "\" has no 24-bit true-colour screen");
  impl->Visual = impl->Screen->root_visual;
  impl->MaxRequestBytes = std::min<std::uint32_t>(xcb_get_maximum_request_length(impl->Conn), 1u << 20) * 4 - 64;
  const xcb_query_extension_reply_t* shape = xcb_get_extension_data(impl->Conn, &xcb_shape_id);
  impl->HasShape = shape != nullptr && shape->present != 0;
  const xcb_query_extension_reply_t* shm = xcb_get_extension_data(impl->Conn, &xcb_shm_id);
  if (shm != nullptr && shm->present != 0) {
    Freed version(xcb_shm_query_version_reply(impl->Conn, xcb_shm_query_version(impl->Conn), nullptr));
    impl->HasShm = static_cast<bool>(version);
  }
  impl->WmProtocols = impl->Atom("WM_PROTOCOLS");
  impl->WmDelete = impl->Atom("WM_DELETE_WINDOW");
  impl->NetWmState = impl->Atom("_NET_WM_STATE");
  impl->NetWmStateAbove = impl->Atom("_NET_WM_STATE_ABOVE");
  impl->MotifHints = impl->Atom("_MOTIF_WM_HINTS");
  impl->NetWmName = impl->Atom("_NET_WM_NAME");
  impl->Utf8String = impl->Atom("UTF8_STRING");
  impl->SetupKeyboard();
  if (impl->Broken()) return fail("display \"" + name + "\": " + ConnectionError(xcb_connection_has_error(impl->Conn)));
  return std::unique_ptr<X11Screen>(new X11Screen(std::move(impl)));
}

X11Screen::X11Screen(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
X11Screen::~X11Screen() = default;

int X11Screen::Width() const { return impl_->Screen->width_in_pixels; }
int X11Screen::Height() const { return impl_->Screen->height_in_pixels; }
Clock& X11Screen::GetClock() { return impl_->Clock; }
ScreenStatus X11Screen::Present(const ScreenScene& scene) { return impl_->Present(scene); }
ScreenStatus X11Screen::Wait(std::optional<std::uint64_t> deadline) { return impl_->Wait(deadline); }

void X11Screen::Beep() {
  if (impl_->Broken()) return;
  xcb_bell(impl_->Conn, 0);
  xcb_flush(impl_->Conn);
}

std::uint32_t X11Screen::XWindowOf(HWND hwnd) const {
  const auto it = impl_->Windows.find(hwnd);
  return it == impl_->Windows.end() ? 0 : it->second->Id;
}

bool X11Screen::SharedMemory() const { return impl_->HasShm; }
std::uint64_t X11Screen::PixelsSent() const { return impl_->Sent; }

}  // namespace bellcut
