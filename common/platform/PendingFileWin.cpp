/*
 * Writes go to a temporary file in the target's own folder, and Place closes that file and moves
 * it over the target. A pending file takes its writes first and Place once, since Place gives up
 * the stream that Write uses.
 */
#include "platform/PendingFile.h"

#include <optional>
#include <string>

#include "platform/Files.h"
#include "platform/Stream.h"
#include "platform/TempFiles.h"

namespace pakton {

// A temporary name beside the target, moved over it at the end.
struct TPendingFile::TState {
  std::filesystem::path Target;
  std::optional<TTempFile> Named;
  // Declared after Named so that it is destroyed first: the handle is closed before the temporary
  // file's owner goes.
  std::optional<TFileStream> File;
};

TPendingFile::TPendingFile(std::filesystem::path target) : F(std::make_unique<TState>()) {
  F->Target = std::move(target);
  F->Named.emplace(std::string(".").append(F->Target.filename().string()).append("."), F->Target.parent_path());
  F->File.emplace(F->Named->Path(), TFileMode::fmOpenReadWrite);
}

TPendingFile::TPendingFile(std::unique_ptr<TState> state) : F(std::move(state)) {}

// Files always get a temporary name here, beside their target.
std::optional<TPendingFile> TPendingFile::UnnamedIn(const std::filesystem::path&, std::filesystem::path) {
  return std::nullopt;
}

TPendingFile::~TPendingFile() = default;
TPendingFile::TPendingFile(TPendingFile&&) noexcept = default;
TPendingFile& TPendingFile::operator=(TPendingFile&&) noexcept = default;

void TPendingFile::Write(const void* buffer, size_t count) { F->File->WriteBuffer(buffer, count); }

void TPendingFile::Place() {
  F->File->Close();
  F->File.reset();
  ReplaceFile(F->Named->Path(), F->Target);
  // Named gives up the file only after the replacement returned; an exception before this leaves
  // it the owner.
  F->Named->Release();
}

}  // namespace pakton
