#include "StubFontFallback.h"

#include <array>
#include <memory>
#include <span>

namespace pakton {

namespace {

struct TPatternFree {
  void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using TPattern = std::unique_ptr<FcPattern, TPatternFree>;

struct TCharsetFree {
  void operator()(FcCharSet* charset) const { FcCharSetDestroy(charset); }
};

// Scripts whose characters a face should have together: a symbol face with a few
// ideographs must not draw one character of a Chinese word and another face the next.
enum TScript { scOther, scHan, scKana, scHangul };

TScript ScriptOf(char32_t c) {
  if ((c >= 0x3400 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || c >= 0x20000) return scHan;
  if (c >= 0x3040 && c <= 0x30FF) return scKana;
  if (c >= 0xAC00 && c <= 0xD7AF) return scHangul;
  return scOther;
}

// Common characters of the script that the face must have as well.
std::span<const char32_t> ScriptSample(TScript script) {
  static constexpr std::array<char32_t, 5> kHan{0x4E00, 0x4EBA, 0x6587, 0x65E5, 0x672C};
  static constexpr std::array<char32_t, 2> kKana{0x3042, 0x30A2};
  static constexpr std::array<char32_t, 2> kHangul{0xAC00, 0xD55C};
  switch (script) {
    case scHan: return kHan;
    case scKana: return kKana;
    case scHangul: return kHangul;
    case scOther: break;
  }
  return {};
}

}  // namespace

TFontFallback::~TFontFallback() {
  for (const auto& [script, faces] : FFaces)
    for (const TFace& face : faces) FcCharSetDestroy(face.Charset);
}

std::string TFontFallback::FamilyWith(const std::string& family, bool bold, bool italic, char32_t c) {
  // One face usually covers a whole script, so the faces found before are asked first.
  std::vector<TFace>& faces = FFaces[ScriptOf(c)];
  for (const TFace& face : faces)
    if (FcCharSetHasChar(face.Charset, c)) return face.Family;
  if (FMissing.contains(c)) return {};
  // A face for the script if there is one, else any face with the character.
  const auto sample = ScriptSample(ScriptOf(c));
  std::string found = Match(family, bold, italic, c, sample, faces);
  if (found.empty() && !sample.empty()) found = Match(family, bold, italic, c, {}, faces);
  if (found.empty()) FMissing.insert(c);
  return found;
}

std::string TFontFallback::Match(const std::string& family, bool bold, bool italic, char32_t c,
                                 std::span<const char32_t> sample, std::vector<TFace>& found) {
  const TPattern pattern(FcPatternCreate());
  const std::unique_ptr<FcCharSet, TCharsetFree> wanted(FcCharSetCreate());
  if (!pattern || !wanted) return {};
  FcCharSetAddChar(wanted.get(), c);
  for (const char32_t other : sample) FcCharSetAddChar(wanted.get(), other);
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern.get(), FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  // The character set ranks above the family in matching: the match has them if any font has.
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
  found.push_back({reinterpret_cast<const char*>(name), FcCharSetCopy(charset)});
  return found.back().Family;
}

}  // namespace pakton
