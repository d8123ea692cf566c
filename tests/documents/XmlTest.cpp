/*
 * Checks how the XML document class parses, searches, edits, decodes and writes. Dump turns a tree
 * into one line of text, so that a case can state its expected structure as a string, while Save
 * and Load pass bytes through a memory stream and Load can shrink the read buffer. Two tables
 * drive the parse and decoding cases; the remaining tests cover options, navigation, files, deep
 * or very long input and malformed markup. The encoding a document holds matters in many of them:
 * it governs decoding, the bytes written and, together with an option, the byte order mark.
 */
#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"
#include "documents/VMXMLSimple.h"
#include "platform/Stream.h"

namespace pakton {
namespace {

using enum TXmlNodeType;

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// A compact picture of a tree: E:name[attr,attr=value]"text"{children}; other node kinds by
// their letter. Test documents are small, so recursion is fine here.
std::string Dump(const TXmlNode& node) {
  // Indexed by the numeric value of TXmlNodeType, so the letters must stay in the enum's order and
  // a kind beyond these eight needs its own entry.
  static constexpr const char* kKinds[] = {"E", "T", "C", "P", "!", "D", "DT", "X"};
  std::string out = std::string(kKinds[static_cast<int>(node.NodeType())]) + ":" + node.Name();
  if (node.AttributeList().Count() > 0) {
    out += '[';
    for (size_t i = 0; i < node.AttributeList().Count(); ++i) {
      const TXmlAttribute& attribute = node.AttributeList()[i];
      if (i > 0) out += ',';
      out += attribute.Name();
      // A bare attribute shows without an equals sign, which tells it apart from one with an empty
      // value.
      if (attribute.AttributeType() == TXmlAttributeType::atValue) out += "=" + attribute.Value();
    }
    out += ']';
  }
  if (!node.Text().empty()) out += "\"" + node.Text() + "\"";
  if (node.HasChildNodes()) {
    out += '{';
    for (const TXmlNode* child : node.ChildNodes()) out += Dump(*child) + (child == node.LastChild() ? "" : " ");
    out += '}';
  }
  return out;
}

std::string Dump(TXmlVMSimple& document) {
  std::string out = "DE=";
  out += document.DocumentElement() ? document.DocumentElement()->Name() : "-";
  for (const TXmlNode* node : document.ChildNodes()) {
    out += ' ';
    out += Dump(*node);
  }
  return out;
}

std::string Save(TXmlVMSimple& document) {
  TMemoryStream stream;
  document.SaveToStream(stream);
  return stream.Data();
}

// A small bufferSize forces refills in the middle of names, markup and multi-byte characters. The
// document's settings are not touched here, because the encoding it holds beforehand decides the
// decoding.
void Load(TXmlVMSimple& document, std::string bytes, size_t bufferSize = kXmlDefaultBufferSize) {
  TMemoryStream stream(std::move(bytes));
  document.LoadFromStream(stream, bufferSize);
}

// Name becomes the test's suffix, for which GoogleTest accepts letters, digits and underscores and
// demands that it be unique; Tree is in the notation of Dump.
struct TParseCase {
  const char* Name;
  const char* Input;
  const char* Tree;
  const char* Written;  // Text after parsing; the key-table declaration makes it ANSI, no mark
};

class XmlParseTest : public testing::TestWithParam<TParseCase> {};

TEST_P(XmlParseTest, BuildsTreeAndWritesItBack) {
  const TParseCase& param = GetParam();
  TXmlVMSimple document;
  // SetText replaces what the new document held, its own declaration included, so a case without
  // one has no X node in its tree.
  document.SetText(param.Input);
  EXPECT_EQ(Dump(document), param.Tree);
  std::string written = document.Text();
  if (written.starts_with(kUtf8Mark)) written.erase(0, kUtf8Mark.size());
  EXPECT_EQ(written, param.Written);
}

// End tags close the innermost open element whatever their name, so in
// WrongEndTagNameClosesInnermost the end tag x closes b. In these cases the document element is
// set once a top-level element closes, hence DE=- where the input ends inside a. After an equals
// sign the parser goes on to the next quoted string, so x=1 y='2' yields x with the value 2.
// Numeric references are not decoded: the ampersand of &#65; is escaped when element text or an
// attribute is written, whereas a separate text node goes out unescaped and keeps &#66; as it was.
INSTANTIATE_TEST_SUITE_P(
    Cases, XmlParseTest,
    testing::Values(
        TParseCase{"KeyTableSkeleton",
                   "<?xml version='1.0' encoding='ISO-8859-1'?><Root></Root>",
                   "DE=Root X:xml[version=1.0,encoding=ISO-8859-1] E:Root",
                   "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<Root/>"},
        TParseCase{"EscapedAmpersandBeforeEntityLetters", "<a>&amp;lt;</a>", "DE=a E:a\"&lt;\"",
                   "<a>&amp;lt;</a>"},
        TParseCase{"ApostropheEscapedInTextOnly", "<a v=\"it's\">it's &lt;&gt;&quot;&apos;</a>",
                   "DE=a E:a[v=it's]\"it's <>\"'\"",
                   "<a v=\"it's\">it&apos;s &lt;&gt;&quot;&apos;</a>"},
        TParseCase{"BareDoubleAndSingleQuotedAttributes", "<a b c=\"1\" d='2 &amp; 3' />",
                   "DE=a E:a[b,c=1,d=2 & 3]", "<a b c=\"1\" d=\"2 &amp; 3\"/>"},
        TParseCase{"SpacesAroundEquals", "<a  x = \"1\"   y/>", "DE=a E:a[x=1,y]",
                   "<a x=\"1\" y/>"},
        TParseCase{"UnquotedValueTakesTheNextQuotedOne", "<a x=1 y='2'/>", "DE=a E:a[x=2]",
                   "<a x=\"2\"/>"},
        TParseCase{"BlankElementTextDropped", "<a> \r\n\t </a>", "DE=a E:a", "<a/>"},
        TParseCase{"TextAfterChildEndTag", "<a><b>x</b>tail</a>",
                   "DE=a E:a{E:b\"x\" T:\"tail\"}", "<a>\r\n  <b>x</b>tail</a>"},
        TParseCase{"TextBeforeAndBetweenChildren", "<a>x&gt;y<b/><c/></a>",
                   "DE=a E:a\"x>y\"{E:b E:c}", "<a>x&gt;y<b/>\r\n  <c/>\r\n</a>"},
        TParseCase{"WrongEndTagNameClosesInnermost", "<a><b></x><c/></y>",
                   "DE=a E:a{E:b E:c}", "<a>\r\n  <b/>\r\n  <c/>\r\n</a>"},
        TParseCase{"SurplusTopLevelEndTag", "</x></y><a/>", "DE=a E:a", "<a/>"},
        TParseCase{"InputEndsInsideElement", "<a><b>text", "DE=- E:a{E:b\"text\"}",
                   "<a>\r\n  <b>text</b>\r\n</a>"},
        TParseCase{"LowerCaseDoctypeIsAnElement", "<!doctype html><a/>",
                   "DE=- E:!doctype[html]{E:a}", "<!doctype html>\r\n  <a/>\r\n</!doctype>"},
        TParseCase{"DoctypeWithInternalSubset", "<!DOCTYPE r [<!ENTITY e 'v'>]><r/>",
                   "DE=r DT:\" r [<!ENTITY e 'v'>]\" E:r",
                   "<!DOCTYPE  r [<!ENTITY e 'v'>]>\r\n<r/>"},
        TParseCase{"CommentAndCData", "<a><!-- c -- d --><![CDATA[<x>&amp;]]></a>",
                   "DE=a E:a{!:\" c -- d \" C:\"<x>&amp;\"}",
                   "<a>\r\n  <!-- c -- d --><![CDATA[<x>&amp;]]>\r\n</a>"},
        TParseCase{"ProcessingInstructionKeepsItsText", "<?pi a='1'?><r/>",
                   "DE=r P:pi\"pi a='1'\" E:r", "<?pi a='1'?>\r\n<r/>"},
        TParseCase{"CharacterReferencesStayAsRead", "<a v='&#65;'>&#65;</a>&#66;<b/>",
                   "DE=a E:a[v=&#65;]\"&#65;\" T:\"&#66;\" E:b",
                   "<a v=\"&amp;#65;\">&amp;#65;</a>&#66;<b/>"},
        TParseCase{"UnknownBangConstructIsATag", "<!foo bar><a/>", "DE=- E:!foo[bar]{E:a}",
                   "<!foo bar>\r\n  <a/>\r\n</!foo>"},
        TParseCase{"TruncatedEverything", "<a b='x", "DE=- E:a[b=x]", "<a b=\"x\"/>"}),
    [](const testing::TestParamInfo<TParseCase>& caseInfo) { return caseInfo.param.Name; });

TEST(XmlDocumentTest, KeyTableIsWrittenAsPureAsciiWithFixedLayout) {
  TXmlVMSimple table;
  table.SetText("<?xml version='1.0' encoding='ISO-8859-1'?><Root></Root>");
  ASSERT_NE(table.DocumentElement(), nullptr);
  TXmlNode* entry = table.DocumentElement()->AddChild("TABLE")->AddChild("ENTRY");
  entry->AddChild("SALT")->SetText("c2FsdA==");
  entry->AddChild("EM")->SetText("ZW0+/w==");
  entry->AddChild("CHECK")->SetText("Y2hlY2s=");

  const std::string bytes = Save(table);
  EXPECT_EQ(bytes,
            "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n"
            "<Root>\r\n"
            "  <TABLE>\r\n"
            "    <ENTRY>\r\n"
            "      <SALT>c2FsdA==</SALT>\r\n"
            "      <EM>ZW0+/w==</EM>\r\n"
            "      <CHECK>Y2hlY2s=</CHECK>\r\n"
            "    </ENTRY>\r\n"
            "  </TABLE>\r\n"
            "</Root>");
  // Without the cast, a signed char above 0x7F would be negative and pass.
  for (const char c : bytes) EXPECT_LT(static_cast<unsigned char>(c), 0x80);
  EXPECT_EQ(table.Text(), bytes) << "the text the writer stores is these bytes";

  // The stub reads it back with a fresh document.
  TXmlVMSimple reader;
  Load(reader, bytes);
  const TXmlNode* read = reader.DocumentElement()->Find("TABLE")->Find("ENTRY");
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->Find("EM")->Text(), "ZW0+/w==");
  EXPECT_EQ(reader.Encoding(), "ISO-8859-1");
  EXPECT_EQ(Save(reader), bytes);
}

TEST(XmlDocumentTest, NewDocumentHoldsOnlyItsDeclaration) {
  TXmlVMSimple document;
  const std::string declaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";
  EXPECT_EQ(Save(document), std::string(kUtf8Mark) + declaration);
  EXPECT_EQ(document.Text(), "\uFEFF" + declaration);
  EXPECT_EQ(document.Version(), "1.0");
  EXPECT_EQ(document.DocumentElement(), nullptr);

  // This stream already holds a byte: saving at position 1 leaves the mark out, as it would land
  // in the middle of the data.
  TMemoryStream stream(std::string("x"));
  stream.SetPosition(1);
  document.SaveToStream(stream);
  EXPECT_EQ(stream.Data(), "x" + declaration) << "the mark belongs at the start only";

  // Writing the mark is itself an option of a new document; the empty set turns it off.
  document.SetOptions({});
  EXPECT_EQ(Save(document), declaration);
}

TEST(XmlDocumentTest, TextReadAndWriteRoundTrip) {
  TXmlVMSimple document;
  document.AddChild("r")->SetAttribute("a", "ä").SetText("ö & ü");
  // The text begins with the mark, which reading must swallow: as the dump shows, it becomes no
  // text node in front of the declaration.
  const std::string text = document.Text();
  TXmlVMSimple copy;
  copy.SetXml(text);
  EXPECT_EQ(copy.Xml(), text);
  EXPECT_EQ(Dump(copy), "DE=r X:xml[version=1.0,encoding=utf-8] E:r[a=ä]\"ö & ü\"");
}

TEST(XmlDocumentTest, DocumentWithoutDeclarationUsesAnsiUntilAHeaderIsSet) {
  TXmlVMSimple document;
  document.SetText("<r>\u00e4\u20ac\u4e2d</r>");
  EXPECT_EQ(document.Header(), nullptr);
  EXPECT_EQ(document.Encoding(), "");
  EXPECT_EQ(Save(document), "<r>\xE4\x80?</r>") << "ANSI, no mark, '?' where 1252 has no byte";

  // Setting one declaration value creates the whole header with version 1.0 and utf-8. The Chinese
  // character comes back in full, since the earlier save put its question mark in the output and
  // not in the node.
  document.SetStandAlone("yes");
  EXPECT_EQ(Save(document),
            std::string(kUtf8Mark) +
                "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>\r\n<r>\u00e4\u20ac\u4e2d</r>");
}

struct TDecodeCase {
  const char* Name;
  const char* Encoding;  // nullptr: a document without declaration
  std::string Bytes;
  std::string Text;
};

class XmlDecodeTest : public testing::TestWithParam<TDecodeCase> {};

// The declaration held before loading decides the decoding, never the one inside the bytes.
TEST_P(XmlDecodeTest, DecodesByTheEncodingHeldBeforeLoading) {
  const TDecodeCase& param = GetParam();
  // Size 1 splits each multi-byte character and UTF-16 unit; 65 puts a block border inside the
  // euro sign of the padded case, whose three bytes lie at offsets 63 to 65.
  for (const size_t bufferSize : {size_t{1}, size_t{65}, kXmlDefaultBufferSize}) {
    TXmlVMSimple document;
    // A new document already declares utf-8, so the case without a declaration has to replace it
    // with text that has none.
    if (param.Encoding)
      document.SetEncoding(param.Encoding);
    else
      document.SetText("<none/>");
    Load(document, param.Bytes, bufferSize);
    ASSERT_NE(document.DocumentElement(), nullptr);
    EXPECT_EQ(document.DocumentElement()->Text(), param.Text) << "buffer " << bufferSize;
  }
}

// Puts the euro sign of "<r>" + padding across the border of the 64- and 65-byte blocks.
const std::string kPadding(60, 'x');

// The held encoding wins: under utf-8, C3 A4 is read as ä although the input declares ISO-8859-1.
// Under an ANSI name the three mark bytes are ordinary characters in front of r, whose own text is
// still x. With no declaration a mark picks the decoding, and without one UTF-8 is used, although
// saving such a document writes ANSI. The UTF-16 inputs give their lengths, 22 and 20, as their
// zero bytes would end a C string; in the second, D83D lacks its partner and becomes U+FFFD.
INSTANTIATE_TEST_SUITE_P(
    Cases, XmlDecodeTest,
    testing::Values(
        TDecodeCase{"Utf8", "utf-8", "<?xml encoding='ISO-8859-1'?><r>\xC3\xA4</r>", "\u00e4"},
        TDecodeCase{"Utf8AnyCaseSkipsMark", "UTF-8", "\xEF\xBB\xBF<r>\xE2\x82\xAC</r>", "\u20ac"},
        TDecodeCase{"Utf8SplitAcrossBlocks", "utf-8", "<r>" + kPadding + "\xE2\x82\xAC</r>",
                    kPadding + "\u20ac"},
        TDecodeCase{"MalformedUtf8Replaced", "utf-8", "<r>\xFF\xC3</r>", "\uFFFD\uFFFD"},
        TDecodeCase{"AnsiNamed", "ISO-8859-1", "<r>\xE4\x80\x81</r>", "\u00e4\u20ac\u0081"},
        TDecodeCase{"AnsiDoesNotSkipUtf8Mark", "windows-1252", "\xEF\xBB\xBF<r>x</r>", "x"},
        TDecodeCase{"NoDeclarationNoMark", nullptr, "<r>\xC3\xA4</r>", "\u00e4"},
        TDecodeCase{"NoDeclarationUtf8Mark", nullptr, "\xEF\xBB\xBF<r>\xC3\xA4</r>", "\u00e4"},
        TDecodeCase{"NoDeclarationUtf16LE", nullptr,
                    std::string("\xFF\xFE<\0r\0>\0\xE4\0\x3D\xD8\x00\xDE<\0/\0r\0>\0", 22),
                    "\u00e4\U0001F600"},
        TDecodeCase{"NoDeclarationUtf16BE", nullptr,
                    std::string("\xFE\xFF\0<\0r\0>\0\xE4\xD8\x3D\0<\0/\0r\0>", 20),
                    "\u00e4\uFFFD"}),
    [](const testing::TestParamInfo<TDecodeCase>& caseInfo) { return caseInfo.param.Name; });

TEST(XmlDocumentTest, AnsiWritesUndefinedBytesBackAndReplacesTheUnwritable) {
  TXmlVMSimple document;
  document.SetText("<?xml version='1.0' encoding='ISO-8859-1'?><r/>");
  document.DocumentElement()->SetText("\u00e4\u20ac\u0081\u4e2d");
  EXPECT_EQ(Save(document),
            "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<r>\xE4\x80\x81?</r>");
  // Saving leaves the node's Chinese character in place, whereas Text returns what the encoding
  // could hold, question mark included.
  EXPECT_EQ(document.DocumentElement()->Text(), "\u00e4\u20ac\u0081\u4e2d");
  EXPECT_EQ(document.Text(),
            "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<r>\u00e4\u20ac\u0081?</r>");
}

// Every parse decision that spans a refill must come out as with one big buffer.
TEST(XmlDocumentTest, SmallBuffersParseLikeLargeOnes) {
  std::string input = "\xEF\xBB\xBF<?xml version='1.0'?>";
  // The elements are not closed, so they nest 30 deep. Their parts grow at different rates, up to
  // 203 characters for the attribute, so that closing marks meet buffer borders at many offsets;
  // the runs of dashes, brackets and question marks in front of them look like the beginning of
  // those marks.
  for (int i = 0; i < 30; ++i) {
    input += "<e" + std::to_string(i) + " a='" + std::string(static_cast<size_t>(i * 7), 'v') +
             "'>t\xC3\xA4xt" + std::string(static_cast<size_t>(i), '.') + "<!--" +
             std::string(static_cast<size_t>(i * 3), '-') + "--><![CDATA[" +
             std::string(static_cast<size_t>(i * 5), ']') + "]]><!DOCTYPE x [" +
             std::string(static_cast<size_t>(i), 'd') + "]><?p " + std::string(static_cast<size_t>(i), '?') +
             "?>";
  }
  TXmlVMSimple reference;
  Load(reference, input, 1 << 20);
  const std::string expected = Dump(reference);
  for (size_t bufferSize = 1; bufferSize < 200; bufferSize += 13) {
    TXmlVMSimple document;
    Load(document, input, bufferSize);
    EXPECT_EQ(Dump(document), expected) << "buffer " << bufferSize;
  }
}

TEST(XmlDocumentTest, OptionsChangeParsingAndWriting) {
  TXmlVMSimple document;
  document.SetOptions({TXmlOption::doPreserveWhiteSpace, TXmlOption::doParseProcessingInstr});
  EXPECT_TRUE(document.PreserveWhitespace());
  document.SetText("<?pi a='1'?><a> <b/>\n</a>");
  // With its option on, the processing instruction is split into name and attributes; under the
  // default it stays one text. The blank before b becomes text of a, the line feed after b a text
  // node.
  EXPECT_EQ(Dump(document), "DE=a P:pi[a=1] E:a\" \"{E:b T:\"\n\"}");

  // Whitespace is dropped while parsing, not while writing, so switching the option off now leaves
  // the nodes already built intact.
  document.SetPreserveWhitespace(false);
  document.SetOptions(TXmlOptions(document.Options()).Include(TXmlOption::doCompact));
  EXPECT_EQ(document.Text(), "<?pi a=\"1\"?><a> <b/>\n</a>");
  EXPECT_EQ(document.LineBreak(), "") << "compact output empties the line break for good";

  TXmlVMSimple indented;
  indented.SetOptions({});
  indented.SetNodeIndentStr("\t");
  indented.SetLineBreak("\n");
  indented.AddChild("a")->AddChild("b")->AddChild("c");
  EXPECT_EQ(indented.Text(), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<a>\n\t<b>\n\t\t<c/>\n\t</b>\n</a>");
}

// The skip-indent flag: after text the next tag follows directly, also an end tag further up.
TEST(XmlDocumentTest, TextNodeSuppressesTheNextLineBreak) {
  TXmlVMSimple document;
  document.SetOptions({});
  document.SetText("<a><b>x<c/>y</b><d/></a>");
  EXPECT_EQ(Dump(document), "DE=a E:a{E:b\"x\"{E:c T:\"y\"} E:d}");
  // The y holds both the end tag of b and the following d on its line; a line break returns before
  // the end tag of a.
  EXPECT_EQ(document.Text(), "<a>\r\n  <b>x<c/>y</b><d/>\r\n</a>");
}

TEST(XmlDocumentTest, CaseInsensitiveSearchFollowsTheOption) {
  TXmlVMSimple document;
  document.SetText("<Root><Ärger Key='Wert'/><item/><ITEM/></Root>");
  TXmlNode* root = document.DocumentElement();
  EXPECT_EQ(document.ChildNodes().Find("root"), nullptr);
  EXPECT_EQ(root->Find("ärger"), nullptr);
  EXPECT_EQ(root->FindNodes("item")->Count(), 1u);

  // The option acts on lookups at once, without parsing again, and covers element names, attribute
  // names and attribute values.
  document.SetOptions({TXmlOption::doCaseInsensitive});
  EXPECT_EQ(document.ChildNodes().Find("root"), root);
  EXPECT_EQ(root->Find("ärger", "key", "WERT"), root->FirstChild());
  EXPECT_EQ(root->Find("ärger", "key", "other"), nullptr);
  EXPECT_EQ(root->FirstChild()->GetAttr("KEY"), "Wert");
  EXPECT_EQ(root->FindNodes("item")->Count(), 2u);
  EXPECT_EQ(root->Find("item", TXmlNodeTypes{ntText}), nullptr);
  EXPECT_NE(root->Find("item", TXmlNodeTypes{}), nullptr) << "the empty filter admits every type";
}

TEST(XmlDocumentTest, NodeNavigationAndEditing) {
  TXmlVMSimple document;
  TXmlNode* root = document.AddChild("r");
  EXPECT_EQ(document.DocumentElement(), root);
  EXPECT_EQ(root->FirstChild(), nullptr);
  EXPECT_EQ(root->LastChild(), nullptr);
  EXPECT_FALSE(root->HasChildNodes());

  TXmlNode* b = root->AddChild("b");
  TXmlNode* a = root->InsertChild("a", 0);
  TXmlNode* c = root->ChildNodes().Add("c", ntElement);
  EXPECT_EQ(a->Parent(), root);
  EXPECT_EQ(a->Document(), &document);
  EXPECT_EQ(root->FirstChild(), a);
  EXPECT_EQ(root->LastChild(), c);
  EXPECT_EQ(a->NextSibling(), b);
  EXPECT_EQ(c->NextSibling(), nullptr);
  EXPECT_EQ(a->PreviousSibling(), nullptr);
  EXPECT_EQ(c->PreviousSibling(), b);
  EXPECT_EQ(root->ChildNodes().NextSibling(nullptr), a);
  // With three children, index 3 is one past the last for Get, and 4 lies beyond the end for
  // inserting.
  EXPECT_THROW(root->ChildNodes().Get(3), EXmlError);
  EXPECT_THROW(root->InsertChild("x", 4), EXmlError);

  document.SetOptions({TXmlOption::doCaseInsensitive});
  b->SetAttr("KEY", "1");
  // Under the case-insensitive option key meets the existing KEY: the value is replaced and the
  // new spelling taken over, with no second attribute.
  b->SetAttribute("key", "2").SetAttribute("other", "3");
  EXPECT_EQ(b->AttributeList().AsString(), " key=\"2\" other=\"3\"");
  b->AttributeList().Delete("key");
  b->AttributeList().Delete("missing");
  EXPECT_FALSE(b->HasAttribute("key"));
  EXPECT_TRUE(b->SetText("t").IsTextElement());

  {
    // A result list refers to nodes it does not own: they keep their parent, and creating a node
    // in the list is refused.
    const auto found = root->FindNodes("b");
    ASSERT_EQ(found->Count(), 1u);
    EXPECT_EQ(found->Get(0), b);
    EXPECT_EQ(found->Get(0)->Parent(), root);
    EXPECT_THROW(found->Add(ntElement), EXmlError);
  }  // freeing the found list leaves the nodes alone
  EXPECT_EQ(root->ChildNodes().Remove(b), 1);
  EXPECT_EQ(root->ChildNodes().IndexOf(b), -1);
  EXPECT_EQ(a->NextSibling(), c);
  EXPECT_THROW(root->ChildNodes().Add(*a), EXmlError) << "a child list owns what it holds";

  // The new element joins the children without pushing out r, which makes three with the
  // declaration. Clear then removes the declaration too, so a cleared document differs from a new
  // one.
  document.SetDocumentElement(document.CreateNode("other"));
  EXPECT_EQ(document.DocumentElement()->Name(), "other");
  EXPECT_EQ(document.ChildNodes().Count(), 3u);
  document.Clear();
  EXPECT_EQ(document.ChildNodes().Count(), 0u);
  EXPECT_EQ(document.Header(), nullptr);
  EXPECT_EQ(document.DocumentElement(), nullptr);
}

TEST(XmlDocumentTest, FilesRoundTripAndMissingFilesRaise) {
  test::TTempDir dir;
  TXmlVMSimple document;
  document.AddChild("r")->SetAttribute("a", "\u00e4");
  document.SaveToFile(dir / "t.xml");
  TXmlVMSimple read;
  read.LoadFromFile(dir / "t.xml");
  EXPECT_EQ(read.Text(), document.Text());
  EXPECT_THROW(read.LoadFromFile(dir / "missing.xml"), EPaktonError);
  EXPECT_THROW(read.SaveToFile(dir / "no" / "folder.xml"), EPaktonError);
}

// Depth costs heap, never stack: parsing, writing and freeing stay iterative.
TEST(XmlRobustnessTest, HundredThousandLevelsDeep) {
  constexpr size_t kDepth = 100'000;
  std::string input;
  // Without end tags, the parser has to cope with 100,000 elements still open when the input ends.
  for (size_t i = 0; i < kDepth; ++i) input += "<a>";
  auto document = std::make_unique<TXmlVMSimple>();
  document->SetText(input);
  size_t depth = 0;
  for (const TXmlNode* node = document->ChildNodes().FirstChild(); node; node = node->FirstChild())
    ++depth;
  EXPECT_EQ(depth, kDepth);

  // Indentation must be off here: two spaces per level would add up to about ten billion for the
  // start tags alone.
  document->SetLineBreak("\n");
  document->SetNodeIndentStr("");
  std::string expected;
  for (size_t i = 1; i < kDepth; ++i) expected += (i == 1 ? "<a>" : "\n<a>");
  expected += "\n<a/>";
  for (size_t i = 1; i < kDepth; ++i) expected += "\n</a>";
  EXPECT_EQ(document->Text(), expected);

  document->SetOptions({TXmlOption::doCompact});
  const std::string compact = document->Text();
  // Start tags of 3 characters, one empty tag of 4 and end tags of 4: 299,997 + 4 + 399,996 =
  // 699,997, which also shows that no mark or line break was written.
  EXPECT_EQ(compact.size(), 3 * (kDepth - 1) + 4 + 4 * (kDepth - 1));
  document.reset();

  TXmlVMSimple closing;
  std::string closed = input + "x";
  // One end tag more than there are start tags; the surplus one is ignored.
  for (size_t i = 0; i <= kDepth; ++i) closed += "</a>";
  closing.SetText(closed);
  EXPECT_EQ(closing.ChildNodes().Count(), 1u);
  EXPECT_EQ(closing.DocumentElement(), closing.ChildNodes().FirstChild());
  closing.ChildNodes().Delete(0);
}

// Looking up each new name among those already read would take about 20 billion comparisons here,
// so a very slow run points to such a search. The last attribute is bare and brings the count to
// 200,001.
TEST(XmlRobustnessTest, HugeAttributeListsParseInOnePass) {
  std::string input = "<a";
  for (int i = 0; i < 200'000; ++i) input += " n" + std::to_string(i) + "='v'";
  input += " last/>";
  TXmlVMSimple document;
  document.SetText(input);
  ASSERT_NE(document.DocumentElement(), nullptr);
  EXPECT_EQ(document.DocumentElement()->AttributeList().Count(), 200'001u);
  EXPECT_EQ(document.DocumentElement()->GetAttr("n199999"), "v");
}

TEST(XmlRobustnessTest, MalformedInputNeverFails) {
  const char* const inputs[] = {
      "", "<", "<<<<", ">", "<a", "<a b='", "<a b=\"x", "<a b=", "<a =", "<a = = ='", "<!--",
      "<!-- x -", "<![CDATA[", "<![CDATA[x]]", "<!DOCTYPE", "<!DOCTYPE [", "<!DOCTYPE [x]",
      "<?", "<?xml", "<?xml?", "<?/?>", "<a><?/?><b/>", "</>", "<//>", "<>", "</", "&", "<a>&amp",
      "<a/></a></b><c>", "\xFF\xFE<", "\xEF\xBB", "<?xml encoding='utf-8'?><\xC3",
  };
  for (const char* input : inputs) {
    // Each input is parsed, what was written from it is parsed again, and then the raw bytes are
    // loaded one at a time under the encoding held by then. An exception in any of these steps
    // fails the test; the check on Save adds the input to its message.
    TXmlVMSimple document;
    document.SetText(input);
    const std::string written = document.Text();
    TXmlVMSimple again;
    again.SetText(written);
    Load(again, input, 1);
    EXPECT_NO_THROW(Save(again)) << input;
  }
}

}  // namespace
}  // namespace pakton
