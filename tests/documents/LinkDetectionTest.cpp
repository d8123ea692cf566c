/*
 * Pins down which addresses are recognised in text and how they end up on rich-text runs.
 * Table-driven cases pass plain strings to FindLinks and compare the targets in order, so a missed
 * match fails as much as a surplus one. NormalizeLink is tested on whole addresses, and
 * DetectLinks on paragraphs it changes in place, where the complete run list is compared
 * afterwards.
 */
#include "documents/LinkDetection.h"

#include <gtest/gtest.h>

#include "RichTextTestSupport.h"

namespace pakton {
namespace {

struct TFindCase {
  const char* Name;
  std::string Text;
  std::vector<std::string> Targets;
};

class FindLinksCase : public testing::TestWithParam<TFindCase> {};

TEST_P(FindLinksCase, FindsTheAddresses) {
  std::vector<std::string> targets;
  for (const TLinkMatch& match : FindLinks(GetParam().Text)) targets.push_back(match.Target);
  EXPECT_EQ(targets, GetParam().Targets);
}

// Punctuation after an address is left out, yet a closing parenthesis stays if it matches one
// inside: of "A_(B))" the first is kept and the second dropped.
INSTANTIATE_TEST_SUITE_P(
    Addresses, FindLinksCase,
    testing::Values(
        TFindCase{"Http", "siehe http://x.de.", {"http://x.de"}},
        TFindCase{"Https", "https://a.example/p?q=1#f, ok", {"https://a.example/p?q=1#f"}},
        TFindCase{"Ftp", "ftp://files.example.org/a.zip", {"ftp://files.example.org/a.zip"}},
        TFindCase{"Mailto", "Post an mailto:anna@example.com!", {"mailto:anna@example.com"}},
        TFindCase{"Www", "(www.example.com)", {"http://www.example.com"}},
        TFindCase{"UpperCase", "HTTPS://EXAMPLE.COM", {"HTTPS://EXAMPLE.COM"}},
        TFindCase{"BalancedParentheses", "https://de.wikipedia.org/wiki/A_(B))",
                  {"https://de.wikipedia.org/wiki/A_(B)"}},
        TFindCase{"TypographicQuotes", "„https://a.de“", {"https://a.de"}},
        TFindCase{"NonAscii", "http://münchen.de/ä x", {"http://münchen.de/ä"}},
        TFindCase{"Several", "www.a.de und http://b.de", {"http://www.a.de", "http://b.de"}},
        TFindCase{"NotAtWordStart", "xhttp://a.de anna@www.de", {}},
        TFindCase{"PrefixOnly", "www. http:// mailto:", {}},
        TFindCase{"OtherSchemes", "file:///etc/passwd javascript:x", {}}),
    [](const auto& testCase) { return std::string(testCase.param.Name); });

TEST(LinkDetection, NormalizeLinkAllowsOnlyWebAndMail) {
  EXPECT_EQ(NormalizeLink(" www.x.de "), "http://www.x.de");
  EXPECT_EQ(NormalizeLink("https://x.de"), "https://x.de");
  EXPECT_EQ(NormalizeLink("MAILTO:a@b.de"), "MAILTO:a@b.de");
  // Surrounding spaces are trimmed in the first check, but a trailing newline or an inner space
  // makes the whole address invalid.
  for (const char* address : {"file:///etc/passwd", "javascript:alert(1)", "http://a b",
                              "-http://x.de", "http://x.de\n", "", "www."}) {
    EXPECT_EQ(NormalizeLink(address), std::nullopt) << address;
  }
}

TEST(LinkDetection, DetectLinksSplitsRunsAndKeepsExistingLinks) {
  const TCharFormat bold{.Bold = true};
  TRichText text;
  TRichParagraph& paragraph = text.Paragraphs.emplace_back();
  // The format change cuts the address in two. Both pieces must get the full target while
  // remaining separate runs, because their formats differ.
  paragraph.Append("Mehr unter www.exam", {});
  paragraph.Append("ple.com und", bold);
  // This text looks like an address itself, but a run that already has a link keeps its target.
  paragraph.Append(" www.old.de", {}, "https://kept.example/");
  paragraph.Append(" mailto:a@b.de", {});
  DetectLinks(text);
  const TCharFormat plain;
  const auto run = [](const char* part, const TCharFormat& format, const char* link) {
    return TRichRun{part, format, link};
  };
  std::vector<TRichRun> expected;
  expected.push_back(run("Mehr unter ", plain, ""));
  expected.push_back(run("www.exam", plain, "http://www.example.com"));
  expected.push_back(run("ple.com", bold, "http://www.example.com"));
  expected.push_back(run(" und", bold, ""));
  expected.push_back(run(" www.old.de", plain, "https://kept.example/"));
  expected.push_back(run(" ", plain, ""));
  expected.push_back(run("mailto:a@b.de", plain, "mailto:a@b.de"));
  EXPECT_EQ(paragraph.Runs, expected);
}

// An address typed right after a link to the same target, in the same format, becomes part
// of that link: the text must read the same after writing, where the two cannot be told apart.
TEST(LinkDetection, FoundAddressJoinsAnAdjacentLinkToTheSameTarget) {
  const TCharFormat underlined{.Underline = true};
  TRichText text;
  TRichParagraph& paragraph = text.Paragraphs.emplace_back();
  paragraph.Append(".", underlined, "https://www.example.com/a");
  paragraph.Append("https://www.example.com/a", underlined);
  DetectLinks(text);
  EXPECT_EQ(paragraph.Runs, (std::vector<TRichRun>{
                                {".https://www.example.com/a", underlined, "https://www.example.com/a"}}));
}

}  // namespace
}  // namespace pakton
