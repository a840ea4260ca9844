#include "update/ui/wx/wx_layout.h"

#include <dlfcn.h>

#include <algorithm>

#include <wx/arrstr.h>
#include <wx/button.h>
#include <wx/dcscreen.h>
#include <wx/gauge.h>
#include <wx/listctrl.h>
#include <wx/msgdlg.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

// The generic box builds on the declarations of wx/msgdlg.h.
#include <wx/generic/msgdlgg.h>

#include "shared/json_text.h"

namespace tovin {

namespace {

// GTK through dlsym. wx is built on GTK 3 and loads it, but Debian's wx package brings no
// GTK headers, so the few calls wx has no word for (CSS for sizes, a box without an owner,
// counting draws) are looked up by name in the loaded library. Each use checks the calls it
// needs and does without them when one is missing: a default look, never a crash.
struct Gtk {
  using Handler = int (*)(void*, void*, void*);
  void* (*widget_style_context)(void*) = Sym("gtk_widget_get_style_context");
  void* (*css_provider_new)() = Sym("gtk_css_provider_new");
  int (*css_provider_load)(void*, const char*, long,
                           void**) = Sym("gtk_css_provider_load_from_data");
  void (*context_add_provider)(void*, void*, unsigned) = Sym("gtk_style_context_add_provider");
  void* (*default_screen)() = Sym("gdk_screen_get_default");
  void (*screen_add_provider)(void*, void*,
                              unsigned) = Sym("gtk_style_context_add_provider_for_screen");
  void (*object_unref)(void*) = Sym("g_object_unref");
  unsigned long (*signal_connect)(void*, const char*, Handler, void*, void*,
                                  int) = Sym("g_signal_connect_data");
  void* (*message_dialog_new)(void*, int, int, int, const char*,
                              ...) = Sym("gtk_message_dialog_new");
  void (*window_set_title)(void*, const char*) = Sym("gtk_window_set_title");
  int (*dialog_run)(void*) = Sym("gtk_dialog_run");
  void (*dialog_response)(void*, int) = Sym("gtk_dialog_response");
  void (*widget_destroy)(void*) = Sym("gtk_widget_destroy");

  static const Gtk& Get() {
    static const Gtk gtk;
    return gtk;
  }
  bool HasCss() const { return css_provider_new && css_provider_load && object_unref; }
  // A provider with css, added to a widget's style context or (widget null) to the screen's.
  void AddCss(const std::string& css, void* widget, unsigned priority) const {
    if (!HasCss() || (widget ? !widget_style_context || !context_add_provider
                             : !default_screen || !screen_add_provider))
      return;
    void* provider = css_provider_new();
    css_provider_load(provider, css.c_str(), -1, nullptr);
    if (widget) context_add_provider(widget_style_context(widget), provider, priority);
    else screen_add_provider(default_screen(), provider, priority);
    object_unref(provider);
  }

 private:
  // Converts to whichever function pointer it initialises.
  struct Sym {
    explicit Sym(const char* name) : address(dlsym(RTLD_DEFAULT, name)) {}
    template <typename F>
    operator F*() const {
      return reinterpret_cast<F*>(address);
    }
    void* address;
  };
};

constexpr unsigned kApplicationPriority = 600;  // GTK_STYLE_PROVIDER_PRIORITY_APPLICATION
constexpr unsigned kAboveApplication = 800;     // GTK_STYLE_PROVIDER_PRIORITY_USER
constexpr int kGtkResponseOk = -5;
void* g_error_box = nullptr;  // the open error box, for EndErrorBox

// A progress bar as tall as its place (the theme draws a thin line in the middle).
void FillHeight(wxWindow* bar, int height) {
  const std::string px = std::to_string(std::max(height - 2, 1)) + "px";
  Gtk::Get().AddCss("progressbar trough { min-height: " + px +
                        "; } progressbar progress { min-height: " + px + "; }",
                    bar->GetHandle(), kAboveApplication);
}

// MS Shell Dlg 8 and MS Sans Serif 8 on X11: the common sans face at the same size.
wxFont DialogFont(ResourceControl::Font font) {
  wxFontInfo info(font == ResourceControl::kWarning ? 10 : 8);
  info.Family(wxFONTFAMILY_SWISS).FaceName("DejaVu Sans");
  if (font != ResourceControl::kDialogFont) info.Bold();
  return wxFont(info);
}

}  // namespace

wxString ToWx(const std::string& text) {
  // Our own table of the code page, the one the tools use: no guessing, and the bytes the
  // code page leaves undefined convert too.
  const std::string utf8 = TableTextToUtf8(text);
  return wxString::FromUTF8(utf8.data(), utf8.size());
}

std::string FromWx(const wxString& text) {
  std::string bytes, one, ignored;
  for (wxUniChar c : text) {
    const wxString character(c);  // the buffer below may point into it
    const wxScopedCharBuffer utf8 = character.utf8_str();
    bytes +=
        Utf8ToTableText(std::string_view(utf8.data(), utf8.length()), one, ignored) ? one : "?";
  }
  return bytes;
}

wxString WrapAtBlanks(const wxString& text, const wxFont& font, int width) {
  wxScreenDC dc;
  dc.SetFont(font);
  wxString wrapped, line;
  // Word by word: a blank either stays in the line or becomes its end. Empty words keep a
  // run of blanks as it was.
  const wxArrayString paragraphs = wxSplit(text, '\n', '\0');
  for (size_t p = 0; p < paragraphs.size(); ++p) {
    const wxArrayString words = wxSplit(paragraphs[p], ' ', '\0');
    for (size_t w = 0; w < words.size(); ++w) {
      if (w == 0) {
        line = words[w];
      } else if (dc.GetTextExtent(line + ' ' + words[w]).x <= width) {
        line += ' ' + words[w];
      } else {
        wrapped += line + '\n';
        line = words[w];
      }
    }
    wrapped += line;
    line.clear();
    if (p + 1 < paragraphs.size()) wrapped += '\n';
  }
  return wrapped;
}

void BuildDialog(wxDialog& dialog, int width, int height, const ResourceControl* table,
                 size_t count, std::map<int, wxWindow*>& widgets) {
  dialog.SetFont(DialogFont(ResourceControl::kDialogFont));
  dialog.SetClientSize(dialog.ConvertDialogToPixels(wxSize(width, height)));
  for (size_t i = 0; i < count; ++i) {
    const ResourceControl& c = table[i];
    const wxPoint at = dialog.ConvertDialogToPixels(wxPoint(c.left, c.top));
    const wxSize size = dialog.ConvertDialogToPixels(wxSize(c.width, c.height));
    const wxString text = wxString::FromUTF8(c.text);
    wxWindow* w = nullptr;
    switch (c.kind) {
      case ResourceControl::kText:
      case ResourceControl::kRightText:
      case ResourceControl::kCentredText: {
        long align = c.kind == ResourceControl::kRightText     ? wxALIGN_RIGHT
                     : c.kind == ResourceControl::kCentredText ? wxALIGN_CENTRE_HORIZONTAL
                                                               : wxALIGN_LEFT;
        auto* s = new wxStaticText(&dialog, c.id, wxString(), at, size,
                                   align | wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_END);
        s->SetLabelText(text);  // no mnemonics: "&" in a folder name is an "&"
        w = s;
        break;
      }
      case ResourceControl::kGroup:
        w = new wxStaticBox(&dialog, c.id, text, at, size);
        break;
      case ResourceControl::kBar:
        w = new wxGauge(&dialog, c.id, 100, at, size, wxGA_HORIZONTAL | wxGA_SMOOTH);
        FillHeight(w, size.y);
        break;
      case ResourceControl::kButton:
      case ResourceControl::kDefaultButton: {
        auto* b = new wxButton(&dialog, c.id, text, at, size);
        if (c.kind == ResourceControl::kDefaultButton) b->SetDefault();
        w = b;
        break;
      }
      case ResourceControl::kEdit:
        w = new wxTextCtrl(&dialog, c.id, text, at, size);
        break;
      case ResourceControl::kList:
        w = new wxListCtrl(
            &dialog, c.id, at, size,
            wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_HRULES | wxLC_VRULES | wxBORDER_SUNKEN);
        break;
    }
    if (c.font != ResourceControl::kDialogFont) w->SetFont(DialogFont(c.font));
    if (c.font == ResourceControl::kWarning) {
      w->SetForegroundColour(*wxWHITE);
      w->SetBackgroundColour(*wxRED);
    }
    // The resource's size, not the widget's natural one.
    w->SetMinSize(wxSize(1, 1));
    w->SetSize(wxRect(at, size));
    widgets[c.id] = w;
  }
}

void InstallDialogStyle() {
  // The theme's paddings would make a 12-unit button or a 10-unit entry taller than its
  // place; the dialogs give every control its exact size. The theme draws the default button
  // as any other: a dark edge shows which one Enter presses.
  Gtk::Get().AddCss(
      "button { min-height: 0; min-width: 0; padding: 0 6px; }\n"
      "button.default { border-color: #3c3c3c; }\n"
      "entry { min-height: 0; padding: 0 3px; }\n",
      nullptr, kApplicationPriority);
}

void CountDraws(wxWindow* widget, long* counter) {
  const Gtk& gtk = Gtk::Get();
  if (!gtk.signal_connect) return;
  Gtk::Handler count = [](void*, void*, void* n) {
    ++*static_cast<long*>(n);
    return 0;
  };
  gtk.signal_connect(widget->GetHandle(), "draw", count, counter, nullptr, 0);
}

void ErrorBoxWithoutOwner(const wxString& title, const wxString& text) {
  const Gtk& gtk = Gtk::Get();
  if (!gtk.message_dialog_new || !gtk.window_set_title || !gtk.dialog_run || !gtk.widget_destroy) {
    // Shown all the same, over whatever window wx picks.
    wxGenericMessageDialog(nullptr, text, title, wxOK | wxICON_ERROR).ShowModal();
    return;
  }
  // Modal, no parent, GTK_MESSAGE_ERROR (3), GTK_BUTTONS_OK (1).
  void* box = gtk.message_dialog_new(nullptr, 1, 3, 1, "%s", text.utf8_str().data());
  gtk.window_set_title(box, title.utf8_str().data());
  g_error_box = box;
  gtk.dialog_run(box);
  g_error_box = nullptr;
  gtk.widget_destroy(box);
}

bool EndErrorBox() {
  const Gtk& gtk = Gtk::Get();
  if (!g_error_box || !gtk.dialog_response) return false;
  gtk.dialog_response(g_error_box, kGtkResponseOk);
  return true;
}

}  // namespace tovin
