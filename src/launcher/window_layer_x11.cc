// The launcher's window layer on Xlib. Painting is immediate (no back buffer): the splash
// repaints on every Expose, as a Windows window does on WM_PAINT. Texts are drawn with Xft
// in an anti-aliased sans font; the core "fixed" font stands in where no font is found.
#include <X11/Xatom.h>
#include <X11/Xft/Xft.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/keysym.h>
#include <sys/select.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "launcher/window_layer.h"

namespace tovin {
namespace {

// A window that went away between two calls must not end the launcher.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

constexpr uint32_t kLightGrey = 0xC0C0C0;  // the stock light grey brush
constexpr uint32_t kWindowText = 0x000000;
// Pixel size, not points: the size stays the same whatever resolution the server claims.
constexpr char kTextFont[] = "sans-serif:pixelsize=13:antialias=true";

// Motif window manager hints (_MOTIF_WM_HINTS): five 32-bit values, the first saying which
// of the next two count. Window managers that read them offer only what is named here.
constexpr long kMwmHintsFunctions = 1, kMwmHintsDecorations = 2;
constexpr long kMwmFuncMove = 4, kMwmFuncClose = 32;
constexpr long kMwmDecorBorder = 2, kMwmDecorTitle = 8, kMwmDecorMenu = 16;

// UTF-8 to code points; a byte that starts no valid sequence is taken as Latin-1, so a
// file name in another encoding still shows every character.
std::vector<FcChar32> CodePoints(const std::string& s) {
  std::vector<FcChar32> out;
  for (size_t i = 0; i < s.size();) {
    FcChar32 c = 0;
    const int n =
        FcUtf8ToUcs4(reinterpret_cast<const FcChar8*>(s.data() + i), &c, int(s.size() - i));
    if (n > 0) {
      out.push_back(c);
      i += size_t(n);
    } else {
      out.push_back(static_cast<unsigned char>(s[i++]));
    }
  }
  return out;
}

int ShiftOf(unsigned long mask) {
  int s = 0;
  while (mask && !(mask & 1)) mask >>= 1, ++s;
  return s;
}

class X11WindowLayer : public WindowLayer, public MessageBoxes {
 public:
  explicit X11WindowLayer(Display* d) : d_(d), screen_(DefaultScreen(d)) {
    XSetErrorHandler(IgnoreXError);
    wm_delete_ = XInternAtom(d_, "WM_DELETE_WINDOW", False);
    wm_protocols_ = XInternAtom(d_, "WM_PROTOCOLS", False);
    net_wm_name_ = XInternAtom(d_, "_NET_WM_NAME", False);
    utf8_ = XInternAtom(d_, "UTF8_STRING", False);
    motif_hints_ = XInternAtom(d_, "_MOTIF_WM_HINTS", False);
    visual_ = DefaultVisual(d_, screen_);
    colormap_ = DefaultColormap(d_, screen_);
    xft_ = XftFontOpenName(d_, screen_, kTextFont);
    if (xft_) {
      XRenderColor black = {0, 0, 0, 0xFFFF};
      if (!XftColorAllocValue(d_, visual_, colormap_, &black, &text_colour_)) {
        XftFontClose(d_, xft_);
        xft_ = nullptr;
      }
    }
    if (!xft_) {
      font_ = XLoadQueryFont(d_, "-misc-fixed-medium-r-normal--13-*-*-*-*-*-iso8859-1");
      if (!font_) font_ = XLoadQueryFont(d_, "fixed");
    }
    cursor_ = XCreateFontCursor(d_, XC_left_ptr);
    gc_ = XCreateGC(d_, RootWindow(d_, screen_), 0, nullptr);
    if (font_) XSetFont(d_, gc_, font_->fid);
  }
  ~X11WindowLayer() override {
    if (xft_) {
      XftColorFree(d_, visual_, colormap_, &text_colour_);
      XftFontClose(d_, xft_);
    }
    if (font_) XFreeFont(d_, font_);
    XFreeGC(d_, gc_);
    XCloseDisplay(d_);  // the server destroys our windows with the connection
  }

  void ScreenSize(int32_t& width, int32_t& height) override {
    width = DisplayWidth(d_, screen_);
    height = DisplayHeight(d_, screen_);
  }

  WindowId CreateWindow(const std::string& class_name, const std::string& title, int32_t x,
                        int32_t y, int32_t width, int32_t height) override {
    width = std::max(1, width);
    height = std::max(1, height);
    XSetWindowAttributes a = {};
    a.background_pixel = Pixel(kLightGrey);
    a.cursor = cursor_;
    a.event_mask = ExposureMask | KeyPressMask | KeyReleaseMask | StructureNotifyMask |
                   ButtonPressMask | ButtonReleaseMask;
    Window w = XCreateWindow(d_, RootWindow(d_, screen_), x, y, unsigned(width), unsigned(height),
                             0, CopyFromParent, InputOutput, CopyFromParent,
                             CWBackPixel | CWCursor | CWEventMask, &a);
    if (!w) return 0;
    XStoreName(d_, w, title.c_str());
    XChangeProperty(d_, w, net_wm_name_, utf8_, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()), int(title.size()));
    std::string res_name = "tovin7start";
    XClassHint hint = {&res_name[0], const_cast<char*>(class_name.c_str())};
    XSetClassHint(d_, w, &hint);
    // A fixed size at the asked position: a window manager then leaves it centred.
    XSizeHints* size = XAllocSizeHints();
    size->flags = USPosition | PPosition | PSize | PMinSize | PMaxSize;
    size->x = x, size->y = y;
    size->width = size->min_width = size->max_width = width;
    size->height = size->min_height = size->max_height = height;
    XSetWMNormalHints(d_, w, size);
    XFree(size);
    XWMHints* wm = XAllocWMHints();
    wm->flags = InputHint;
    wm->input = True;
    XSetWMHints(d_, w, wm);
    XFree(wm);
    // A caption with a close box only, as a captioned pop-up with a system menu has: no
    // minimise, maximise or resize (the size hints above already fix the size).
    const long motif[5] = {kMwmHintsFunctions | kMwmHintsDecorations, kMwmFuncMove | kMwmFuncClose,
                           kMwmDecorBorder | kMwmDecorTitle | kMwmDecorMenu, 0, 0};
    XChangeProperty(d_, w, motif_hints_, motif_hints_, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(motif), 5);
    XSetWMProtocols(d_, w, &wm_delete_, 1);
    XFlush(d_);
    return w;
  }

  // An X window's size is its inside already: the window manager adds the frame.
  void SizeInside(WindowId, int32_t, int32_t) override {}

  void RaiseToTop(WindowId w) override {
    if (w) XRaiseWindow(d_, Window(w));
  }
  void ShowNormal(WindowId w) override {
    if (!w) return;
    XMapRaised(d_, Window(w));
    XSync(d_, False);
  }
  void Hide(WindowId w) override {
    if (!w) return;
    XUnmapWindow(d_, Window(w));
    XSync(d_, False);
  }
  void Update(WindowId) override { XFlush(d_); }

  void DrawImage(WindowId w, const BmpImage& image) override {
    if (!w || image.pixels.empty()) return;
    const int depth = DefaultDepth(d_, screen_);
    XImage* xi = XCreateImage(d_, visual_, unsigned(depth), ZPixmap, 0, nullptr,
                              unsigned(image.width), unsigned(image.height), 32, 0);
    if (!xi) return;
    xi->data = static_cast<char*>(std::malloc(size_t(xi->bytes_per_line) * image.height));
    if (!xi->data) {
      XDestroyImage(xi);
      return;
    }
    for (int32_t y = 0; y < image.height; ++y)
      for (int32_t x = 0; x < image.width; ++x)
        XPutPixel(xi, x, y, Pixel(image.pixels[size_t(y) * image.width + x]));
    XPutImage(d_, Window(w), gc_, xi, 0, 0, 0, 0, unsigned(image.width), unsigned(image.height));
    XDestroyImage(xi);
    XFlush(d_);
  }

  void DrawCentredText(WindowId w, const std::string& text) override {
    if (!w) return;
    XWindowAttributes a;
    if (!XGetWindowAttributes(d_, Window(w), &a)) return;
    XClearWindow(d_, Window(w));
    DrawLine(Window(w), text, a.width / 2, a.height / 2);
    XFlush(d_);
  }

  void StartTimer(WindowId w, uint32_t id, int interval_ms) override {
    StopTimer(w, id);
    const uint64_t interval = uint64_t(std::max(1, interval_ms));
    timers_.push_back({w, id, interval, NowMillis() + interval});
  }
  void StopTimer(WindowId w, uint32_t id) override {
    timers_.erase(std::remove_if(timers_.begin(), timers_.end(),
                                 [&](const Timer& t) { return t.window == w && t.id == id; }),
                  timers_.end());
  }

  // A due timer comes first, so that a stream of events cannot hold the ticks back.
  bool WaitEvent(int timeout_ms, UiEvent& event) override {
    const uint64_t end = NowMillis() + uint64_t(std::max(0, timeout_ms));
    for (;;) {
      const uint64_t now = NowMillis();
      uint64_t next = end;
      for (Timer& t : timers_) {
        if (t.due <= now) {
          t.due += t.interval;
          if (t.due <= now) t.due = now + t.interval;  // a stalled loop does not burst
          event = UiEvent();
          event.message = UiMessage::kTimer;
          event.window = t.window;
          event.key = t.id;
          return true;
        }
        next = std::min(next, t.due);
      }
      if (XPending(d_)) {
        XEvent e;
        XNextEvent(d_, &e);
        if (Translate(e, event)) return true;
        continue;
      }
      if (now >= end) return false;
      const uint64_t wait = next > now ? next - now : 0;
      int fd = ConnectionNumber(d_);
      fd_set fds;
      FD_ZERO(&fds);
      FD_SET(fd, &fds);
      timeval tv = {long(wait / 1000), long((wait % 1000) * 1000)};
      select(fd + 1, &fds, nullptr, nullptr, &tv);
    }
  }

  bool PeekEvent(WindowId w, UiEvent& event) override {
    XEvent e;
    while (XCheckIfEvent(d_, &e, &IsFor, reinterpret_cast<XPointer>(&w)))
      if (Translate(e, event)) return true;
    return false;
  }

  MessageBoxes& Boxes() override { return *this; }

  // A box of the text's lines above a centred OK button; Return, Escape, space, the button
  // or the close box confirm it.
  void Show(WindowId owner, const std::string& caption, const std::string& text) override {
    std::vector<std::string> lines;
    size_t at = 0;
    for (;;) {
      size_t nl = text.find('\n', at);
      lines.push_back(text.substr(at, nl == std::string::npos ? nl : nl - at));
      if (nl == std::string::npos) break;
      at = nl + 1;
    }
    const int line_h = Ascent() + Descent() + 2;
    int text_w = 0;
    for (const std::string& l : lines) text_w = std::max(text_w, TextWidth(l));
    const int margin = 16, button_w = 80, button_h = 26;
    const int width = std::max(text_w, 200) + 2 * margin;
    const int height = margin + line_h * int(lines.size()) + margin + button_h + margin;
    int32_t sw, sh;
    ScreenSize(sw, sh);
    Window w = Window(CreateWindow("TovinMessageBox", caption, (sw - width) / 2, (sh - height) / 2,
                                   width, height));
    if (!w) return;
    if (owner) XSetTransientForHint(d_, w, Window(owner));
    const int bx = (width - button_w) / 2, by = height - margin - button_h;
    XMapRaised(d_, w);
    XSync(d_, False);
    bool pressed = false, done = false;
    while (!done) {
      XEvent e;
      XNextEvent(d_, &e);
      if (e.xany.window != w) continue;
      switch (e.type) {
        case MapNotify:
          XSetInputFocus(d_, w, RevertToParent, CurrentTime);
          break;
        case Expose:
          if (e.xexpose.count) break;
          XSetForeground(d_, gc_, Pixel(kWindowText));
          XClearWindow(d_, w);  // anti-aliased text must not blend over itself
          for (size_t i = 0; i < lines.size(); ++i)
            DrawLineLeft(w, lines[i], margin, margin + line_h * int(i));
          XDrawRectangle(d_, w, gc_, bx, by, button_w, button_h);
          DrawLine(w, "OK", bx + button_w / 2, by + button_h / 2);
          break;
        case ButtonPress:
          pressed = true;
          break;
        case ButtonRelease:
          done = pressed && e.xbutton.x >= bx && e.xbutton.x < bx + button_w && e.xbutton.y >= by &&
                 e.xbutton.y < by + button_h;
          pressed = false;
          break;
        case KeyRelease: {
          KeySym k = XLookupKeysym(&e.xkey, 0);
          done = k == XK_Return || k == XK_KP_Enter || k == XK_Escape || k == XK_space;
          break;
        }
        case ClientMessage:
          done = Atom(e.xclient.data.l[0]) == wm_delete_;
          break;
        case DestroyNotify:
          return;
      }
    }
    XDestroyWindow(d_, w);
    XSync(d_, False);
  }

 private:
  struct Timer {
    WindowId window;
    uint32_t id;
    uint64_t interval, due;
  };

  static uint64_t NowMillis() {
    return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
  }

  static Bool IsFor(Display*, XEvent* e, XPointer arg) {
    return e->xany.window == Window(*reinterpret_cast<WindowId*>(arg));
  }

  bool Translate(const XEvent& e, UiEvent& event) {
    event = UiEvent();
    event.window = e.xany.window;
    switch (e.type) {
      case Expose:
        if (e.xexpose.count) return false;  // one paint per batch of exposed areas
        event.message = UiMessage::kPaint;
        return true;
      case KeyRelease: {
        XKeyEvent key = e.xkey;
        event.message = UiMessage::kKeyUp;
        event.key = XLookupKeysym(&key, 0) == XK_Escape ? kKeyEscape : 0;
        return true;
      }
      case MapNotify:
        // Shown windows of this program take the keyboard, as a started program's window
        // becomes the active one; an X server without window manager would not give it.
        XSetInputFocus(d_, e.xmap.window, RevertToParent, CurrentTime);
        return true;
      case ClientMessage:
        if (e.xclient.message_type == wm_protocols_ && Atom(e.xclient.data.l[0]) == wm_delete_)
          XDestroyWindow(d_, e.xclient.window);  // the close box destroys the window
        return true;
      case DestroyNotify:
        event.window = e.xdestroywindow.window;
        event.message = UiMessage::kDestroy;
        return true;
      default:
        return true;
    }
  }

  unsigned long Pixel(uint32_t rgb) {
    if (visual_->c_class != TrueColor && visual_->c_class != DirectColor) {
      XColor c = {};
      c.red = uint16_t(((rgb >> 16) & 0xFF) * 257);
      c.green = uint16_t(((rgb >> 8) & 0xFF) * 257);
      c.blue = uint16_t((rgb & 0xFF) * 257);
      XAllocColor(d_, DefaultColormap(d_, screen_), &c);
      return c.pixel;
    }
    auto scale = [](uint32_t v, unsigned long mask) {
      unsigned long max = mask >> ShiftOf(mask);
      return ((v * max + 127) / 255) << ShiftOf(mask);
    };
    return scale((rgb >> 16) & 0xFF, visual_->red_mask) |
           scale((rgb >> 8) & 0xFF, visual_->green_mask) | scale(rgb & 0xFF, visual_->blue_mask);
  }

  int Ascent() const { return xft_ ? xft_->ascent : font_ ? font_->ascent : 10; }
  int Descent() const { return xft_ ? xft_->descent : font_ ? font_->descent : 3; }

  int TextWidth(const std::string& s) {
    if (xft_) {
      const std::vector<FcChar32> text = CodePoints(s);
      XGlyphInfo extents;
      XftTextExtents32(d_, xft_, text.data(), int(text.size()), &extents);
      return extents.xOff;
    }
    return font_ ? XTextWidth(font_, s.data(), int(s.size())) : int(s.size()) * 6;
  }

  // One line centred on (cx, cy).
  void DrawLine(Window w, const std::string& s, int cx, int cy) {
    XSetForeground(d_, gc_, Pixel(kWindowText));
    DrawAt(w, s, cx - TextWidth(s) / 2, cy + (Ascent() - Descent()) / 2);
  }
  void DrawLineLeft(Window w, const std::string& s, int x, int top) {
    DrawAt(w, s, x, top + Ascent());
  }
  // One line with its baseline at y.
  void DrawAt(Window w, const std::string& s, int x, int y) {
    if (!xft_) {
      XDrawString(d_, w, gc_, x, y, s.data(), int(s.size()));
      return;
    }
    XftDraw* draw = XftDrawCreate(d_, w, visual_, colormap_);
    if (!draw) return;
    const std::vector<FcChar32> text = CodePoints(s);
    XftDrawString32(draw, &text_colour_, xft_, x, y, text.data(), int(text.size()));
    XftDrawDestroy(draw);
  }

  Display* d_;
  int screen_;
  Atom wm_delete_, wm_protocols_, net_wm_name_, utf8_, motif_hints_;
  XftFont* xft_ = nullptr;  // the text font
  XftColor text_colour_ = {};
  XFontStruct* font_ = nullptr;  // only when no Xft font opened
  Cursor cursor_;
  Visual* visual_;
  Colormap colormap_;
  GC gc_;
  std::vector<Timer> timers_;
};

}  // namespace

std::unique_ptr<WindowLayer> OpenX11WindowLayer(const char* display, std::string& message) {
  Display* d = XOpenDisplay(display);
  if (!d) {
    message = X11NoDisplayMessage(display);
    return nullptr;
  }
  return std::unique_ptr<WindowLayer>(new X11WindowLayer(d));
}

std::unique_ptr<WindowLayer> OpenWindowLayer(std::string& message) {
  return OpenX11WindowLayer(nullptr, message);
}

}  // namespace tovin
