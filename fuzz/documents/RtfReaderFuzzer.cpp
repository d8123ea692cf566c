// The RTF reader on arbitrary bytes: no crash, and whatever it reads, our writer writes in
// a form that reads back as the same document.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "documents/LinkDetection.h"
#include "documents/RichTextHtml.h"
#include "documents/RtfReader.h"
#include "documents/RtfWriter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace pakton;
  TRichText text = ReadRtf(std::string_view(reinterpret_cast<const char*>(data), size));
  if (ReadRtf(WriteRtf(text)) != text) std::abort();
  RichTextToHtml(text);
  DetectLinks(text);
  if (ReadRtf(WriteRtf(text)) != text) std::abort();
  return 0;
}
