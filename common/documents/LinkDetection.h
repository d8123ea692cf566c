#pragma once
// Web and mail addresses in rich text: which targets a viewer may open, and the automatic
// detection that turns addresses typed as plain text into links.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "documents/RichText.h"

namespace pakton {

// The address a click may hand to the desktop's opener: http, https, ftp and mailto only
// (other schemes can start programs or open local files), "www." gaining "http://", no
// blanks or control characters. nullopt for anything else.
std::optional<std::string> NormalizeLink(std::string_view address);

struct TLinkMatch {
  size_t Start = 0;   // byte offset into the searched UTF-8 text
  size_t Length = 0;  // bytes
  std::string Target;
  bool operator==(const TLinkMatch&) const = default;
};

// Addresses starting with "http://", "https://", "ftp://", "mailto:" or "www." at a word
// start, without closing punctuation that belongs to the sentence.
std::vector<TLinkMatch> FindLinks(std::string_view utf8);

// Marks every address found in text that is not yet a link, splitting runs where needed.
void DetectLinks(TRichText& text);

}  // namespace pakton
