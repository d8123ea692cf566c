/*
 * Builds the expected package bytes for the tests: small helpers encode counts and attachments,
 * and Bytes joins the sections in file order, with each text or attachment followed by its lengths
 * so that it can be read backwards.
 */
#include "PackageTestSupport.h"

#include "package/Compression.h"

namespace pakton::test {

std::string Le32(int32_t value) {
  // Shifting the unsigned value keeps negative numbers well defined: -1 becomes four bytes 0xFF.
  const auto bits = static_cast<uint32_t>(value);
  return {static_cast<char>(bits), static_cast<char>(bits >> 8), static_cast<char>(bits >> 16),
          static_cast<char>(bits >> 24)};
}

int32_t Le32At(const std::string& bytes, size_t offset) {
  uint32_t value = 0;
  for (size_t i = 4; i-- > 0;) value = (value << 8) | static_cast<uint8_t>(bytes.at(offset + i));
  return static_cast<int32_t>(value);
}

std::string Compressed(const std::string& plain) {
  TMemoryStream source(plain), packed;
  CompressStream(source, static_cast<int64_t>(plain.size()), packed);
  return packed.Data();
}

namespace {

std::string Text(const std::string& text) { return text + Le32(static_cast<int32_t>(text.size())); }

std::string Attachment(const THandMadeAttachment& attachment) {
  // An absent attachment keeps its trailer, as four zero counts.
  if (attachment.Plain.empty()) return std::string(16, '\0');
  const std::string data = Compressed(attachment.Plain);
  const auto stored = static_cast<int32_t>(data.size());
  return data + Le32(stored) + Le32(static_cast<int32_t>(attachment.Plain.size())) + Le32(stored) + Le32(0);
}

}  // namespace

std::string THandMadePackage::Bytes() const {
  // F counts the files section without itself: the default 4-byte section gives F = 4.
  std::string bytes = Stub + FilesSection + Le32(static_cast<int32_t>(FilesSection.size()));
  bytes += Text(KeyTable) + Text(UserMessage) + Text(URLText) + Text(URL) + Attachment(RichText);
  bytes += EncryptedMessage.empty() ? std::string(1, '\0') + Le32(1) : Text(EncryptedMessage);
  bytes += Attachment(Logo) + Attachment(Wave) + Text(PHPLocation.empty() ? "none" : PHPLocation);
  bytes += Layout + Le32(WebMarker) + Le32(KindMarker);
  return bytes;
}

}  // namespace pakton::test
