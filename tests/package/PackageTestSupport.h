#pragma once
// Packages put together byte by byte, independently of the writer, so that the reader
// and the writer are each checked against the layout rather than against each other.

#include <cstdint>
#include <string>

namespace pakton::test {

std::string Le32(int32_t value);
int32_t Le32At(const std::string& bytes, size_t offset);

// The stream the writer's compressor makes of plain.
std::string Compressed(const std::string& plain);

struct THandMadeAttachment {
  std::string Plain;  // empty: the attachment is absent
};

struct THandMadePackage {
  std::string Stub = "STUB-PROGRAM";
  std::string FilesSection = std::string(4, '\0');  // count and records, without F
  std::string KeyTable = "<Root/>";
  std::string UserMessage;
  std::string URLText = ">>> https://example.org <<<";
  std::string URL = "https://example.org";
  THandMadeAttachment RichText{"{\\rtf1 info}"};
  std::string EncryptedMessage;  // empty: the byte 0 and the count 1
  THandMadeAttachment Logo;
  THandMadeAttachment Wave;
  std::string PHPLocation;  // empty: "none"
  std::string Layout = std::string(18326, '\x5A');
  int32_t WebMarker = 564157;
  int32_t KindMarker = 176543;

  std::string Bytes() const;
};

}  // namespace pakton::test
