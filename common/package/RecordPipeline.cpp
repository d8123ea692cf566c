#include "package/RecordPipeline.h"

#include <utility>

namespace pakton {

// Records up to a megabyte are held in memory until written: the look-ahead bounds memory.
// The workers are woken when half of it is used up, so it is wide enough to let them run on
// through many small files. The jobs hold their own share of the sources: one stuck on a
// source outlives the pipeline.
constexpr size_t kRecordsAheadPerThread = 8;

TRecordPipeline::TRecordPipeline(std::shared_ptr<const TAES256> cipher, std::vector<TRecordSource> sources)
    : TRecordPipeline(std::move(cipher), std::make_shared<const std::vector<TRecordSource>>(std::move(sources))) {}

TRecordPipeline::TRecordPipeline(std::shared_ptr<const TAES256> cipher,
                                 const std::shared_ptr<const std::vector<TRecordSource>>& sources)
    : TRecordPipeline(std::move(cipher), sources->size(), [sources](size_t index) { return (*sources)[index]; }) {}

TRecordPipeline::TRecordPipeline(std::shared_ptr<const TAES256> cipher, size_t count,
                                 std::function<TRecordSource(size_t index)> sourceOf)
    : FCipher(std::move(cipher)),
      FJobs(
          count,
          [cipher = FCipher, sourceOf = std::move(sourceOf)](size_t index, const std::atomic<bool>& stop) {
            auto record = std::make_unique<TPreparedRecord>(sourceOf(index));
            record->Prepare(*cipher, &stop);
            return record;
          },
          kRecordsAheadPerThread * TOrderedJobs<std::unique_ptr<TPreparedRecord>>::ThreadsFor(count) + 2) {}

TRecordPipeline::~TRecordPipeline() = default;

// Enough records side by side to keep the cipher's lanes busy while the short ones end.
constexpr size_t kRecordsEncryptedTogether = 16;

std::unique_ptr<TPreparedRecord> TRecordPipeline::Take(size_t index) {
  std::unique_ptr<TPreparedRecord> record = std::move(FJobs.Wait(index));
  std::vector<TPreparedRecord*> ready{record.get()};
  for (size_t next = index + 1; ready.size() < kRecordsEncryptedTogether; ++next) {
    std::unique_ptr<TPreparedRecord>* result = FJobs.Ready(next);
    if (!result) break;
    ready.push_back(result->get());
  }
  TPreparedRecord::EncryptTogether(ready, *FCipher);
  return record;
}

}  // namespace pakton
