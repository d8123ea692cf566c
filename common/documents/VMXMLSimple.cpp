/*
 * Turns XML markup into a tree of nodes and writes the tree back as text. On loading, the reader
 * decodes a stream block by block into a UTF-8 buffer, and Parse cuts it at each '<' and hands a
 * parent reference to the read steps, which moves down at a start tag and up at an end tag. Child
 * lists own their nodes through raw pointers, while search results merely point at them. Names
 * compare by the options of the linked document. On saving, the tree is walked with an explicit
 * stack, and FSkipIndent carries over from one written node to the next.
 */
#include "documents/VMXMLSimple.h"

#include <algorithm>

#include "platform/Text.h"
#include "platform/Unicode.h"

namespace pakton {

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
// A refill must always bring at least the longest keyword ("![CDATA[").
constexpr size_t kMinimumBlockSize = 64;

bool IsXmlBlank(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

bool HasNonBlank(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return !IsXmlBlank(c); });
}

// Simple case folding for the Latin, Greek and Cyrillic letters a German or European user
// puts into names; other scripts compare exactly.
char32_t FoldCase(char32_t c) {
  if (c < 0x80) return static_cast<char32_t>(AsciiLower(static_cast<char>(c)));
  // 0xD7 is the multiplication sign and 0x3A2 is unassigned, so both are left out of the ranges
  // whose small letters lie 0x20 higher. U+00C4, for example, becomes U+00E4.
  if ((c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x391 && c <= 0x3AB && c != 0x3A2) ||
      (c >= 0x410 && c <= 0x42F))
    return c + 0x20;
  // These Cyrillic capitals have their small letters 0x50 higher, not 0x20: U+0401 becomes U+0451.
  if (c >= 0x400 && c <= 0x40F) return c + 0x50;
  // The small form of this letter lies back in the Latin-1 range instead of next to the capital.
  if (c == 0x178) return 0xFF;
  // Capital and small letter are neighbours here, but which of the two is even differs by range:
  // U+0160 (even) folds to U+0161, U+017D (odd) to U+017E. A small letter has the other parity and
  // passes through unchanged.
  const bool evenUpper = (c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177);
  const bool oddUpper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
  if ((evenUpper && c % 2 == 0) || (oddUpper && c % 2 == 1)) return c + 1;
  return c;
}

bool SameTextFolded(std::string_view a, std::string_view b) {
  // Testing a alone is enough: FoldCase maps nothing from 0x80 upwards to an ASCII character, so a
  // b with such characters could not match an ASCII a by folding either.
  if (std::all_of(a.begin(), a.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
    return SameTextAscii(a, b);
  size_t posA = 0, posB = 0;
  char32_t ca, cb;
  for (;;) {
    const bool moreA = NextCodePoint(a, posA, ca, TInvalidText::itReplace);
    const bool moreB = NextCodePoint(b, posB, cb, TInvalidText::itReplace);
    // Both texts must end in the same round. For "ab" against "abc" the third round has moreA
    // false and moreB true, which gives false.
    if (!moreA || !moreB) return moreA == moreB;
    if (FoldCase(ca) != FoldCase(cb)) return false;
  }
}

// Names and attribute values compare as the document's options say; without a document, exactly.
bool SameName(const TXmlVMSimple* document, std::string_view a, std::string_view b) {
  // Identical bytes match under either option, so the folding below runs just for names that
  // differ.
  if (a == b) return true;
  return document && document->Options().Contains(TXmlOption::doCaseInsensitive) &&
         SameTextFolded(a, b);
}

bool Passes(const TXmlNode& node, TXmlNodeTypes nodeTypes) {
  return nodeTypes.Empty() || nodeTypes.Contains(node.NodeType());
}

// Being noreturn, it can serve as a bare guard: the callers index their vector right after it
// without a branch of their own.
[[noreturn]] void ThrowIndexError(size_t index) {
  throw EXmlError("List index out of bounds (" + std::to_string(index) + ")");
}

// Escapes the characters in which text and attribute escaping agree, plus the apostrophe
// for element text.
std::string EscapeMarkup(std::string_view value, bool apostrophe) {
  std::string out;
  out.reserve(value.size());
  // The source is walked once and the output is not looked at again, so the '&' of an inserted
  // entity is not escaped a second time: "<&" becomes "&lt;&amp;".
  for (const char c : value) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      // ReadTag ends a tag at the first '>' even between quotes, so an attribute value has to
      // carry this character as an entity to be read back whole.
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'':
        out += apostrophe ? "&apos;" : "'";
        break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TXmlAttribute and TXmlAttributeList

void TXmlAttribute::SetValue(std::string value) {
  FValue = std::move(value);
  // An empty value counts as a value too: the attribute is then written as name="" and not as the
  // bare name.
  FAttributeType = TXmlAttributeType::atValue;
}

std::string TXmlAttribute::AsString() const {
  // A value stored while the type is atSingle is not written.
  if (FAttributeType == TXmlAttributeType::atSingle) return FName;
  return FName + "=\"" + Escape(FValue) + "\"";
}

std::string TXmlAttribute::Escape(std::string_view value) { return EscapeMarkup(value, false); }

TXmlAttribute& TXmlAttributeList::Get(size_t index) const {
  if (index >= FItems.size()) ThrowIndexError(index);
  return *FItems[index];
}

TXmlAttribute& TXmlAttributeList::Add(std::string name) {
  auto attribute = std::make_unique<TXmlAttribute>();
  attribute->SetName(std::move(name));
  // The attributes live on the heap, so a reference returned here stays valid while the vector
  // grows; it ends with Delete, Clear or the list itself.
  FItems.push_back(std::move(attribute));
  return *FItems.back();
}

TXmlAttribute* TXmlAttributeList::Find(std::string_view name) const {
  // A linear search that stops at the first match. Since Add accepts duplicates, a later attribute
  // of the same name stays hidden from Find, but AsString still writes it.
  for (const auto& attribute : FItems)
    if (SameName(FDocument, attribute->Name(), name)) return attribute.get();
  return nullptr;
}

void TXmlAttributeList::Delete(std::string_view name) {
  const auto it = std::find_if(FItems.begin(), FItems.end(), [&](const auto& attribute) {
    return SameName(FDocument, attribute->Name(), name);
  });
  if (it != FItems.end()) FItems.erase(it);
}

bool TXmlAttributeList::HasAttribute(std::string_view name) const { return Find(name) != nullptr; }

std::string TXmlAttributeList::AsString() const {
  std::string text;
  for (const auto& attribute : FItems) {
    text += ' ';
    text += attribute->AsString();
  }
  return text;
}

// ---------------------------------------------------------------------------------------------
// TXmlNodeList

void TXmlNodeList::FreeSubtrees(std::vector<TXmlNode*> nodes) {
  while (!nodes.empty()) {
    TXmlNode* node = nodes.back();
    nodes.pop_back();
    // The children join the work list before their parent is deleted. For A with children B and C
    // the list goes from [A] to [B, C], then C and B follow with whatever lies below them.
    std::vector<TXmlNode*>& children = node->ChildNodes().FItems;
    nodes.insert(nodes.end(), children.begin(), children.end());
    // Needed before the delete: the node's own child list is destroyed with it and would otherwise
    // free the same children again.
    children.clear();
    delete node;
  }
}

TXmlNodeList::~TXmlNodeList() {
  // A referencing list drops its pointers and leaves the nodes to the child list that owns them.
  if (OwnsNodes()) FreeSubtrees(std::move(FItems));
}

TXmlNode* TXmlNodeList::Get(size_t index) const {
  if (index >= FItems.size()) ThrowIndexError(index);
  return FItems[index];
}

int64_t TXmlNodeList::IndexOf(const TXmlNode* node) const {
  // Linear in the length of the list, and NextSibling and PreviousSibling rest on it. Stepping
  // through a long list by siblings therefore costs quadratic time; begin() and end() avoid that.
  const auto it = std::find(FItems.begin(), FItems.end(), node);
  return it == FItems.end() ? -1 : it - FItems.begin();
}

TXmlNode* TXmlNodeList::Link(std::unique_ptr<TXmlNode> node, size_t position) {
  if (!OwnsNodes()) throw EXmlError("A list of found nodes cannot own nodes");
  // A position equal to the count is allowed and appends, unlike in Get, where the same index
  // throws.
  if (position > FItems.size()) ThrowIndexError(position);
  // The pointer is inserted while the unique_ptr still holds the node, so a failing insert frees
  // the node instead of leaking it. The node must not be null, because its parent is set below.
  FItems.insert(FItems.begin() + static_cast<std::ptrdiff_t>(position), node.get());
  TXmlNode* linked = node.release();
  // Just the parent is set. The document link is up to whoever makes the node, as Insert and
  // CreateNode do; a node built by hand keeps the one it has.
  linked->SetParent(FParent);
  return linked;
}

size_t TXmlNodeList::Add(std::unique_ptr<TXmlNode> value) {
  Link(std::move(value), FItems.size());
  return FItems.size() - 1;
}

size_t TXmlNodeList::Add(TXmlNode& value) {
  if (OwnsNodes()) throw EXmlError("A child list holds only nodes it owns");
  FItems.push_back(&value);
  return FItems.size() - 1;
}

TXmlNode* TXmlNodeList::Add(TXmlNodeType nodeType) { return Add(std::string(), nodeType); }

TXmlNode* TXmlNodeList::Add(std::string name, TXmlNodeType nodeType) {
  return Insert(std::move(name), FItems.size(), nodeType);
}

TXmlNode* TXmlNodeList::Insert(std::string name, size_t position, TXmlNodeType nodeType) {
  auto node = std::make_unique<TXmlNode>(nodeType);
  node->SetName(std::move(name));
  node->SetDocument(FDocument);
  // When the position is out of range, Link throws and the unique_ptr frees the new node.
  return Link(std::move(node), position);
}

void TXmlNodeList::Delete(size_t index) {
  // Get checks the index and throws before anything has changed. The pointer leaves the list ahead
  // of the freeing, so the list does not hold a dead node at any moment.
  TXmlNode* node = Get(index);
  FItems.erase(FItems.begin() + static_cast<std::ptrdiff_t>(index));
  if (OwnsNodes()) FreeSubtrees({node});
}

int64_t TXmlNodeList::Remove(const TXmlNode* node) {
  const int64_t index = IndexOf(node);
  if (index >= 0) Delete(static_cast<size_t>(index));
  return index;
}

void TXmlNodeList::Clear() {
  // The pointers move out first, so the list is already empty when the nodes are freed.
  std::vector<TXmlNode*> nodes = std::move(FItems);
  FItems.clear();
  if (OwnsNodes()) FreeSubtrees(std::move(nodes));
}

template <class TMatch>
TXmlNode* TXmlNodeList::FindIf(std::string_view name, TXmlNodeTypes nodeTypes,
                               TMatch match) const {
  // Looks at the direct members of the list and not below them. The match test comes last and so
  // runs just for nodes that passed the type filter and the name.
  for (TXmlNode* node : FItems)
    if (Passes(*node, nodeTypes) && SameName(FDocument, node->Name(), name) && match(*node))
      return node;
  return nullptr;
}

TXmlNode* TXmlNodeList::Find(std::string_view name, TXmlNodeTypes nodeTypes) const {
  return FindIf(name, nodeTypes, [](const TXmlNode&) { return true; });
}

TXmlNode* TXmlNodeList::Find(std::string_view name, std::string_view attrName,
                             TXmlNodeTypes nodeTypes) const {
  return FindIf(name, nodeTypes,
                [&](const TXmlNode& node) { return node.HasAttribute(attrName); });
}

TXmlNode* TXmlNodeList::Find(std::string_view name, std::string_view attrName,
                             std::string_view attrValue, TXmlNodeTypes nodeTypes) const {
  return FindIf(name, nodeTypes, [&](const TXmlNode& node) {
    // If a node carries the attribute twice, the first one alone is compared. A missing attribute
    // does not match, not even an empty attrValue.
    const TXmlAttribute* attribute = node.AttributeList().Find(attrName);
    return attribute && SameName(FDocument, attribute->Value(), attrValue);
  });
}

std::unique_ptr<TXmlNodeList> TXmlNodeList::FindNodes(std::string_view name,
                                                      TXmlNodeTypes nodeTypes) const {
  auto found = std::make_unique<TXmlNodeList>(TXmlListOwnership::loReferencesNodes);
  // With the document set, a search inside the result follows the same case rule as a search in
  // this list. The result is an empty list, not null, when nothing matches, and its pointers hold
  // as long as the nodes stay in the tree.
  found->SetDocument(FDocument);
  for (TXmlNode* node : FItems)
    if (Passes(*node, nodeTypes) && SameName(FDocument, node->Name(), name)) found->Add(*node);
  return found;
}

bool TXmlNodeList::HasNode(std::string_view name, TXmlNodeTypes nodeTypes) const {
  return Find(name, nodeTypes) != nullptr;
}

TXmlNode* TXmlNodeList::FirstChild() const { return FItems.empty() ? nullptr : FItems.front(); }

TXmlNode* TXmlNodeList::NextSibling(const TXmlNode* node) const {
  if (!node) return FirstChild();
  const int64_t index = IndexOf(node);
  // The negative index must be ruled out before the cast, which would turn -1 into a huge number.
  // In a list of three, the node at index 2 gives 3 >= 3 and so has no successor.
  if (index < 0 || static_cast<size_t>(index) + 1 >= FItems.size()) return nullptr;
  return FItems[static_cast<size_t>(index) + 1];
}

TXmlNode* TXmlNodeList::PreviousSibling(const TXmlNode* node) const {
  const int64_t index = IndexOf(node);
  // One test covers both cases without a predecessor: -1 for a foreign node and 0 for the first.
  return index > 0 ? FItems[static_cast<size_t>(index) - 1] : nullptr;
}

// ---------------------------------------------------------------------------------------------
// TXmlNode

TXmlNode::TXmlNode(TXmlNodeType nodeType) : FNodeType(nodeType) { FChildNodes.SetParent(this); }

void TXmlNode::SetDocument(TXmlVMSimple* document) {
  FDocument = document;
  FAttributeList.SetDocument(document);
  // Children already in the list are not visited and keep their own link; nodes created through
  // the list later take it from there.
  FChildNodes.SetDocument(document);
}

void TXmlNode::Clear() {
  // Name, type, parent and document link stay, so a cleared node can be filled again in place.
  FText.clear();
  FAttributeList.Clear();
  FChildNodes.Clear();
}

TXmlNode* TXmlNode::Find(std::string_view name, TXmlNodeTypes nodeTypes) const {
  return FChildNodes.Find(name, nodeTypes);
}

TXmlNode* TXmlNode::Find(std::string_view name, std::string_view attrName,
                         TXmlNodeTypes nodeTypes) const {
  return FChildNodes.Find(name, attrName, nodeTypes);
}

TXmlNode* TXmlNode::Find(std::string_view name, std::string_view attrName,
                         std::string_view attrValue, TXmlNodeTypes nodeTypes) const {
  return FChildNodes.Find(name, attrName, attrValue, nodeTypes);
}

std::unique_ptr<TXmlNodeList> TXmlNode::FindNodes(std::string_view name,
                                                  TXmlNodeTypes nodeTypes) const {
  return FChildNodes.FindNodes(name, nodeTypes);
}

bool TXmlNode::HasChild(std::string_view name, TXmlNodeTypes nodeTypes) const {
  return FChildNodes.HasNode(name, nodeTypes);
}

bool TXmlNode::HasAttribute(std::string_view attrName) const {
  return FAttributeList.HasAttribute(attrName);
}

std::string TXmlNode::GetAttr(std::string_view attrName) const {
  const TXmlAttribute* attribute = FAttributeList.Find(attrName);
  // An absent attribute and one with an empty value look alike here; HasAttribute tells them
  // apart.
  return attribute ? attribute->Value() : std::string();
}

void TXmlNode::SetAttr(std::string_view attrName, std::string attrValue) {
  TXmlAttribute* attribute = FAttributeList.Find(attrName);
  if (!attribute) attribute = &FAttributeList.Add(std::string(attrName));
  // This matters when the match ignored case: setting "id" on a node that has "ID" renames the
  // attribute to "id" instead of adding a second one.
  attribute->SetName(std::string(attrName));
  attribute->SetValue(std::move(attrValue));
}

TXmlNode& TXmlNode::SetAttribute(std::string_view attrName, std::string attrValue) {
  SetAttr(attrName, std::move(attrValue));
  return *this;
}

TXmlNode* TXmlNode::AddChild(std::string name, TXmlNodeType nodeType) {
  return FChildNodes.Add(std::move(name), nodeType);
}

TXmlNode* TXmlNode::InsertChild(std::string name, size_t position, TXmlNodeType nodeType) {
  return FChildNodes.Insert(std::move(name), position, nodeType);
}

TXmlNode& TXmlNode::SetText(std::string value) {
  FText = std::move(value);
  return *this;
}

TXmlNode& TXmlNode::SetNodeType(TXmlNodeType value) {
  FNodeType = value;
  return *this;
}

TXmlNode* TXmlNode::FirstChild() const { return FChildNodes.FirstChild(); }

TXmlNode* TXmlNode::LastChild() const {
  // The emptiness test must come first, as Count() - 1 would wrap around for an empty list and
  // make Get throw.
  return FChildNodes.Empty() ? nullptr : FChildNodes.Get(FChildNodes.Count() - 1);
}

TXmlNode* TXmlNode::NextSibling() const {
  // The hidden root is its own parent but not among its own children, so the lookup fails there
  // and the root has no sibling.
  return FParent ? FParent->ChildNodes().NextSibling(this) : nullptr;
}

TXmlNode* TXmlNode::PreviousSibling() const {
  return FParent ? FParent->ChildNodes().PreviousSibling(this) : nullptr;
}

bool TXmlNode::HasChildNodes() const { return !FChildNodes.Empty(); }

bool TXmlNode::IsTextElement() const { return !FText.empty() && FChildNodes.Empty(); }

// ---------------------------------------------------------------------------------------------
// TXmlStreamReader

TXmlStreamReader::TXmlStreamReader(TStream& stream, TXmlTextEncoding encoding, bool detectBOM,
                                   size_t bufferSize)
    : FStream(stream),
      FDecoder(encoding),
      FBlock(std::max(bufferSize, kMinimumBlockSize), '\0') {
  const size_t count = FStream.Read(FBlock.data(), FBlock.size());
  const std::string_view head(FBlock.data(), count);
  size_t mark = 0;
  // A UTF-8 mark is dropped when detection is on or the encoding is UTF-8 anyway; the UTF-16 marks
  // below count under detection alone. The marks are looked for in this first block and nowhere
  // later.
  if (head.starts_with(kUtf8Mark) && (detectBOM || encoding == TXmlTextEncoding::xeUtf8)) {
    FDecoder.SetEncoding(TXmlTextEncoding::xeUtf8);
    mark = kUtf8Mark.size();
  } else if (detectBOM && head.starts_with("\xFF\xFE")) {
    FDecoder.SetEncoding(TXmlTextEncoding::xeUtf16LE);
    mark = 2;
  } else if (detectBOM && head.starts_with("\xFE\xFF")) {
    FDecoder.SetEncoding(TXmlTextEncoding::xeUtf16BE);
    mark = 2;
  }
  // The block already read for the mark is decoded here, so the buffer is primed before the first
  // request and an empty stream is known to have ended.
  Decode(count, mark);
}

void TXmlStreamReader::Decode(size_t count, size_t skip) {
  if (count == 0) {
    // A read of zero bytes marks the end. Refill stops at this flag, so Finish runs once for each
    // reader.
    FStreamEnded = true;
    FDecoder.Finish(FBuffer);
  } else {
    FDecoder.Decode(std::string_view(FBlock.data() + skip, count - skip), FBuffer);
  }
}

bool TXmlStreamReader::Refill() {
  // True means that a read was tried, not that text arrived: the block may have been the empty one
  // at the end. Callers therefore check the buffer again after each call.
  if (FStreamEnded) return false;
  // Drop what was consumed; what is left is at most about one block, so this stays linear.
  if (FPosition > 0) {
    // This shifts the buffer, so any view into it taken before a refill is invalid afterwards.
    FBuffer.erase(0, FPosition);
    FPosition = 0;
  }
  Decode(FStream.Read(FBlock.data(), FBlock.size()), 0);
  return true;
}

bool TXmlStreamReader::PrepareBuffer(size_t count) {
  // One block may decode to fewer bytes than asked for, hence a loop and not a single refill.
  while (Buffered() < count && Refill()) {
  }
  return Buffered() >= count;
}

std::optional<char> TXmlStreamReader::FirstChar() {
  if (!PrepareBuffer(1)) return std::nullopt;
  return FBuffer[FPosition];
}

void TXmlStreamReader::IncCharPos(size_t count) {
  // With fewer than count bytes left the position does not move at all.
  if (PrepareBuffer(count)) FPosition += count;
}

bool TXmlStreamReader::IsUppercaseText(std::string_view text) {
  if (!PrepareBuffer(text.size())) return false;
  // The comparison is exact, case included. A mismatch consumes nothing, which lets Parse try one
  // keyword after the other at the same position.
  if (std::string_view(FBuffer).substr(FPosition, text.size()) != text) return false;
  FPosition += text.size();
  return true;
}

std::string TXmlStreamReader::ReadText(std::string_view stopChars, TExtractTextOptions options) {
  const bool stopString = options.Contains(TExtractTextOption::etoStopString);
  // Where the next search starts, relative to the unconsumed text, so that no character is
  // looked at twice however many refills a long text needs.
  size_t from = 0;
  for (;;) {
    // Taken anew in every round, because a refill moves the buffer under the old view.
    const std::string_view rest = std::string_view(FBuffer).substr(FPosition);
    const size_t stop = stopString ? rest.find(stopChars, from) : rest.find_first_of(stopChars, from);
    if (stop != std::string_view::npos) {
      std::string text(rest.substr(0, stop));
      FPosition += stop;
      if (options.Contains(TExtractTextOption::etoDeleteStopChar))
        FPosition += stopString ? stopChars.size() : 1;
      return text;
    }
    // A stop string may be split between two blocks, so its length minus one bytes are searched
    // again. With "-->" and 10 bytes at hand the next search starts at 8, and a "--" at the end
    // can still be completed. Single stop characters need no overlap.
    from = stopString && rest.size() >= stopChars.size() ? rest.size() - stopChars.size() + 1
           : stopString                                  ? 0
                                                         : rest.size();
    if (!Refill()) {
      // A failed Refill returns before touching the buffer, so rest is still valid, and moving the
      // position does not change the text behind it.
      FPosition = FBuffer.size();
      return std::string(rest);
    }
  }
}

bool TXmlStreamReader::EndOfStream() { return !PrepareBuffer(1); }

// ---------------------------------------------------------------------------------------------
// TXmlVMSimple

TXmlVMSimple::TXmlVMSimple() : FRoot(std::make_unique<TXmlNode>(TXmlNodeType::ntDocument)) {
  FRoot->SetDocument(this);
  // The root is its own parent so that a surplus end tag, which steps to the parent, stays at the
  // root instead of reaching null.
  FRoot->SetParent(FRoot.get());
  EnsureHeader();
}

TXmlVMSimple::~TXmlVMSimple() = default;

void TXmlVMSimple::Clear() {
  // Both links point into the tree and must go before its nodes do. Afterwards there is no
  // declaration, unlike in a new document, so Encoding is empty until one is parsed or set.
  FDocumentElement = nullptr;
  FHeader = nullptr;
  FRoot->Clear();
}

TXmlNode* TXmlVMSimple::AddChild(std::string name, TXmlNodeType nodeType) {
  TXmlNode* node = FRoot->ChildNodes().Add(std::move(name), nodeType);
  if (nodeType == TXmlNodeType::ntElement && !FDocumentElement) FDocumentElement = node;
  return node;
}

std::unique_ptr<TXmlNode> TXmlVMSimple::CreateNode(std::string name, TXmlNodeType nodeType) {
  auto node = std::make_unique<TXmlNode>(nodeType);
  node->SetName(std::move(name));
  node->SetDocument(this);
  return node;
}

std::string TXmlVMSimple::Escape(std::string_view value) { return EscapeMarkup(value, true); }

std::string TXmlVMSimple::Unescape(std::string_view value) {
  // One pass gives what replacing &lt; &gt; &quot; &apos; and at last &amp; one after the
  // other gives: no replacement can form a new entity.
  static constexpr std::pair<std::string_view, char> kEntities[] = {
      {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}, {"&amp;", '&'}};
  if (value.find('&') == std::string_view::npos) return std::string(value);
  std::string out;
  out.reserve(value.size());
  for (size_t i = 0; i < value.size();) {
    const auto entity =
        value[i] != '&' ? std::end(kEntities)
                        : std::find_if(std::begin(kEntities), std::end(kEntities),
                                       [&](const auto& e) { return value.substr(i).starts_with(e.first); });
    if (entity == std::end(kEntities)) {
      // An '&' that starts none of the five entities is copied as it is, so "&nbsp;" stays.
      // "&amp;lt;" gives "&lt;": the first five characters become '&', and the scan goes on behind
      // them.
      out += value[i++];
    } else {
      out += entity->second;
      i += entity->first.size();
    }
  }
  return out;
}

TXmlVMSimple& TXmlVMSimple::LoadFromFile(const std::filesystem::path& fileName,
                                         size_t bufferSize) {
  // The file is opened before the document is touched, so a throw from here leaves the old content
  // in place.
  TFileStream stream(fileName, TFileMode::fmOpenRead);
  return LoadFromStream(stream, bufferSize);
}

TXmlVMSimple& TXmlVMSimple::LoadFromStream(TStream& stream, size_t bufferSize) {
  // The declaration held before loading decides the decoding, not the one being read.
  const std::string encoding = Encoding();
  // A new document declares utf-8 and so loads without detection. Detection needs a document
  // without an encoding, for instance after Clear.
  const bool detectBOM = encoding.empty();
  TXmlStreamReader reader(stream,
                          detectBOM || SameTextAscii(encoding, "utf-8") ? TXmlTextEncoding::xeUtf8
                                                                       : TXmlTextEncoding::xeAnsi,
                          detectBOM, bufferSize);
  // Comes after the encoding was copied out of the old header, which is freed here, and after the
  // reader has fetched its first block, so a failure up to this point leaves the old tree intact.
  Clear();
  Parse(reader);
  return *this;
}

void TXmlVMSimple::SaveToFile(const std::filesystem::path& fileName) {
  TFileStream stream(fileName, TFileMode::fmCreate);
  SaveToStream(stream);
}

TXmlTextEncoding TXmlVMSimple::WriteEncoding() const {
  // Any name other than utf-8 selects ANSI, and so does a missing header or encoding attribute.
  return SameTextAscii(Encoding(), "utf-8") ? TXmlTextEncoding::xeUtf8 : TXmlTextEncoding::xeAnsi;
}

TXmlVMSimple& TXmlVMSimple::SaveToStream(TStream& stream) {
  std::string text;
  // The whole text is built in memory first, so nothing reaches the stream if composing fails.
  Compose(text);
  if (WriteEncoding() == TXmlTextEncoding::xeUtf8) {
    // The position test keeps a mark out of the middle of a stream that already holds other data.
    if (FOptions.Contains(TXmlOption::doWriteBOM) && stream.Position() == 0)
      stream.WriteBytes(kUtf8Mark);
    stream.WriteBytes(text);
  } else {
    stream.WriteBytes(Utf8ToXmlAnsi(text));
  }
  return *this;
}

std::string TXmlVMSimple::GetText() {
  TMemoryStream stream;
  // Going through the real save path makes the result show the text as it would be stored,
  // including what the conversion to the declared encoding does to it.
  SaveToStream(stream);
  return DecodeXmlText(stream.Data(), WriteEncoding());
}

void TXmlVMSimple::SetText(std::string_view value) {
  // The stream holds its own copy, so value may point into a node of this document even though
  // Clear frees that node below.
  TMemoryStream stream{std::string(value)};
  TXmlStreamReader reader(stream, TXmlTextEncoding::xeUtf8, false);
  Clear();
  Parse(reader);
}

TXmlNodeList& TXmlVMSimple::GetChildNodes() { return FRoot->ChildNodes(); }

void TXmlVMSimple::SetDocumentElement(TXmlNode* value) { FDocumentElement = value; }

void TXmlVMSimple::SetDocumentElement(std::unique_ptr<TXmlNode> value) {
  // The raw pointer is taken before the move empties value. An earlier document element stays in
  // the tree as a sibling and just loses the link.
  TXmlNode* node = value.get();
  FRoot->ChildNodes().Add(std::move(value));
  SetDocumentElement(node);
}

TXmlNode& TXmlVMSimple::EnsureHeader() {
  if (!FHeader) {
    // Position 0 because an XML declaration has to open the document. The attributes are added in
    // the order in which XML demands them, version before encoding.
    FHeader = FRoot->ChildNodes().Insert("xml", 0, TXmlNodeType::ntXmlDecl);
    FHeader->SetAttr("version", "1.0");
    FHeader->SetAttr("encoding", "utf-8");
  }
  return *FHeader;
}

std::string TXmlVMSimple::GetEncoding() const { return FHeader ? FHeader->GetAttr("encoding") : ""; }
void TXmlVMSimple::SetEncoding(std::string_view value) {
  // A header created by this call starts with version 1.0 and utf-8, and the given value then
  // replaces the latter.
  EnsureHeader().SetAttr("encoding", std::string(value));
}
std::string TXmlVMSimple::GetVersion() const { return FHeader ? FHeader->GetAttr("version") : ""; }
void TXmlVMSimple::SetVersion(std::string_view value) {
  EnsureHeader().SetAttr("version", std::string(value));
}
std::string TXmlVMSimple::GetStandAlone() const {
  return FHeader ? FHeader->GetAttr("standalone") : "";
}
void TXmlVMSimple::SetStandAlone(std::string_view value) {
  EnsureHeader().SetAttr("standalone", std::string(value));
}

void TXmlVMSimple::SetPreserveWhitespace(bool value) {
  if (value)
    FOptions.Include(TXmlOption::doPreserveWhiteSpace);
  else
    FOptions.Exclude(TXmlOption::doPreserveWhiteSpace);
}

// ---------------------------------------------------------------------------------------------
// Parsing

void TXmlVMSimple::Parse(TXmlStreamReader& reader) {
  TXmlNode* parent = FRoot.get();
  while (!reader.EndOfStream()) {
    std::string text = reader.ReadText("<", {TExtractTextOption::etoDeleteStopChar});
    if (!text.empty()) {
      AddTextNode(std::move(text), parent);
      // Text that ran to the end of the data was not stopped by a '<', so there is no markup left
      // to look at.
      if (reader.EndOfStream()) break;
    }
    // The '<' is already consumed; the character behind it decides the kind of markup and is left
    // for the step chosen.
    const std::optional<char> next = reader.FirstChar();
    if (!next) continue;
    if (*next == '!') {
      if (reader.IsUppercaseText("!--"))
        ReadComment(reader, parent);
      else if (reader.IsUppercaseText("!DOCTYPE"))
        ReadDocType(reader, parent);
      else if (reader.IsUppercaseText("![CDATA["))
        ReadCData(reader, parent);
      else
        ReadTag(reader, parent);
    } else if (*next == '?') {
      ReadProcessingInstruction(reader, parent);
    } else {
      // ReadTag moves parent, so the test below sees the level after the tag. For "<a><b/></a>"
      // parent is a after the first two tags; "</a>" returns a and brings parent back to the root,
      // and then a becomes DocumentElement. A top-level "<a/>" qualifies at once.
      TXmlNode* node = ReadTag(reader, parent);
      // A surplus end tag at the top level returns the hidden root, which is no element.
      if (!FDocumentElement && parent == FRoot.get() && node != FRoot.get())
        FDocumentElement = node;
    }
  }
}

void TXmlVMSimple::AddTextNode(std::string text, TXmlNode*& parent) {
  // The text is stored as it stands in the markup, entities included, and WriteStart writes text
  // nodes without escaping, so references survive a load and a save.
  if (PreserveWhitespace() || HasNonBlank(text))
    parent->ChildNodes().Add(TXmlNodeType::ntText)->SetText(std::move(text));
}

void TXmlVMSimple::ReadComment(TXmlStreamReader& reader, TXmlNode*& parent) {
  // The opening "!--" was consumed by the test in Parse. Without a closing mark the comment takes
  // the rest of the data.
  parent->ChildNodes().Add(TXmlNodeType::ntComment)->SetText(reader.ReadText(
      "-->", {TExtractTextOption::etoStopString, TExtractTextOption::etoDeleteStopChar}));
}

void TXmlVMSimple::ReadCData(TXmlStreamReader& reader, TXmlNode*& parent) {
  parent->ChildNodes().Add(TXmlNodeType::ntCData)->SetText(reader.ReadText(
      "]]>", {TExtractTextOption::etoStopString, TExtractTextOption::etoDeleteStopChar}));
}

void TXmlVMSimple::ReadDocType(TXmlStreamReader& reader, TXmlNode*& parent) {
  // The stop character is left in place so that the next step can tell a plain declaration, ending
  // at '>', from one with an internal subset. The declarations in a subset contain '>' themselves,
  // so there the text is read up to ']' first.
  std::string text = reader.ReadText(">[", {});
  if (const std::optional<char> stop = reader.FirstChar()) {
    reader.IncCharPos(1);
    if (*stop == '[') {
      text += '[';
      text += reader.ReadText("]", {TExtractTextOption::etoDeleteStopChar});
      text += ']';
      text += reader.ReadText(">", {TExtractTextOption::etoDeleteStopChar});
    }
  }
  parent->ChildNodes().Add(TXmlNodeType::ntDocType)->SetText(std::move(text));
}

void TXmlVMSimple::ReadProcessingInstruction(TXmlStreamReader& reader, TXmlNode*& parent) {
  reader.IncCharPos(1);
  std::string tag = reader.ReadText(
      "?>", {TExtractTextOption::etoStopString, TExtractTextOption::etoDeleteStopChar});
  // Parsed like a start tag, which yields the name and attributes and appends the node as an
  // element; the type is corrected below.
  TXmlNode* node = ParseTag(tag, parent);
  if (SameTextAscii(node->Name(), "xml")) {
    FHeader = node;
    node->SetNodeType(TXmlNodeType::ntXmlDecl);
  } else {
    node->SetNodeType(TXmlNodeType::ntProcessingInstr);
    // Without the option the raw instruction is kept as text and the attributes go. WriteStart
    // picks its form by the attribute count, so it then writes this text back unchanged.
    if (!FOptions.Contains(TXmlOption::doParseProcessingInstr)) {
      node->SetText(std::move(tag));
      node->AttributeList().Clear();
    }
  }
  // ParseTag may have made the new node the parent, but an instruction has no content, so what
  // follows belongs to the level it stands on.
  parent = node->Parent();
}

TXmlNode* TXmlVMSimple::ReadTag(TXmlStreamReader& reader, TXmlNode*& parent) {
  TXmlNode* node = ParseTag(reader.ReadText(">", {TExtractTextOption::etoDeleteStopChar}), parent);
  // After a start tag ParseTag has made the new node the parent, and the text that follows is
  // stored in the node itself. For "<a>x<b/>y</a>" the text of a is "x", while "y" becomes a text
  // node after b.
  if (node == parent) {
    // The '<' is left unread because Parse looks for it; its next ReadText returns an empty text
    // and consumes it. Unlike text nodes, this text is unescaped here and escaped again on
    // writing.
    std::string text = Unescape(reader.ReadText("<", {}));
    if (PreserveWhitespace() || HasNonBlank(text)) node->SetText(std::move(text));
  }
  return node;
}

TXmlNode* TXmlVMSimple::ParseTag(std::string_view tagStr, TXmlNode*& parent) {
  if (tagStr.starts_with('/')) {
    // End tags close the innermost open element whatever their name; the root is its own parent.
    TXmlNode* closed = parent;
    parent = parent->Parent();
    return closed;
  }
  TXmlNode* node = parent->ChildNodes().Add(TXmlNodeType::ntElement);
  // An element closed in its own tag does not become the parent, so the next node is its sibling.
  if (tagStr.ends_with('/'))
    tagStr.remove_suffix(1);
  else
    parent = node;
  const size_t blank = tagStr.find(' ');
  node->SetName(std::string(tagStr.substr(0, blank)));
  // For "br /" the slash is already cut off and "br " remains: the blank is at 2, 3 < 3 is false,
  // and no attributes are parsed.
  if (blank != std::string_view::npos && blank + 1 < tagStr.size())
    ParseAttributes(tagStr.substr(blank + 1), node->AttributeList());
  return node;
}

std::string TXmlVMSimple::ExtractText(std::string_view& text, std::string_view stopChars,
                                      bool deleteStopChar) {
  const size_t stop = text.find_first_of(stopChars);
  std::string part(text.substr(0, stop));
  // Without a stop the view is emptied, which is what ends the loop in ParseAttributes.
  text.remove_prefix(stop == std::string_view::npos ? text.size()
                                                    : stop + (deleteStopChar ? 1 : 0));
  return part;
}

void TXmlVMSimple::ParseAttributes(std::string_view attribStr, TXmlAttributeList& attributeList) {
  // A view that only moves forward: a huge attribute list costs linear time.
  std::string_view rest = TrimLeft(attribStr);
  while (!rest.empty()) {
    TXmlAttribute& attribute = attributeList.Add(ExtractText(rest, " =", false));
    rest = TrimLeft(rest);
    // No '=' means a bare name, which keeps the type atSingle from Add. In 'a="1" b' this is the
    // path of b.
    if (!rest.starts_with('=')) continue;
    rest.remove_prefix(1);
    // Set before a value is known, so that "a=" at the end of the tag is written back as a="" and
    // not as a bare name.
    attribute.SetAttributeType(TXmlAttributeType::atValue);
    ExtractText(rest, "\"'", false);
    rest = TrimLeft(rest);
    if (rest.empty()) continue;
    const char quote = rest.front();
    rest.remove_prefix(1);
    // The quote that opened the value is the single stop, so the other kind may stand inside, as
    // in a='say "x"'. Entities are resolved after the cut, so an &quot; does not end the value.
    attribute.SetValue(Unescape(ExtractText(rest, std::string_view(&quote, 1), true)));
    rest = TrimLeft(rest);
  }
}

// ---------------------------------------------------------------------------------------------
// Writing

void TXmlVMSimple::Compose(std::string& out) {
  if (FOptions.Contains(TXmlOption::doCompact)) FLineBreak.clear();
  // The flag survives in the document object, so a trailing text in an earlier save would
  // otherwise affect this one.
  FSkipIndent = false;
  for (const TXmlNode* node : FRoot->ChildNodes()) WriteNode(out, *node, "");
}

void TXmlVMSimple::OpenTag(std::string& out, bool plain, std::string_view prefix) {
  if (!plain) {
    out += FLineBreak;
    out += prefix;
  }
  out += '<';
}

bool TXmlVMSimple::WriteStart(std::string& out, const TXmlNode& node, std::string_view prefix) {
  // Every node consumes the skip-indent flag, also those that write no opening.
  const bool plain = &node == FRoot->FirstChild() || FSkipIndent;
  FSkipIndent = false;
  const std::string& text = node.Text();
  switch (node.NodeType()) {
    case TXmlNodeType::ntComment:
      OpenTag(out, plain, prefix);
      out += "!--" + text + "-->";
      return false;
    case TXmlNodeType::ntDocType:
      OpenTag(out, plain, prefix);
      out += "!DOCTYPE " + text + ">";
      return false;
    case TXmlNodeType::ntCData:
      out += "<![CDATA[" + text + "]]>";
      return false;
    case TXmlNodeType::ntText:
      // Written raw, the counterpart to AddTextNode. The flag then keeps the next opening or the
      // end tag on the same line.
      out += text;
      FSkipIndent = true;
      return false;
    case TXmlNodeType::ntProcessingInstr:
      OpenTag(out, plain, prefix);
      if (node.AttributeList().Count() > 0)
        out += "?" + node.Name() + node.AttributeList().AsString() + "?>";
      else
        out += "?" + text + "?>";
      return false;
    case TXmlNodeType::ntXmlDecl:
      OpenTag(out, plain, prefix);
      out += "?" + node.Name() + node.AttributeList().AsString() + "?>";
      return false;
    default:
      break;
  }
  OpenTag(out, plain, prefix);
  out += node.Name();
  out += node.AttributeList().AsString();
  const bool hasChildren = node.HasChildNodes();
  if (text.empty() && !hasChildren) {
    out += "/>";
    return false;
  }
  out += '>';
  if (!text.empty()) {
    out += Escape(text);
    // The first child must follow the text directly, since a break here would be read back as part
    // of the element's text. Without children the end tag is written below on the same line
    // anyway.
    if (hasChildren) FSkipIndent = true;
  }
  if (hasChildren) return true;
  out += "</" + node.Name() + ">";
  return false;
}

void TXmlVMSimple::WriteEnd(std::string& out, const TXmlNode& node, std::string_view prefix) {
  // The flag is read but not reset: after an element whose last child is text, the next opening
  // also follows without a line break.
  if (!FSkipIndent) {
    out += FLineBreak;
    out += prefix;
  }
  out += "</" + node.Name() + ">";
}

void TXmlVMSimple::WriteNode(std::string& out, const TXmlNode& node, std::string_view prefix) {
  // An explicit stack instead of recursion: the depth of the tree costs heap, not stack.
  struct TFrame {
    const TXmlNode* Node;
    size_t NextChild;
    size_t PrefixLength;
  };
  const bool compact = FOptions.Contains(TXmlOption::doCompact);
  // Every prefix in use is a leading part of this one string.
  std::string prefixes(prefix);
  std::vector<TFrame> open;
  if (WriteStart(out, node, prefix)) open.push_back({&node, 0, prefix.size()});
  while (!open.empty()) {
    TFrame& frame = open.back();
    // All children are written, so the end tag takes the prefix its opening had, cut from the
    // shared string by the stored length.
    if (frame.NextChild == frame.Node->ChildNodes().Count()) {
      WriteEnd(out, *frame.Node, std::string_view(prefixes).substr(0, frame.PrefixLength));
      open.pop_back();
      continue;
    }
    // The index advances before the push below, because push_back may move the frames and
    // invalidate the reference to this one. The child lives in the tree and is not affected.
    const TXmlNode& child = *frame.Node->ChildNodes().Get(frame.NextChild++);
    // With an indent of two blanks, a top-level element has length 0, its children 2 and theirs 4.
    // The shared string grows to the deepest level met, and an empty indent string leaves the
    // length as it is.
    const size_t length = compact ? 0 : frame.PrefixLength + FNodeIndentStr.size();
    while (prefixes.size() < length) prefixes += FNodeIndentStr;
    if (WriteStart(out, child, std::string_view(prefixes).substr(0, length)))
      open.push_back({&child, 0, length});
  }
}

}  // namespace pakton
