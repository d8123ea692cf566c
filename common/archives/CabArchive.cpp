/*
 * Builds a cabinet with one MSZIP folder and one file through libgcab and writes it through a GIO
 * stream. The cabinet is put together before the target is opened, so a failure up to then leaves
 * an existing archive alone. Errors travel as GError and leave as EArchiveError through FailWith.
 */
#include "archives/Archives.h"

#include <gio/gio.h>
#include <libgcab.h>

#include <memory>
#include <string>

namespace pakton {

namespace {

template <class T>
struct TGObjectDeleter {
  // Needs no null check, since unique_ptr never calls its deleter for a null pointer.
  void operator()(T* object) const { g_object_unref(object); }
};
template <class T>
using TGObjectPtr = std::unique_ptr<T, TGObjectDeleter<T>>;

[[noreturn]] void FailWith(GError* error, const std::filesystem::path& archive) {
  // Copied before the error is freed, because message belongs to it.
  const std::string reason = error ? error->message : "unknown error";
  g_clear_error(&error);
  throw EArchiveError("Cannot write the cabinet (" + reason + "): " + archive.string());
}

}  // namespace

void WriteCabArchive(const std::filesystem::path& archive, const std::filesystem::path& file) {
  GError* error = nullptr;
  TGObjectPtr<GCabCabinet> cabinet(gcab_cabinet_new());
  TGObjectPtr<GCabFolder> folder(gcab_folder_new(GCAB_COMPRESSION_MSZIP));
  TGObjectPtr<GFile> source(g_file_new_for_path(file.c_str()));
  TGObjectPtr<GCabFile> entry(gcab_file_new_with_file(file.filename().c_str(), source.get()));
  if (!gcab_folder_add_file(folder.get(), entry.get(), FALSE, nullptr, &error))
    FailWith(error, archive);
  if (!gcab_cabinet_add_folder(cabinet.get(), folder.get(), &error)) FailWith(error, archive);
  TGObjectPtr<GFile> target(g_file_new_for_path(archive.c_str()));
  TGObjectPtr<GFileOutputStream> out(
      g_file_replace(target.get(), nullptr, FALSE, G_FILE_CREATE_NONE, nullptr, &error));
  if (!out) FailWith(error, archive);
  const bool written = gcab_cabinet_write_simple(cabinet.get(), G_OUTPUT_STREAM(out.get()),
                                                 nullptr, nullptr, nullptr, &error);
  // Closed even after a failed write. The error is passed on only if writing succeeded, since a
  // GError that is already set must not be set again; the first reason is the one reported.
  const bool closed = g_output_stream_close(G_OUTPUT_STREAM(out.get()), nullptr, written ? &error : nullptr);
  if (!written || !closed) {
    std::error_code ignored;
    std::filesystem::remove(archive, ignored);
    FailWith(error, archive);
  }
}

}  // namespace pakton
