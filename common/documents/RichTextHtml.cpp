#include "documents/RichTextHtml.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "documents/LinkDetection.h"

namespace pakton {

namespace {

// The help view knows three faces by name and shows every other name in Courier, so each
// family is sent as the generic face that looks most like it.
std::string_view GenericFace(const std::string& family) {
  std::string name;
  std::transform(family.begin(), family.end(), std::back_inserter(name),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  const auto contains = [&](std::string_view part) { return name.find(part) != std::string::npos; };
  static constexpr std::array<std::string_view, 8> kMonospace{
      "courier", "consolas", "mono", "lucida console", "fixed", "terminal", "typewriter", "code"};
  static constexpr std::array<std::string_view, 12> kSerif{
      "times", "roman", "georgia", "cambria", "garamond", "palatino", "book", "century",
      "constantia", "bodoni", "baskerville", "minion"};
  if (std::any_of(kMonospace.begin(), kMonospace.end(), contains)) return "courier";
  if (contains("sans")) return "helvetica";
  if (contains("serif") || std::any_of(kSerif.begin(), kSerif.end(), contains)) return "times";
  return "helvetica";
}

// The view scales its text size by 1.2 per step from size 3 and accepts fractional steps.
std::string FontSizeStep(int fontSize, int baseFontSize) {
  const double step = 3.0 + std::log(static_cast<double>(fontSize) / baseFontSize) / std::log(1.2);
  if (std::fabs(step - 3.0) < 0.005) return {};
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.2f", std::clamp(step, 0.0, 30.0));
  return buffer;
}

std::string HexColor(const TRichColor& color) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x", color.Red, color.Green, color.Blue);
  return buffer;
}

void AppendEscaped(std::string& out, std::string_view text) {
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c; break;
    }
  }
}

class THtmlWriter {
public:
  explicit THtmlWriter(int baseFontSize) : FBaseFontSize(std::max(baseFontSize, 1)) {}

  std::string Write(const TRichText& text) {
    const auto& paragraphs = text.Paragraphs;
    for (size_t i = 0; i < paragraphs.size(); ++i) {
      const TAlignment alignment = BlockAlignment(paragraphs[i]);
      const bool opens = i == 0 || BlockAlignment(paragraphs[i - 1]) != alignment;
      const bool closes = i + 1 == paragraphs.size() || BlockAlignment(paragraphs[i + 1]) != alignment;
      if (opens) FOut += alignment == TAlignment::taCenter  ? "<center>"
                         : alignment == TAlignment::taRight ? "<p align=\"right\">"
                                                            : "<p>";
      WriteParagraph(paragraphs[i]);
      FOut += closes ? (alignment == TAlignment::taCenter ? "</center>\n" : "</p>\n") : "<br>\n";
    }
    return std::move(FOut);
  }

private:
  // Justified text is shown left-aligned: the view cannot justify. It also misplaces the
  // last word of right-aligned lines in a font larger than its own, so such lines are
  // shown left-aligned too.
  TAlignment BlockAlignment(const TRichParagraph& paragraph) const {
    switch (paragraph.Format.Alignment) {
      case TAlignment::taCenter: return TAlignment::taCenter;
      case TAlignment::taRight: {
        const bool larger = std::any_of(paragraph.Runs.begin(), paragraph.Runs.end(),
                                        [&](const TRichRun& run) { return ShownSize(run.Format) > FBaseFontSize; });
        return larger ? TAlignment::taLeft : TAlignment::taRight;
      }
      default: return TAlignment::taLeft;
    }
  }

  // Sub- and superscripts are drawn smaller too, since the view does not raise them.
  static int ShownSize(const TCharFormat& format) {
    const int size = format.Position == TVerticalPosition::vpNormal ? format.FontSize
                                                                     : format.FontSize * 2 / 3;
    return std::max(size, 1);
  }

  void WriteParagraph(const TRichParagraph& paragraph) {
    FAfterBlank = true;
    if (paragraph.Format.Bullet) {
      FOut += "\xE2\x80\xA2";
      FOut += "&nbsp;";
    }
    for (const TRichRun& run : paragraph.Runs) WriteRun(run);
    // An empty line keeps its height only with something on it.
    if (paragraph.Runs.empty() && !paragraph.Format.Bullet) FOut += "&nbsp;";
  }

  // The link goes inside the font: a font tag would reset the link colour.
  void WriteRun(const TRichRun& run) {
    const TCharFormat& format = run.Format;
    const std::string font = FontAttributes(format);
    if (!font.empty()) FOut += "<font" + font + ">";
    const auto link = run.Link.empty() ? std::nullopt : NormalizeLink(run.Link);
    if (link) {
      FOut += "<a href=\"";
      AppendEscaped(FOut, *link);
      FOut += "\">";
    }
    if (format.Bold) FOut += "<b>";
    if (format.Italic) FOut += "<i>";
    if (format.Underline) FOut += "<u>";
    if (format.Position == TVerticalPosition::vpSubscript) FOut += "<sub>";
    if (format.Position == TVerticalPosition::vpSuperscript) FOut += "<sup>";
    WriteText(run.Text);
    if (format.Position == TVerticalPosition::vpSuperscript) FOut += "</sup>";
    if (format.Position == TVerticalPosition::vpSubscript) FOut += "</sub>";
    if (format.Underline) FOut += "</u>";
    if (format.Italic) FOut += "</i>";
    if (format.Bold) FOut += "</b>";
    if (link) FOut += "</a>";
    if (!font.empty()) FOut += "</font>";
  }

  std::string FontAttributes(const TCharFormat& format) const {
    std::string attributes;
    if (!format.FontFamily.empty()) {
      attributes += " face=\"" + std::string(GenericFace(format.FontFamily)) + "\"";
    }
    const std::string step = FontSizeStep(ShownSize(format), FBaseFontSize);
    if (!step.empty()) attributes += " size=\"" + step + "\"";
    if (format.TextColor) attributes += " color=\"" + HexColor(*format.TextColor) + "\"";
    return attributes;
  }

  // HTML folds blanks; runs of blanks, tabs and leading blanks are kept as &nbsp;.
  void WriteText(std::string_view text) {
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
      const char c = i < text.size() ? text[i] : '\0';
      if (i < text.size() && c != ' ' && c != '\t' && c != '\n') continue;
      AppendEscaped(FOut, text.substr(start, i - start));
      if (i > start) FAfterBlank = false;
      start = i + 1;
      if (c == ' ') {
        FOut += FAfterBlank ? "&nbsp;" : " ";
        FAfterBlank = true;
      } else if (c == '\t') {
        FOut += "&nbsp;&nbsp;&nbsp;&nbsp;";
        FAfterBlank = true;
      } else if (c == '\n') {
        FOut += "<br>";
        FAfterBlank = true;
      }
    }
  }

  int FBaseFontSize;
  std::string FOut;
  bool FAfterBlank = true;
};

}  // namespace

std::string RichTextToHtml(const TRichText& text, int baseFontSize) {
  return THtmlWriter(baseFontSize).Write(text);
}

}  // namespace pakton
