/*
 * Copies a byte block into a fresh temporary file and hands that file to the caller.
 */
#include "EmbeddedFile.h"

#include "platform/Stream.h"

namespace pakton {

TTempFile ExtractEmbeddedFile(std::string_view bytes, const std::string& prefix) {
  TTempFile file(prefix);
  TFileStream out(file.Path(), TFileMode::fmOpenReadWrite);
  out.WriteBytes(bytes);
  out.Close();
  return file;
}

}  // namespace pakton
