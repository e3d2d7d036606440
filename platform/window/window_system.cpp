/*
 * Asks Xlib directly for window details, using the connection and window id that X11Of takes out
 * of SDL. Where SDL was built without X11, or the window belongs to another video driver, the
 * functions do nothing or give a neutral answer. Those that write properties or select events
 * flush afterwards, since Xlib otherwise holds requests in its buffer. Screen size changes take
 * two steps: WatchScreen must have run before ScreenResized can find the root window's events
 * among SDL's.
 */
#include "platform/window/window_system.h"

#include <SDL_syswm.h>
#ifdef _WIN32
#include <windows.h>
#endif
#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

#include <optional>
#include <string>
#include <string_view>

namespace corvane {

namespace {

#if defined(SDL_VIDEO_DRIVER_X11)
// Both are borrowed from SDL, which owns the connection and the window: don't close or destroy
// them here.
struct X11Window {
  Display* display;
  Window window;
};

// Empty for a null window, a failed query or another subsystem such as Wayland, so callers need
// only test the result.
std::optional<X11Window> X11Of(SDL_Window* window) {
  SDL_SysWMinfo info;
  // SDL reads this version to know the struct's layout, so it must be filled in before the query.
  SDL_VERSION(&info.version);
  if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return std::nullopt;
  return X11Window{info.info.x11.display, info.info.x11.window};
}

// The title as Latin-1, when every character has a place there.
std::optional<std::string> Latin1(const std::string& utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if ((c == 0xC2 || c == 0xC3) && i + 1 < utf8.size()) {
      // Lead bytes C2 and C3 cover U+0080 to U+00FF; the lead's low two bits become the top two of
      // the result. For é, C3 A9: 3 << 6 is C0, A9 & 3F is 29, together E9.
      out += static_cast<char>(((c & 0x03) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3F));
    } else {
      // One character beyond U+00FF, or a lead byte cut off at the end, gives up the whole title,
      // which then goes out as UTF-8.
      return std::nullopt;
    }
  }
  return out;
}
#endif

}  // namespace

void SetStandardTitle([[maybe_unused]] SDL_Window* window, [[maybe_unused]] const std::string& title) {
#if defined(SDL_VIDEO_DRIVER_X11)
  const auto x = X11Of(window);
  if (!x) return;
  const std::optional<std::string> latin1 = Latin1(title);
  const Atom type = latin1 ? XA_STRING : XInternAtom(x->display, "UTF8_STRING", False);
  const std::string& bytes = latin1 ? *latin1 : title;
  for (const Atom property : {XA_WM_NAME, XA_WM_ICON_NAME}) {
    XChangeProperty(x->display, x->window, property, type, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  }
  XFlush(x->display);
#endif
}

std::string NoGpuReason([[maybe_unused]] SDL_Window* window) {
  // A GPU is looked for only where a desktop shows the window.
  const std::string_view driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  // With no video driver at all the name is empty, and that too ends here.
  if (driver != "x11" && driver != "wayland" && driver != "windows") {
    return "SDL's " + std::string(driver) + " video driver has no GPU to offer";
  }
#if defined(SDL_VIDEO_DRIVER_X11)
  if (const auto x = X11Of(window)) {
    int opcode = 0, event = 0, error = 0;
    // One of the three is enough. The numbers filled in are required by the call and not used.
    for (const char* gpu : {"DRI3", "DRI2", "NV-GLX"}) {
      if (XQueryExtension(x->display, gpu, &opcode, &event, &error)) return "";
    }
    return "the X server offers no GPU (no DRI3, DRI2 or NV-GLX)";
  }
#endif
#ifdef _WIN32
  // Wine's own export: Direct3D there is the host's GL, software under Xvfb.
  if (HMODULE ntdll = GetModuleHandleW(L"ntdll.dll"); ntdll && GetProcAddress(ntdll, "wine_get_version")) {
    return "Wine, whose Direct3D draws through the host's GL";
  }
#endif
  return "";
}

void ActualSize(SDL_Window* window, int& w, int& h) {
  // SDL's answer stands unless the X server gives a better one below, so w and h are set even when
  // that query fails.
  SDL_GetWindowSize(window, &w, &h);
#if defined(SDL_VIDEO_DRIVER_X11)
  if (const auto x = X11Of(window)) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(x->display, x->window, &attributes) != 0) {
      w = attributes.width;
      h = attributes.height;
    }
  }
#endif
}

bool WindowManagerRuns([[maybe_unused]] SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  if (const auto x = X11Of(window)) {
    // A window manager after the desktop's conventions names its own window on the root.
    const Atom check = XInternAtom(x->display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    // A missing property still returns Success, with type None and no items, hence the checks on
    // both.
    const bool found = XGetWindowProperty(x->display, DefaultRootWindow(x->display), check, 0, 1, False, XA_WINDOW,
                                          &type, &format, &items, &after, &data) == Success &&
                       type == XA_WINDOW && items == 1;
    // Xlib allocated the data, and it is freed whatever the outcome.
    if (data) XFree(data);
    return found;
  }
#endif
  return true;
}

void MakeDialog([[maybe_unused]] SDL_Window* box) {
#if defined(SDL_VIDEO_DRIVER_X11)
  const auto x = X11Of(box);
  if (!x) return;
  const Atom type = XInternAtom(x->display, "_NET_WM_WINDOW_TYPE", False);
  const Atom dialog = XInternAtom(x->display, "_NET_WM_WINDOW_TYPE_DIALOG", False);
  XChangeProperty(x->display, x->window, type, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&dialog), 1);
  // Moved and closed, nothing else: a frame with a title and a close button.
  constexpr unsigned long kFunctions = 1, kDecorations = 2;     // which fields count
  constexpr unsigned long kMove = 4, kClose = 32;               // functions
  constexpr unsigned long kBorder = 2, kTitle = 8, kMenu = 16;  // decorations
  // Xlib takes format 32 data as an array of longs, even where a long has 64 bits. The values come
  // to 3, 36, 26, 0, 0.
  const unsigned long hints[5] = {kFunctions | kDecorations, kMove | kClose, kBorder | kTitle | kMenu, 0, 0};
  const Atom motif = XInternAtom(x->display, "_MOTIF_WM_HINTS", False);
  XChangeProperty(x->display, x->window, motif, motif, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(hints), 5);
  XFlush(x->display);
#endif
}

void WatchScreen([[maybe_unused]] SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  const auto x = X11Of(window);
  if (!x) return;
  // The root window's own changes, added to what SDL already listens to there.
  const Window root = DefaultRootWindow(x->display);
  XWindowAttributes attributes;
  if (XGetWindowAttributes(x->display, root, &attributes) == 0) return;
  // XSelectInput replaces this client's whole mask on the window, so the present one is kept in;
  // without it SDL would stop hearing its own root events.
  XSelectInput(x->display, root, attributes.your_event_mask | StructureNotifyMask);
  XFlush(x->display);
  // SDL drops these raw system events unless they are enabled.
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
#endif
}

bool ScreenResized([[maybe_unused]] const SDL_Event& e, [[maybe_unused]] int& w, [[maybe_unused]] int& h) {
#if defined(SDL_VIDEO_DRIVER_X11)
  if (e.type != SDL_SYSWMEVENT || e.syswm.msg == nullptr || e.syswm.msg->subsystem != SDL_SYSWM_X11) return false;
  const XEvent& x = e.syswm.msg->msg.x11.event;
  // Ordinary windows send ConfigureNotify as well; only the root's size is the screen's. On false,
  // w and h are left as they were.
  if (x.type != ConfigureNotify || x.xconfigure.window != DefaultRootWindow(x.xconfigure.display)) return false;
  w = x.xconfigure.width;
  h = x.xconfigure.height;
  return true;
#else
  return false;
#endif
}

}  // namespace corvane
