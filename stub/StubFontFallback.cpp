#include "StubFontFallback.h"

#include <memory>

namespace pakton {

namespace {

struct TPatternFree {
  void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using TPattern = std::unique_ptr<FcPattern, TPatternFree>;

struct TCharsetFree {
  void operator()(FcCharSet* charset) const { FcCharSetDestroy(charset); }
};

}  // namespace

TFontFallback::~TFontFallback() {
  for (const TFace& face : FFaces) FcCharSetDestroy(face.Charset);
}

std::string TFontFallback::FamilyWith(const std::string& family, bool bold, bool italic, char32_t c) {
  // One face usually covers a whole script, so the faces found before are asked first.
  for (const TFace& face : FFaces)
    if (FcCharSetHasChar(face.Charset, c)) return face.Family;
  if (FMissing.contains(c)) return {};
  std::string found = Match(family, bold, italic, c);
  if (found.empty()) FMissing.insert(c);
  return found;
}

std::string TFontFallback::Match(const std::string& family, bool bold, bool italic, char32_t c) {
  const TPattern pattern(FcPatternCreate());
  const std::unique_ptr<FcCharSet, TCharsetFree> wanted(FcCharSetCreate());
  if (!pattern || !wanted) return {};
  FcCharSetAddChar(wanted.get(), c);
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern.get(), FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  // The character set ranks above the family in matching: the match has c if any font has.
  FcPatternAddCharSet(pattern.get(), FC_CHARSET, wanted.get());
  FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  const TPattern match(FcFontMatch(nullptr, pattern.get(), &result));
  FcChar8* name = nullptr;
  FcCharSet* charset = nullptr;
  if (!match || FcPatternGetString(match.get(), FC_FAMILY, 0, &name) != FcResultMatch ||
      FcPatternGetCharSet(match.get(), FC_CHARSET, 0, &charset) != FcResultMatch ||
      !FcCharSetHasChar(charset, c))
    return {};
  FFaces.push_back({reinterpret_cast<const char*>(name), FcCharSetCopy(charset)});
  return FFaces.back().Family;
}

}  // namespace pakton
