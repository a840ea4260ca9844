#include "update/ui/wx/wx_layout.h"

#include <dlfcn.h>

#include <algorithm>
#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/listctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace tovin {

namespace {

// GTK is loaded with wx; the few calls wx has no word for are looked up in it rather than
// compiled against its headers, which Debian's wx package does not bring.
template <typename F>
F Gtk(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
}

// A progress bar as tall as its place (the theme draws a thin line in the middle).
void FillHeight(wxWindow* bar, int height) {
  auto context = Gtk<void* (*)(void*)>("gtk_widget_get_style_context");
  auto css_new = Gtk<void* (*)()>("gtk_css_provider_new");
  auto load = Gtk<int (*)(void*, const char*, long, void**)>("gtk_css_provider_load_from_data");
  auto add = Gtk<void (*)(void*, void*, unsigned)>("gtk_style_context_add_provider");
  auto unref = Gtk<void (*)(void*)>("g_object_unref");
  if (!context || !css_new || !load || !add || !unref) return;
  const std::string css = "progressbar trough { min-height: " +
                          std::to_string(std::max(height - 2, 1)) +
                          "px; } progressbar progress { min-height: " +
                          std::to_string(std::max(height - 2, 1)) + "px; }";
  void* provider = css_new();
  load(provider, css.c_str(), -1, nullptr);
  add(context(bar->GetHandle()), provider, 800 /* above the application's */);
  unref(provider);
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
  if (text.empty()) return wxString();
  wxString utf8 = wxString::FromUTF8(text.data(), text.size());
  if (!utf8.empty()) return utf8;
  return wxString(text.data(), wxCSConv(wxFONTENCODING_CP1252), text.size());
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
        long align = c.kind == ResourceControl::kRightText    ? wxALIGN_RIGHT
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
        w = new wxListCtrl(&dialog, c.id, at, size,
                           wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_HRULES | wxLC_VRULES |
                               wxBORDER_SUNKEN);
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
  // place; the dialogs give every control its exact size.
  static const char kCss[] =
      "button { min-height: 0; min-width: 0; padding: 0 6px; }\n"
      "entry { min-height: 0; padding: 0 3px; }\n";
  auto css_new = Gtk<void* (*)()>("gtk_css_provider_new");
  auto load = Gtk<int (*)(void*, const char*, long, void**)>("gtk_css_provider_load_from_data");
  auto screen = Gtk<void* (*)()>("gdk_screen_get_default");
  auto add = Gtk<void (*)(void*, void*, unsigned)>("gtk_style_context_add_provider_for_screen");
  auto unref = Gtk<void (*)(void*)>("g_object_unref");
  if (!css_new || !load || !screen || !add || !unref) return;
  void* css = css_new();
  load(css, kCss, -1, nullptr);
  add(screen(), css, 600 /* GTK_STYLE_PROVIDER_PRIORITY_APPLICATION */);
  unref(css);
}

void CountDraws(wxWindow* widget, long* counter) {
  using Handler = int (*)(void*, void*, void*);
  auto connect = Gtk<unsigned long (*)(void*, const char*, Handler, void*, void*, int)>(
      "g_signal_connect_data");
  if (!connect) return;
  Handler count = [](void*, void*, void* n) {
    ++*static_cast<long*>(n);
    return 0;
  };
  connect(widget->GetHandle(), "draw", count, counter, nullptr, 0);
}

void ErrorBoxWithoutOwner(const wxString& title, const wxString& text) {
  auto box_new = Gtk<void* (*)(void*, int, int, int, const char*, ...)>("gtk_message_dialog_new");
  auto set_title = Gtk<void (*)(void*, const char*)>("gtk_window_set_title");
  auto run = Gtk<int (*)(void*)>("gtk_dialog_run");
  auto destroy = Gtk<void (*)(void*)>("gtk_widget_destroy");
  if (!box_new || !set_title || !run || !destroy) return;
  // Modal, no parent, GTK_MESSAGE_ERROR (3), GTK_BUTTONS_OK (1).
  void* box = box_new(nullptr, 1, 3, 1, "%s", text.utf8_str().data());
  set_title(box, title.utf8_str().data());
  run(box);
  destroy(box);
}

}  // namespace tovin
