#pragma once
// Faces for characters a font lacks (Chinese, Japanese, Korean, emoji), found through
// fontconfig the way desktop toolkits find them.

#include <fontconfig/fontconfig.h>

#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace pakton {

class TFontFallback {
public:
  TFontFallback() = default;
  ~TFontFallback();
  TFontFallback(const TFontFallback&) = delete;
  TFontFallback& operator=(const TFontFallback&) = delete;

  // The family of a font that has c, nearest to family in style and made for c's script;
  // empty when no font on the system has it.
  std::string FamilyWith(const std::string& family, bool bold, bool italic, char32_t c);

private:
  struct TFace {
    std::string Family;
    FcCharSet* Charset;
  };

  // The family of the best match that has c and, where it can, the sample too.
  std::string Match(const std::string& family, bool bold, bool italic, char32_t c,
                    std::span<const char32_t> sample, std::vector<TFace>& found);

  std::map<int, std::vector<TFace>> FFaces;  // per script, the faces found so far, asked first
  std::set<char32_t> FMissing;               // characters no face has
};

}  // namespace pakton
