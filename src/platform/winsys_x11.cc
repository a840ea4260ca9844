// The X11 window list. With a window manager the clients come from
// _NET_CLIENT_LIST_STACKING (iconified ones included); without one (a bare Xvfb) they are
// the mapped children of the root window, which then are the clients themselves.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>

#include "platform/winsys.h"

namespace tovin {
namespace {

// Windows vanish between listing and asking; Xlib's default handler would end the
// process on the BadWindow that follows. Every call here checks its own status instead.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

class X11WindowSystem : public WindowSystem {
 public:
  explicit X11WindowSystem(Display* display) : display_(display) {
    // The error handler is set for the whole process, not only for this connection, and nothing
    // puts the old one back when the object goes.
    XSetErrorHandler(IgnoreXError);
    // With False, XInternAtom creates any atom the server lacks, so these always name an atom even
    // where no window manager runs.
    net_client_list_ = XInternAtom(display_, "_NET_CLIENT_LIST_STACKING", False);
    net_active_ = XInternAtom(display_, "_NET_ACTIVE_WINDOW", False);
    net_wm_name_ = XInternAtom(display_, "_NET_WM_NAME", False);
    utf8_ = XInternAtom(display_, "UTF8_STRING", False);
  }
  // The object owns the connection it was given, so the Display must not be closed or shared
  // elsewhere.
  ~X11WindowSystem() override { XCloseDisplay(display_); }

  bool TopLevelWindows(std::vector<WindowInfo>& windows) override {
    windows.clear();
    std::vector<Window> ids;
    // The root's children are read only when the stacking list cannot be had, for example without
    // a window manager; false only when both reads fail.
    if (!ManagedClients(ids) && !RootChildren(ids)) return false;
    for (Window w : ids) {
      WindowInfo info;
      info.id = w;
      info.title = Title(w);
      info.class_name = ClassName(w);
      windows.push_back(info);
    }
    return true;
  }

  bool BringToFront(WindowId id) override {
    Window w = static_cast<Window>(id);
    XWindowAttributes attributes;
    // With errors ignored, a window that has vanished shows up here as a zero status, and that
    // becomes the false return.
    if (!XGetWindowAttributes(display_, w, &attributes)) return false;
    Window root = DefaultRootWindow(display_);
    // A window manager honours the request; without one the raise below does the work.
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = w;
    event.xclient.message_type = net_active_;
    event.xclient.format = 32;
    // l[0] = 1 marks the request as coming from an application; l[1] passes CurrentTime as its
    // timestamp.
    event.xclient.data.l[0] = 1;  // from an application
    event.xclient.data.l[1] = CurrentTime;
    // A _NET_ACTIVE_WINDOW request is sent to the root with the substructure masks, so that the
    // window manager receives it.
    XSendEvent(display_, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XMapRaised(display_, w);
    // XSync waits until the server has handled the requests, so the window is raised before this
    // returns.
    XSync(display_, False);
    return true;
  }

 private:
  bool ManagedClients(std::vector<Window>& ids) {
    Atom type;
    int format;
    unsigned long count = 0, after;
    unsigned char* data = nullptr;
    // The length is counted in 32-bit units, so at most 65536 entries are read; format-32 items
    // arrive as longs in client memory, hence the cast below.
    if (XGetWindowProperty(display_, DefaultRootWindow(display_), net_client_list_, 0, 1 << 16,
                           False, XA_WINDOW, &type, &format, &count, &after, &data) != Success ||
        type != XA_WINDOW || format != 32) {
      if (data) XFree(data);
      return false;
    }
    const unsigned long* list = reinterpret_cast<const unsigned long*>(data);
    // The stacking list runs bottom-most first, so walking it from the end gives topmost first:
    // [a, b, c] becomes c, b, a.
    for (unsigned long i = count; i-- > 0;) ids.push_back(static_cast<Window>(list[i]));
    XFree(data);
    return true;
  }

  bool RootChildren(std::vector<Window>& ids) {
    Window root_return, parent;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display_, DefaultRootWindow(display_), &root_return, &parent, &children,
                    &count))
      return false;
    // XQueryTree lists bottom-most first.
    for (unsigned int i = count; i-- > 0;) {
      XWindowAttributes attributes;
      // Unmapped windows are skipped, and so are override-redirect ones (menus, tooltips), which
      // no window manager would manage.
      if (XGetWindowAttributes(display_, children[i], &attributes) &&
          attributes.map_state == IsViewable && !attributes.override_redirect)
        ids.push_back(children[i]);
    }
    if (children) XFree(children);
    return true;
  }

  std::string Title(Window w) {
    Atom type;
    int format;
    unsigned long count = 0, after;
    unsigned char* data = nullptr;
    std::string title;
    // The length of 1024 is counted in 32-bit units, so up to 4096 bytes of UTF-8 are read; with
    // format 8, count is the byte count.
    if (XGetWindowProperty(display_, w, net_wm_name_, 0, 1024, False, utf8_, &type, &format, &count,
                           &after, &data) == Success &&
        type == utf8_ && format == 8 && data)
      title.assign(reinterpret_cast<char*>(data), count);
    if (data) XFree(data);
    // An empty or missing _NET_WM_NAME falls back to WM_NAME, read through XFetchName.
    if (!title.empty()) return title;
    char* name = nullptr;
    if (XFetchName(display_, w, &name) && name) {
      title = name;
      XFree(name);
    }
    return title;
  }

  std::string ClassName(Window w) {
    XClassHint hint = {nullptr, nullptr};
    std::string name;
    if (XGetClassHint(display_, w, &hint)) {
      // Only the class part is kept, but both strings that XGetClassHint allocated are freed.
      if (hint.res_class) name = hint.res_class;
      if (hint.res_name) XFree(hint.res_name);
      if (hint.res_class) XFree(hint.res_class);
    }
    return name;
  }

  Display* display_;
  Atom net_client_list_, net_active_, net_wm_name_, utf8_;
};

}  // namespace

std::string X11NoDisplayMessage(const char* display) {
  // XDisplayName(nullptr) gives the value of $DISPLAY; a null or empty name gets the "not set"
  // message.
  const char* name = display ? display : XDisplayName(nullptr);
  return name && *name ? std::string("Cannot open the X display \"") + name + "\"."
                       : std::string("No X display: DISPLAY is not set.");
}

std::unique_ptr<WindowSystem> OpenX11WindowSystem(const char* display, std::string& message) {
  Display* d = XOpenDisplay(display);
  if (!d) {
    message = X11NoDisplayMessage(display);
    return nullptr;
  }
  return std::unique_ptr<WindowSystem>(new X11WindowSystem(d));
}

std::unique_ptr<WindowSystem> OpenWindowSystem(std::string& message) {
  return OpenX11WindowSystem(nullptr, message);
}

}  // namespace tovin
