/*
 * Checks a table of filters written as caption|pattern pairs against the form Qt's file dialogs
 * take, with entries parted by two semicolons.
 */
#include <gtest/gtest.h>

#include "gui/FileFilter.h"

namespace pakton {
namespace {

TEST(FileFilter, PipeFiltersBecomeNameFilters) {
  // A pattern the caption already ends with is not repeated, and *.* becomes a plain *.
  const std::pair<const char*, const char*> cases[] = {
      {"Schlüsseldatei (*.waf)|*.waf|Alle Dateien (*.*)|*.*", "Schlüsseldatei (*.waf);;Alle Dateien (*)"},
      {"Signtool(*.exe)|*.exe", "Signtool (*.exe)"},
      {"PaintBrush (PCX)|*.pcx|Windows Bitmap (BMP)|*.bmp", "PaintBrush (PCX) (*.pcx);;Windows Bitmap (BMP) (*.bmp)"},
      {"Bilder|*.jpg; *.jpeg ;*.png", "Bilder (*.jpg *.jpeg *.png)"},
      {"Nachrichten Tabelle(*.tra)|*.tra|", "Nachrichten Tabelle (*.tra)"},  // a dangling piece is left out
      {"", ""},
  };
  for (const auto& [filter, expected] : cases) EXPECT_EQ(ToNameFilters(filter), expected) << filter;
}

}  // namespace
}  // namespace pakton
