#pragma once
// The package that follows the stub in its own file (or a ".qlvp" file), read with the
// package engine and offered to the controller.

#include <filesystem>

#include "StubPackage.h"
#include "documents/UlayoutEx.h"
#include "package/PackageReader.h"
#include "platform/Stream.h"

namespace pakton {

class TPackageFile : public TStubPackage {
public:
  // Keeps the file open read-only for the program's life; throws when it is no package
  // (an empty key table included).
  explicit TPackageFile(const std::filesystem::path& fileName);

  const TSDFLayoutEx& Layout() const { return FLayout; }
  TPackageSections Sections();

  std::optional<TSecretBytes> FindMasterKey(std::string_view password,
                                            const std::function<void()>& between) override;
  TStubExtractResult ExtractRecords(std::span<const uint8_t> masterKey, const std::filesystem::path& folder,
                                    const TStubExtractEvents& events) override;
  std::string DecryptMessage(std::span<const uint8_t> masterKey) override;
  TSignatureCheck CheckSignature() override;
  std::filesystem::path FileName() const override { return FFileName; }
  TReplyResult MakeReply(std::span<const uint8_t> masterKey, const std::vector<std::filesystem::path>& files,
                         const std::filesystem::path& target, TReplyForm form,
                         const TReplyEvents& events) override;

private:
  std::filesystem::path FFileName;
  TFileStream FFile;
  TPackageReader FReader;
  TSDFLayoutEx FLayout;
};

}  // namespace pakton
