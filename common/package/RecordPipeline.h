#pragma once
// Many sources read and compressed ahead of the writer on all cores.

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "crypto/AES256.h"
#include "package/FileRecords.h"
#include "platform/OrderedJobs.h"

namespace pakton {

// Prepares the records of many sources ahead of the writer on all cores, a few at a
// time so memory stays bounded, and hands them out in order.
class TRecordPipeline {
public:
  TRecordPipeline(std::shared_ptr<const TAES256> cipher, std::vector<TRecordSource> sources);
  // The sources made by the workers as they come to them, so that thousands of paths are not
  // all made before the first file is read. sourceOf must own what it uses.
  TRecordPipeline(std::shared_ptr<const TAES256> cipher, size_t count,
                  std::function<TRecordSource(size_t index)> sourceOf);
  // Returns at once, also while a worker is stuck on a source (a hung network mount): the
  // worker is left to finish on its own.
  ~TRecordPipeline();
  TRecordPipeline(const TRecordPipeline&) = delete;
  TRecordPipeline& operator=(const TRecordPipeline&) = delete;

  // Waits for record index (asked for in order) and hands it over, encrypted together with
  // the records behind it that are ready too.
  std::unique_ptr<TPreparedRecord> Take(size_t index);

private:
  TRecordPipeline(std::shared_ptr<const TAES256> cipher,
                  const std::shared_ptr<const std::vector<TRecordSource>>& sources);
  std::shared_ptr<const TAES256> FCipher;
  TOrderedJobs<std::unique_ptr<TPreparedRecord>> FJobs;
};

}  // namespace pakton
