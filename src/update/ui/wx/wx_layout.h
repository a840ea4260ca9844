// The dialogs of the update window as resource tables: each control's id, kind, first text
// and place in dialog units, turned into widgets with wx's own dialog-unit conversion over
// the dialog's font. Internal to ui/wx.
#pragma once

#include <wx/dialog.h>
#include <wx/font.h>
#include <wx/string.h>

#include <map>
#include <string>

namespace tovin {

struct ResourceControl {
  enum Kind {
    kText,
    kRightText,
    kCentredText,
    kGroup,
    kBar,
    kButton,
    kDefaultButton,
    kEdit,
    kList
  };
  enum Font { kDialogFont, kBold, kWarning };
  int id;
  Kind kind;
  const char* text;
  int left, top, width, height;  // dialog units
  Font font = kDialogFont;
};

// Gives dialog its font, its client size (width x height dialog units) and the controls,
// filling widgets by id.
void BuildDialog(wxDialog& dialog, int width, int height, const ResourceControl* table,
                 size_t count, std::map<int, wxWindow*>& widgets);
template <size_t N>
void BuildDialog(wxDialog& dialog, int width, int height, const ResourceControl (&table)[N],
                 std::map<int, wxWindow*>& widgets) {
  BuildDialog(dialog, width, height, table, N, widgets);
}

// The view's text (code page 1252, view.h) as wx's, and back. A character the code page
// lacks comes back as "?".
wxString ToWx(const std::string& text);
std::string FromWx(const wxString& text);

// text with line breaks in place of blanks, so that each line is at most width pixels in
// font where it can be; a word wider than that keeps a line of its own. Breaks the text
// already has stay.
wxString WrapAtBlanks(const wxString& text, const wxFont& font, int width);

// Once after the toolkit starts: widget styles that let controls take the small sizes the
// dialog units give them.
void InstallDialogStyle();
// Counts the GTK draws of widget into counter (for the benchmark).
void CountDraws(wxWindow* widget, long* counter);
// A modal error box with an OK button that belongs to no window.
void ErrorBoxWithoutOwner(const wxString& title, const wxString& text);
// Closes that box as by OK when it is open; false when none is.
bool EndErrorBox();

}  // namespace tovin
