#include "package/KeyTable.h"

#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

#include "crypto/Base64.h"
#include "crypto/KeyDerivation.h"
#include "documents/VMXMLSimple.h"

namespace pakton {

namespace {

// Runs job(0) .. job(count - 1) on all cores while the caller takes the results in
// order; jobs not yet started when the caller is done are never run.
template <class TResult>
class TOrderedJobs {
public:
  TOrderedJobs(size_t count, std::function<TResult(size_t)> job)
      : FJob(std::move(job)), FResults(count), FDone(count), FErrors(count) {
    const size_t threads = std::min<size_t>(std::max(1u, std::thread::hardware_concurrency()), count);
    for (size_t i = 0; i < threads; ++i) FThreads.emplace_back([this] { Work(); });
  }
  ~TOrderedJobs() {
    FNext = FResults.size();
    for (auto& thread : FThreads) thread.join();
  }
  TOrderedJobs(const TOrderedJobs&) = delete;
  TOrderedJobs& operator=(const TOrderedJobs&) = delete;

  TResult& Wait(size_t index) {
    std::unique_lock lock(FMutex);
    FChanged.wait(lock, [&] { return static_cast<bool>(FDone[index]); });
    if (FErrors[index]) std::rethrow_exception(FErrors[index]);
    return FResults[index];
  }

private:
  void Work() {
    for (size_t index; (index = FNext++) < FResults.size();) {
      std::exception_ptr error;
      TResult result{};
      try {
        result = FJob(index);
      } catch (...) {
        error = std::current_exception();
      }
      std::lock_guard lock(FMutex);
      FResults[index] = std::move(result);
      FErrors[index] = error;
      FDone[index] = 1;
      FChanged.notify_all();
    }
  }

  std::function<TResult(size_t)> FJob;
  std::vector<TResult> FResults;
  std::vector<char> FDone;
  std::vector<std::exception_ptr> FErrors;
  std::atomic<size_t> FNext{0};
  std::mutex FMutex;
  std::condition_variable FChanged;
  std::vector<std::thread> FThreads;
};

void Notify(const TPercentEvent& progress, int percent) {
  if (progress) progress(percent);
}

TXmlNode* FindTable(TXmlVMSimple& document) {
  TXmlNode* root = document.DocumentElement();
  return root ? root->Find("TABLE") : nullptr;
}

}  // namespace

std::string BuildKeyTable(const std::vector<std::string>& passwords, std::span<const uint8_t> masterKey,
                          const TPercentEvent& progress) {
  Notify(progress, 0);
  TXmlVMSimple document;
  document.SetText(kKeyTableSkeleton);
  TXmlNode* root = document.ChildNodes().Find("Root");
  if (!root) return {};
  TXmlNode* table = root->AddChild("TABLE");

  // Entries are independent: they are made on all cores and reported in list order.
  TOrderedJobs<TKeyTableEntry> entries(passwords.size(), [&](size_t index) {
    return MakeKeyTableEntry(passwords[index], masterKey);
  });
  const auto count = static_cast<int64_t>(passwords.size());
  for (int64_t k = 1; k <= count; ++k) {
    Notify(progress, PercentDone(k, count));
    TKeyTableEntry& entry = entries.Wait(static_cast<size_t>(k - 1));
    const TWipeOnExit wipeEM(entry.EM);
    TXmlNode* node = table->AddChild("ENTRY");
    node->AddChild("SALT")->SetText(Base64EncodeBytes(entry.SALT));
    node->AddChild("EM")->SetText(Base64EncodeBytes(entry.EM));
    node->AddChild("CHECK")->SetText(Base64EncodeBytes(entry.CHECK));
  }
  return document.Text();
}

bool HasKeyTable(std::string_view keyTable) {
  TXmlVMSimple document;
  document.SetText(keyTable);
  return FindTable(document) != nullptr;
}

std::optional<TBytes> FindMasterKey(std::string_view keyTable, std::string_view typedPassword,
                                    const std::function<void()>& betweenEntries) {
  TXmlVMSimple document;
  document.SetText(keyTable);
  TXmlNode* table = FindTable(document);
  if (!table) return std::nullopt;
  std::vector<TKeyTableEntry> entries;
  for (const TXmlNode* node : table->ChildNodes()) {
    if (node->NodeType() != TXmlNodeType::ntElement || node->Name() != "ENTRY") continue;
    const TXmlNode* salt = node->Find("SALT");
    const TXmlNode* em = node->Find("EM");
    const TXmlNode* check = node->Find("CHECK");
    if (!salt || !em || !check) continue;
    entries.push_back({Base64DecodeToBytes(salt->Text()), Base64DecodeToBytes(em->Text()),
                       Base64DecodeToBytes(check->Text())});
  }
  // Entries are tried on all cores; the first in document order that opens wins.
  TOrderedJobs<std::optional<TBytes>> opened(entries.size(), [&](size_t index) {
    return OpenKeyTableEntry(typedPassword, entries[index]);
  });
  for (size_t i = 0; i < entries.size(); ++i) {
    std::optional<TBytes>& masterKey = opened.Wait(i);
    if (betweenEntries) betweenEntries();
    if (masterKey) return std::move(masterKey);
  }
  return std::nullopt;
}

}  // namespace pakton
