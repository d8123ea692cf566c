#pragma once
// Faces for characters a font lacks (Chinese, Japanese, emoji), found through fontconfig the
// way desktop toolkits find them.

#include <fontconfig/fontconfig.h>

#include <set>
#include <string>
#include <vector>

namespace pakton {

class TFontFallback {
public:
  TFontFallback() = default;
  ~TFontFallback();
  TFontFallback(const TFontFallback&) = delete;
  TFontFallback& operator=(const TFontFallback&) = delete;

  // The family of a font that has c, the one nearest to family in style; empty when no
  // font on the system has it.
  std::string FamilyWith(const std::string& family, bool bold, bool italic, char32_t c);

private:
  std::string Match(const std::string& family, bool bold, bool italic, char32_t c);

  struct TFace {
    std::string Family;
    FcCharSet* Charset;
  };
  std::vector<TFace> FFaces;    // faces found so far, asked first
  std::set<char32_t> FMissing;  // characters no face has
};

}  // namespace pakton
