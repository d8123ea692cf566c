// Job files are outside input: reading one must end in a job or in a job or theme error.

#include <cstddef>
#include <cstdint>
#include <string>

#include "documents/USDFJobEx.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pakton::TSDFJobEx job;
  pakton::TMemoryStream stream(std::string(reinterpret_cast<const char*>(data), size));
  try {
    job.ReadFromStream(stream);
  } catch (const pakton::EJobExException&) {
  } catch (const pakton::EThemeExException&) {
  }
  pakton::TMemoryStream out;
  job.WriteToStream(out);
  (void)pakton::FromCommaText(job.Password());
  return 0;
}
