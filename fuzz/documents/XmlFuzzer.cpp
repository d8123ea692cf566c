// Parses any bytes as an XML document and writes the tree back, under every decoding and a
// few option sets; the parser must never fail, hang or overflow.

#include <cstddef>
#include <cstdint>
#include <string>

#include "documents/VMXMLSimple.h"
#include "platform/Stream.h"

namespace {

using namespace pakton;

// The first byte chooses decoding, options and buffer size, the rest is the document.
void ParseAndWrite(uint8_t control, const std::string& bytes) {
  TXmlVMSimple document;
  switch (control % 3) {
    case 0: break;                                  // utf-8
    case 1: document.SetEncoding("ISO-8859-1"); break;  // ANSI
    case 2: document.Clear(); break;                // no declaration: byte-order mark decides
  }
  TXmlOptions options;
  if (control & 0x04) options.Include(TXmlOption::doPreserveWhiteSpace);
  if (control & 0x08) options.Include(TXmlOption::doParseProcessingInstr);
  if (control & 0x10) options.Include(TXmlOption::doCaseInsensitive);
  if (control & 0x20) options.Include(TXmlOption::doCompact);
  document.SetOptions(options);

  TMemoryStream stream(bytes);
  document.LoadFromStream(stream, control & 0x40 ? 1 : kXmlDefaultBufferSize);
  const std::string text = document.Text();
  if (TXmlNode* element = document.DocumentElement()) element->FindNodes("a", {});

  TXmlVMSimple again;
  again.SetText(text);
  TMemoryStream out;
  again.SaveToStream(out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  ParseAndWrite(data[0], std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
  return 0;
}
