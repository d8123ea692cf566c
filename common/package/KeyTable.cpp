#include "package/KeyTable.h"

#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

#include "crypto/Base64.h"
#include "crypto/KeyDerivation.h"
#include "documents/VMXMLSimple.h"

namespace pakton {

namespace {

// Makes the entries on worker threads while the caller reports them in order.
class TEntryWorkers {
public:
  TEntryWorkers(const std::vector<std::string>& passwords, std::span<const uint8_t> masterKey)
      : FPasswords(passwords), FMasterKey(masterKey), FEntries(passwords.size()), FDone(passwords.size()),
        FErrors(passwords.size()) {
    const size_t threads = std::min<size_t>(std::max(1u, std::thread::hardware_concurrency()), passwords.size());
    for (size_t i = 0; i < threads; ++i) FThreads.emplace_back([this] { Work(); });
  }
  ~TEntryWorkers() {
    FNext = FPasswords.size();  // stops the workers after their current entry
    for (auto& thread : FThreads) thread.join();
    for (auto& entry : FEntries) {
      SecureWipe(entry.EM);
      SecureWipe(entry.CHECK);
    }
  }
  TEntryWorkers(const TEntryWorkers&) = delete;
  TEntryWorkers& operator=(const TEntryWorkers&) = delete;

  const TKeyTableEntry& Wait(size_t index) {
    std::unique_lock lock(FMutex);
    FChanged.wait(lock, [&] { return static_cast<bool>(FDone[index]); });
    if (FErrors[index]) std::rethrow_exception(FErrors[index]);
    return FEntries[index];
  }

private:
  void Work() {
    for (size_t index; (index = FNext++) < FPasswords.size();) {
      try {
        FEntries[index] = MakeKeyTableEntry(FPasswords[index], FMasterKey);
      } catch (...) {
        FErrors[index] = std::current_exception();
      }
      std::lock_guard lock(FMutex);
      FDone[index] = 1;
      FChanged.notify_all();
    }
  }

  const std::vector<std::string>& FPasswords;
  std::span<const uint8_t> FMasterKey;
  std::vector<TKeyTableEntry> FEntries;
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

  TEntryWorkers workers(passwords, masterKey);
  const auto count = static_cast<int64_t>(passwords.size());
  for (int64_t k = 1; k <= count; ++k) {
    Notify(progress, PercentDone(k, count));
    const TKeyTableEntry& entry = workers.Wait(static_cast<size_t>(k - 1));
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

std::optional<TBytes> FindMasterKey(std::string_view keyTable, std::string_view typedPassword) {
  TXmlVMSimple document;
  document.SetText(keyTable);
  TXmlNode* table = FindTable(document);
  if (!table) return std::nullopt;
  for (size_t i = 0; i < table->ChildNodes().Count(); ++i) {
    const TXmlNode* node = table->ChildNodes().Get(i);
    if (node->NodeType() != TXmlNodeType::ntElement || node->Name() != "ENTRY") continue;
    const TXmlNode* salt = node->Find("SALT");
    const TXmlNode* em = node->Find("EM");
    const TXmlNode* check = node->Find("CHECK");
    if (!salt || !em || !check) continue;
    const TKeyTableEntry entry{Base64DecodeToBytes(salt->Text()), Base64DecodeToBytes(em->Text()),
                               Base64DecodeToBytes(check->Text())};
    if (auto masterKey = OpenKeyTableEntry(typedPassword, entry)) return masterKey;
  }
  return std::nullopt;
}

}  // namespace pakton
