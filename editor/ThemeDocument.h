#pragma once
// The theme being edited: the layout record as loaded, changed field by field through the
// element table, so every byte the editor does not touch stays as it was; the caption bar's
// text and address; the theme file and whether unsaved changes exist.

#include <filesystem>
#include <string>

#include "documents/USDFThemeEx.h"
#include "look/WindowElements.h"

namespace pakton {

class TThemeDocument {
public:
  // defaultLayout: the layout of a new theme.
  explicit TThemeDocument(const TSDFLayoutEx& defaultLayout);

  // Reads a theme file; it becomes the theme file and the edits are gone. A theme made for
  // web-controlled packages becomes an ordinary one. Errors of the file propagate and leave
  // the document as it was.
  void Load(const std::filesystem::path& file);
  // A new theme: the defaults with the default layout and an empty message table, no file.
  void NewTheme();

  const TSDFThemeEx& Theme() const { return FTheme; }
  const TSDFLayoutEx& Layout() const { return FTheme.Layout(); }
  const std::filesystem::path& ThemeFile() const { return FThemeFile; }
  bool Modified() const { return FModified; }
  // A change the document does not hold (the logo picture).
  void MarkModified() { Changed(); }

  TRect Bounds(TWindowElement element) const { return DesignBounds(Layout(), element); }
  void SetBounds(TWindowElement element, const TRect& bounds);

  // Face, size and styles; the colour is the text colour's.
  TSDFFont Font(TWindowElement element) const;
  void SetFont(TWindowElement element, const TSDFFont& font);
  // The colour the stub draws the element's text in (the caption bar's has a field of its own).
  TColor TextColor(TWindowElement element) const;
  void SetTextColor(TWindowElement element, TColor color);
  TColor Color(TWindowElement element) const;
  void SetColor(TWindowElement element, TColor color);
  // The background's second colour: the gradient's end.
  TColor SecondColor(TWindowElement element) const;
  void SetSecondColor(TWindowElement element, TColor color);
  // The caption (the caption bar's is the theme's UrlText), and the address of the web link
  // or the caption bar (the theme's Url).
  std::string Text(TWindowElement element) const;
  void SetText(TWindowElement element, const std::string& text);
  std::string Address(TWindowElement element) const;
  void SetAddress(TWindowElement element, const std::string& address);

  // The message table as stored: an empty entry stands for its default.
  std::string Message(int index) const;
  void SetMessage(int index, const std::string& text);
  void SetMessages(const TTextMessageTable& table);
  // The entry becomes its default text; a default longer than an entry holds leaves the entry
  // empty, which stands for the whole of it.
  void ResetMessage(int index);
  void ResetMessages();
  // The table as saved: an entry blank after trimming becomes its default text (as above).
  TTextMessageTable MessagesForSave() const;

  // The theme as it is written under name, its logo at logoFile: an ordinary German theme
  // with the message table of MessagesForSave.
  TSDFThemeEx ThemeForSave(const std::string& name, const std::filesystem::path& logoFile) const;
  // After theme was written to file: it is the document's theme, without unsaved changes.
  void Saved(const TSDFThemeEx& theme, const std::filesystem::path& file);

private:
  template <class T>
  void Change(T& field, const T& value);
  void Changed() { FModified = true; }

  TSDFLayoutEx FDefaultLayout;
  TSDFThemeEx FTheme;
  std::filesystem::path FThemeFile;
  bool FModified = false;
};

}  // namespace pakton
