#pragma once
// The system's own small XML document: a tree of nodes, a forgiving parser that never rejects
// input, and a writer with fixed indentation. It carries the key table of every package, so
// its written form is part of the package format.
//
// Nothing here recurses over the depth of the tree: parsing, writing and freeing a document
// nested 100,000 levels deep take no more stack than a flat one.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "documents/XmlTextCodec.h"
#include "platform/EnumSet.h"
#include "platform/Errors.h"
#include "platform/Stream.h"

namespace pakton {

// Misuse of a list (an index out of range, a node given to a list that cannot hold it).
// Malformed markup never raises it.
class EXmlError : public EPaktonError {
public:
  using EPaktonError::EPaktonError;
};

enum class TXmlNodeType : uint8_t {
  ntElement,
  ntText,
  ntCData,
  ntProcessingInstr,
  ntComment,
  ntDocument,
  ntDocType,
  ntXmlDecl
};
// The empty set admits every type wherever a filter is taken.
using TXmlNodeTypes = TEnumSet<TXmlNodeType>;

enum class TXmlAttributeType : uint8_t {
  atValue,   // written as name="value"
  atSingle,  // written as the bare name
};

enum class TXmlOption : uint8_t {
  doNodeAutoIndent,  // kept for compatibility; indentation depends on doCompact alone
  doCompact,
  doParseProcessingInstr,
  doPreserveWhiteSpace,
  doCaseInsensitive,
  doWriteBOM
};
using TXmlOptions = TEnumSet<TXmlOption>;

enum class TExtractTextOption : uint8_t { etoDeleteStopChar, etoStopString };
using TExtractTextOptions = TEnumSet<TExtractTextOption>;

class TXmlVMSimple;
class TXmlNode;

inline constexpr size_t kXmlDefaultBufferSize = 4096;

class TXmlAttribute {
public:
  TXmlAttribute() = default;
  virtual ~TXmlAttribute() = default;

  const std::string& Name() const { return FName; }
  void SetName(std::string name) { FName = std::move(name); }
  const std::string& Value() const { return FValue; }
  // Giving a value makes the attribute atValue.
  void SetValue(std::string value);
  TXmlAttributeType AttributeType() const { return FAttributeType; }
  void SetAttributeType(TXmlAttributeType type) { FAttributeType = type; }

  // name="escaped value", or the bare name for atSingle.
  virtual std::string AsString() const;
  // & < > and the double quote; the apostrophe stays as it is.
  static std::string Escape(std::string_view value);

private:
  std::string FName;
  std::string FValue;
  TXmlAttributeType FAttributeType = TXmlAttributeType::atSingle;
};

// The attributes of a node, in insertion order; the list owns them.
class TXmlAttributeList {
public:
  TXmlAttributeList() = default;
  virtual ~TXmlAttributeList() = default;
  TXmlAttributeList(const TXmlAttributeList&) = delete;
  TXmlAttributeList& operator=(const TXmlAttributeList&) = delete;

  // The document whose options govern name comparison; may be none.
  TXmlVMSimple* Document() const { return FDocument; }
  void SetDocument(TXmlVMSimple* document) { FDocument = document; }

  size_t Count() const { return FItems.size(); }
  TXmlAttribute& Get(size_t index) const;
  TXmlAttribute& operator[](size_t index) const { return Get(index); }
  void Clear() { FItems.clear(); }

  // Appends a new atSingle attribute; duplicates are not looked for.
  virtual TXmlAttribute& Add(std::string name);
  virtual TXmlAttribute* Find(std::string_view name) const;
  // Removes and frees the first attribute of that name; nothing when there is none.
  virtual void Delete(std::string_view name);
  virtual bool HasAttribute(std::string_view name) const;
  // " " before each attribute's AsString, in list order; empty for no attributes.
  virtual std::string AsString() const;

private:
  std::vector<std::unique_ptr<TXmlAttribute>> FItems;
  TXmlVMSimple* FDocument = nullptr;
};

enum class TXmlListOwnership : uint8_t {
  loOwnsNodes,       // a child list: holds and frees its nodes and their subtrees
  loReferencesNodes  // a search result: points at nodes that live elsewhere
};

// Nodes in document order. A child list owns its nodes; a list from FindNodes only refers
// to them.
class TXmlNodeList {
public:
  explicit TXmlNodeList(TXmlListOwnership ownership = TXmlListOwnership::loOwnsNodes)
      : FOwnership(ownership) {}
  virtual ~TXmlNodeList();
  TXmlNodeList(const TXmlNodeList&) = delete;
  TXmlNodeList& operator=(const TXmlNodeList&) = delete;

  bool OwnsNodes() const { return FOwnership == TXmlListOwnership::loOwnsNodes; }
  TXmlVMSimple* Document() const { return FDocument; }
  void SetDocument(TXmlVMSimple* document) { FDocument = document; }
  TXmlNode* Parent() const { return FParent; }
  void SetParent(TXmlNode* parent) { FParent = parent; }

  size_t Count() const { return FItems.size(); }
  bool Empty() const { return FItems.empty(); }
  // Throws EXmlError "List index out of bounds (N)" outside the list.
  TXmlNode* Get(size_t index) const;
  TXmlNode* operator[](size_t index) const { return Get(index); }
  // The index of the node, or -1.
  int64_t IndexOf(const TXmlNode* node) const;
  auto begin() const { return FItems.begin(); }
  auto end() const { return FItems.end(); }

  // Takes the node into an owning list and sets its parent to the list's parent.
  virtual size_t Add(std::unique_ptr<TXmlNode> value);
  // Refers to a node in a referencing list; its parent stays as it is.
  virtual size_t Add(TXmlNode& value);
  // Create, append and link (parent, document) a new node.
  virtual TXmlNode* Add(TXmlNodeType nodeType);
  virtual TXmlNode* Add(std::string name, TXmlNodeType nodeType);
  // Creates a node at position (0..Count) and links it to the list's parent and document.
  virtual TXmlNode* Insert(std::string name, size_t position,
                           TXmlNodeType nodeType = TXmlNodeType::ntElement);
  // Removes the node at index; an owning list frees it with its subtree.
  virtual void Delete(size_t index);
  // Removes the node if present (freeing it in an owning list); returns its former index or -1.
  virtual int64_t Remove(const TXmlNode* node);
  virtual void Clear();

  // The first node whose type passes the filter and whose name matches.
  virtual TXmlNode* Find(std::string_view name,
                         TXmlNodeTypes nodeTypes = {TXmlNodeType::ntElement}) const;
  TXmlNode* FindNode(std::string_view name,
                     TXmlNodeTypes nodeTypes = {TXmlNodeType::ntElement}) const {
    return Find(name, nodeTypes);
  }
  // ... that also has the attribute.
  virtual TXmlNode* Find(std::string_view name, std::string_view attrName,
                         TXmlNodeTypes nodeTypes = {TXmlNodeType::ntElement}) const;
  // ... whose attribute also has the value (compared like names).
  virtual TXmlNode* Find(std::string_view name, std::string_view attrName,
                         std::string_view attrValue,
                         TXmlNodeTypes nodeTypes = {TXmlNodeType::ntElement}) const;
  // Every match, in order, in a new referencing list with this list's document and no parent.
  virtual std::unique_ptr<TXmlNodeList> FindNodes(
      std::string_view name, TXmlNodeTypes nodeTypes = {TXmlNodeType::ntElement}) const;
  virtual bool HasNode(std::string_view name,
                       TXmlNodeTypes nodeTypes = {TXmlNodeType::ntElement}) const;

  virtual TXmlNode* FirstChild() const;
  // For no node, the first node; otherwise the one after it, none when last or absent.
  virtual TXmlNode* NextSibling(const TXmlNode* node) const;
  // The node before, none when first or absent.
  virtual TXmlNode* PreviousSibling(const TXmlNode* node) const;

private:
  // Frees nodes with their subtrees from a work list, so that depth costs heap, not stack.
  static void FreeSubtrees(std::vector<TXmlNode*> nodes);
  TXmlNode* Link(std::unique_ptr<TXmlNode> node, size_t position);
  template <class TMatch>
  TXmlNode* FindIf(std::string_view name, TXmlNodeTypes nodeTypes, TMatch match) const;

  std::vector<TXmlNode*> FItems;
  TXmlListOwnership FOwnership;
  TXmlVMSimple* FDocument = nullptr;
  TXmlNode* FParent = nullptr;
};

class TXmlNode {
public:
  explicit TXmlNode(TXmlNodeType nodeType = TXmlNodeType::ntElement);
  virtual ~TXmlNode() = default;
  TXmlNode(const TXmlNode&) = delete;
  TXmlNode& operator=(const TXmlNode&) = delete;

  TXmlVMSimple* Document() const { return FDocument; }
  // Also links the node's attribute list and child list to the document.
  void SetDocument(TXmlVMSimple* document);
  TXmlAttributeList& AttributeList() { return FAttributeList; }
  const TXmlAttributeList& AttributeList() const { return FAttributeList; }
  TXmlNodeList& ChildNodes() { return FChildNodes; }
  const TXmlNodeList& ChildNodes() const { return FChildNodes; }
  // Empty for text, CDATA, comment and DOCTYPE nodes.
  const std::string& Name() const { return FName; }
  const std::string& NodeName() const { return FName; }
  void SetName(std::string name) { FName = std::move(name); }
  TXmlNodeType NodeType() const { return FNodeType; }
  TXmlNode* Parent() const { return FParent; }
  void SetParent(TXmlNode* parent) { FParent = parent; }
  // For an element the character data right after its start tag; for the others all of it.
  const std::string& Text() const { return FText; }
  const std::string& NodeValue() const { return FText; }

  // Empties text, attributes and children.
  virtual void Clear();

  virtual TXmlNode* Find(std::string_view name,
                         TXmlNodeTypes nodeTypes = {TXmlNodeType::ntElement}) const;
  virtual TXmlNode* Find(std::string_view name, std::string_view attrName,
                         TXmlNodeTypes nodeTypes = {TXmlNodeType::ntElement}) const;
  virtual TXmlNode* Find(std::string_view name, std::string_view attrName,
                         std::string_view attrValue,
                         TXmlNodeTypes nodeTypes = {TXmlNodeType::ntElement}) const;
  virtual std::unique_ptr<TXmlNodeList> FindNodes(
      std::string_view name, TXmlNodeTypes nodeTypes = {TXmlNodeType::ntElement}) const;
  virtual bool HasChild(std::string_view name,
                        TXmlNodeTypes nodeTypes = {TXmlNodeType::ntElement}) const;

  virtual bool HasAttribute(std::string_view attrName) const;
  // The value, empty when the attribute is absent.
  virtual std::string GetAttr(std::string_view attrName) const;
  // Finds the attribute or appends it; takes the given spelling, the value and atValue.
  virtual void SetAttr(std::string_view attrName, std::string attrValue);
  virtual TXmlNode& SetAttribute(std::string_view attrName, std::string attrValue);

  virtual TXmlNode* AddChild(std::string name, TXmlNodeType nodeType = TXmlNodeType::ntElement);
  virtual TXmlNode* InsertChild(std::string name, size_t position,
                                TXmlNodeType nodeType = TXmlNodeType::ntElement);

  virtual TXmlNode& SetText(std::string value);
  virtual TXmlNode& SetNodeType(TXmlNodeType value);

  virtual TXmlNode* FirstChild() const;
  virtual TXmlNode* LastChild() const;
  virtual TXmlNode* NextSibling() const;
  virtual TXmlNode* PreviousSibling() const;
  virtual bool HasChildNodes() const;
  // Has text and no children.
  virtual bool IsTextElement() const;

private:
  TXmlVMSimple* FDocument = nullptr;
  TXmlAttributeList FAttributeList;
  TXmlNodeList FChildNodes;
  std::string FName;
  TXmlNodeType FNodeType;
  TXmlNode* FParent = nullptr;
  std::string FText;
};

// Decodes a stream into a buffer of UTF-8 text and hands it to the parser piece by piece.
// Counts and positions are in bytes of that UTF-8 text.
class TXmlStreamReader {
public:
  // With detectBOM a UTF-8 or UTF-16 byte-order mark chooses the decoding; without, a
  // leading UTF-8 mark is skipped when the encoding is UTF-8.
  TXmlStreamReader(TStream& stream, TXmlTextEncoding encoding, bool detectBOM,
                   size_t bufferSize = kXmlDefaultBufferSize);
  virtual ~TXmlStreamReader() = default;
  TXmlStreamReader(const TXmlStreamReader&) = delete;
  TXmlStreamReader& operator=(const TXmlStreamReader&) = delete;

  TXmlTextEncoding Encoding() const { return FDecoder.Encoding(); }
  // Refills when fewer than count characters are buffered; true when count are there now.
  virtual bool PrepareBuffer(size_t count);
  // The next character without consuming it; none at the end of the data.
  virtual std::optional<char> FirstChar();
  // Consumes count characters if that many are there.
  virtual void IncCharPos(size_t count);
  // Consumes text and returns true when the data continues with exactly text.
  virtual bool IsUppercaseText(std::string_view text);
  // Everything up to the first of stopChars (or to the whole stopChars with etoStopString);
  // the stop stays unless etoDeleteStopChar. Without a stop: everything that is left.
  virtual std::string ReadText(std::string_view stopChars, TExtractTextOptions options);
  virtual bool EndOfStream();

private:
  size_t Buffered() const { return FBuffer.size() - FPosition; }
  // Decodes one more block; false once the stream is exhausted.
  bool Refill();
  void Decode(size_t count, size_t skip);

  TStream& FStream;
  TXmlTextDecoder FDecoder;
  std::string FBlock;
  std::string FBuffer;
  size_t FPosition = 0;
  bool FStreamEnded = false;
};

// The document: a hidden root node of type ntDocument owns the top-level nodes.
class TXmlVMSimple {
public:
  // A new document holds the declaration <?xml version="1.0" encoding="utf-8"?> and nothing else.
  TXmlVMSimple();
  virtual ~TXmlVMSimple();
  TXmlVMSimple(const TXmlVMSimple&) = delete;
  TXmlVMSimple& operator=(const TXmlVMSimple&) = delete;

  // Forgets DocumentElement and Header and frees every top-level node.
  virtual void Clear();
  // Appends a node to the top level; the first element becomes DocumentElement.
  virtual TXmlNode* AddChild(std::string name, TXmlNodeType nodeType = TXmlNodeType::ntElement);
  // A free-standing node linked to this document; the caller places it.
  virtual std::unique_ptr<TXmlNode> CreateNode(std::string name,
                                               TXmlNodeType nodeType = TXmlNodeType::ntElement);

  // Element text: & < > " and '. Unescape turns the five entities back; other references stay.
  static std::string Escape(std::string_view value);
  static std::string Unescape(std::string_view value);

  virtual TXmlVMSimple& LoadFromFile(const std::filesystem::path& fileName,
                                     size_t bufferSize = kXmlDefaultBufferSize);
  // Clears the document and parses the stream from its position, decoded as the current
  // Encoding names (empty: by byte-order mark, else UTF-8; "utf-8": UTF-8; other: ANSI).
  virtual TXmlVMSimple& LoadFromStream(TStream& stream, size_t bufferSize = kXmlDefaultBufferSize);
  virtual void ParseAttributes(std::string_view attribStr, TXmlAttributeList& attributeList);
  virtual void SaveToFile(const std::filesystem::path& fileName);
  // Writes at the stream's position: UTF-8 when Encoding is "utf-8" (with a byte-order mark
  // at position 0 under doWriteBOM), else ANSI. No line break follows the last node.
  virtual TXmlVMSimple& SaveToStream(TStream& stream);

  // Text and Xml: the serialised document, decoded again; reading it for a UTF-8 document
  // under doWriteBOM therefore starts with U+FEFF.
  std::string Text() { return GetText(); }
  std::string Xml() { return GetText(); }
  virtual std::string GetText();
  // Parses value as UTF-8 text, whatever the current declaration names; a leading U+FEFF
  // (as Text returns it) is skipped.
  virtual void SetText(std::string_view value);
  void SetXml(std::string_view value) { SetText(value); }

  TXmlNodeList& ChildNodes() { return GetChildNodes(); }
  virtual TXmlNodeList& GetChildNodes();
  TXmlNode* DocumentElement() const { return FDocumentElement; }
  // Links a node of the tree (or none) as DocumentElement.
  virtual void SetDocumentElement(TXmlNode* value);
  void SetDocumentElement(std::nullptr_t) { SetDocumentElement(static_cast<TXmlNode*>(nullptr)); }
  // Appends a free node to the top level and makes it DocumentElement.
  virtual void SetDocumentElement(std::unique_ptr<TXmlNode> value);
  // Header and DocumentElement are links into the tree: free neither from under the document.
  TXmlNode* Header() const { return FHeader; }

  // The header's attributes "encoding", "version" and "standalone"; empty without header.
  // Setting one first creates a header when there is none.
  std::string Encoding() const { return GetEncoding(); }
  virtual std::string GetEncoding() const;
  virtual void SetEncoding(std::string_view value);
  std::string Version() const { return GetVersion(); }
  virtual std::string GetVersion() const;
  virtual void SetVersion(std::string_view value);
  std::string StandAlone() const { return GetStandAlone(); }
  virtual std::string GetStandAlone() const;
  virtual void SetStandAlone(std::string_view value);

  bool PreserveWhitespace() const { return FOptions.Contains(TXmlOption::doPreserveWhiteSpace); }
  void SetPreserveWhitespace(bool value);
  TXmlOptions Options() const { return FOptions; }
  void SetOptions(TXmlOptions options) { FOptions = options; }
  const std::string& NodeIndentStr() const { return FNodeIndentStr; }
  void SetNodeIndentStr(std::string value) { FNodeIndentStr = std::move(value); }
  const std::string& LineBreak() const { return FLineBreak; }
  void SetLineBreak(std::string value) { FLineBreak = std::move(value); }

protected:
  // The parser's steps; parent is the node that new nodes are appended to.
  virtual void Parse(TXmlStreamReader& reader);
  virtual void ReadComment(TXmlStreamReader& reader, TXmlNode*& parent);
  virtual void ReadDocType(TXmlStreamReader& reader, TXmlNode*& parent);
  virtual void ReadProcessingInstruction(TXmlStreamReader& reader, TXmlNode*& parent);
  virtual void ReadCData(TXmlStreamReader& reader, TXmlNode*& parent);
  virtual void AddTextNode(std::string text, TXmlNode*& parent);
  virtual TXmlNode* ReadTag(TXmlStreamReader& reader, TXmlNode*& parent);
  // An end tag closes the innermost open element; anything else appends an element.
  virtual TXmlNode* ParseTag(std::string_view tagStr, TXmlNode*& parent);

  // The writer's steps; out collects UTF-8 text.
  virtual void WriteNode(std::string& out, const TXmlNode& node, std::string_view prefix);
  virtual void Compose(std::string& out);

  // The header, created first when there is none.
  virtual TXmlNode& EnsureHeader();
  // The part of text before the first stop character, cut off text (the stop with it when
  // deleteStopChar); all of text when there is no stop.
  virtual std::string ExtractText(std::string_view& text, std::string_view stopChars,
                                  bool deleteStopChar);

private:
  TXmlTextEncoding ReadEncoding(bool& detectBOM) const;
  TXmlTextEncoding WriteEncoding() const;
  std::string HeaderAttribute(std::string_view name) const;
  void SetHeaderAttribute(std::string_view name, std::string_view value);
  void OpenTag(std::string& out, bool plain, std::string_view prefix);
  // Writes a node up to its children; true when children and an end tag must follow.
  bool WriteStart(std::string& out, const TXmlNode& node, std::string_view prefix);
  void WriteEnd(std::string& out, const TXmlNode& node, std::string_view prefix);

  TXmlNode* FDocumentElement = nullptr;
  TXmlNode* FHeader = nullptr;
  bool FSkipIndent = false;
  std::string FNodeIndentStr = "  ";
  std::string FLineBreak = "\r\n";
  TXmlOptions FOptions = {TXmlOption::doNodeAutoIndent, TXmlOption::doWriteBOM};
  std::unique_ptr<TXmlNode> FRoot;
};

}  // namespace pakton
