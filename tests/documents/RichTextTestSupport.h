#pragma once
// Finding runs by their text, for tests of the rich-text readers and writers.

#include <gtest/gtest.h>

#include <string_view>

#include "documents/RichText.h"

namespace pakton::test {

// The run whose text contains part; fails the test when there is none.
inline const TRichRun& RunWith(const TRichText& text, std::string_view part) {
  for (const TRichParagraph& paragraph : text.Paragraphs) {
    for (const TRichRun& run : paragraph.Runs) {
      if (run.Text.find(part) != std::string::npos) return run;
    }
  }
  ADD_FAILURE() << "no run contains \"" << part << "\"";
  static const TRichRun kNone;
  return kNone;
}

inline TRichColor Rgb(uint8_t red, uint8_t green, uint8_t blue) { return {red, green, blue}; }

}  // namespace pakton::test
