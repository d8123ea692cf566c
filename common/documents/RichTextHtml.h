#pragma once
// The styled-text model as the small HTML subset that FLTK's help view shows: <p>, <br>,
// <b>, <i>, <u>, <font face size color>, <a href>, <center>, <sub> and <sup>.

#include <string>

#include "documents/RichText.h"

namespace pakton {

// baseFontSize: the run size (half-points) that the view shows at its own text size.
std::string RichTextToHtml(const TRichText& text, int baseFontSize = kDefaultFontSize);

}  // namespace pakton
