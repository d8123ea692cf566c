// Theme files come from anywhere (downloads, theme packs, mail): reading one must end in a
// theme or an EThemeExException, and what was read must write back.

#include <cstddef>
#include <cstdint>
#include <string>

#include "documents/USDFThemeEx.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pakton::TSDFThemeEx theme;
  pakton::TMemoryStream stream(std::string(reinterpret_cast<const char*>(data), size));
  try {
    theme.ReadFromStream(stream);
  } catch (const pakton::EThemeExException&) {
    return 0;
  }
  pakton::TMemoryStream out;
  theme.WriteToStream(out);
  for (int i = 0; i < pakton::kMessageCount; ++i) (void)pakton::GetLang(theme.Layout().MessageTable, i);
  return 0;
}
