#include "package/KeyTable.h"

#include <atomic>
#include <functional>
#include <memory>

#include "crypto/Base64.h"
#include "crypto/KeyDerivation.h"
#include "documents/VMXMLSimple.h"
#include "platform/OrderedJobs.h"

namespace pakton {

namespace {

void Notify(const TPercentEvent& progress, int percent) {
  if (progress) progress(percent);
}

TXmlNode* FindTable(TXmlVMSimple& document) {
  TXmlNode* root = document.DocumentElement();
  return root ? root->Find("TABLE") : nullptr;
}

// What the entry jobs read. They own it together with the caller, as a job may outlive the
// call that started it (TOrderedJobs leaves a running job behind); the secrets are wiped when
// the last of them lets go.
struct TBuildInputs {
  TSecretStrings Passwords;
  TSecretBytes MasterKey;
};

struct TOpenInputs {
  TSecretString Typed;
  std::vector<TKeyTableEntry> Entries;
};

}  // namespace

std::string BuildKeyTable(const TSecretStrings& passwords, std::span<const uint8_t> masterKey,
                          const TPercentEvent& progress) {
  Notify(progress, 0);
  TXmlVMSimple document;
  document.SetText(kKeyTableSkeleton);
  TXmlNode* root = document.ChildNodes().Find("Root");
  if (!root) return {};
  TXmlNode* table = root->AddChild("TABLE");

  // Entries are independent: they are made on all cores and reported in list order.
  const auto inputs = std::make_shared<const TBuildInputs>(
      TBuildInputs{passwords, TSecretBytes(masterKey.begin(), masterKey.end())});
  TOrderedJobs<TKeyTableEntry> entries(passwords.size(), [inputs](size_t index, const std::atomic<bool>&) {
    return MakeKeyTableEntry(inputs->Passwords[index], inputs->MasterKey);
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

std::optional<TSecretBytes> FindMasterKey(std::string_view keyTable, std::string_view typedPassword,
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
  const size_t count = entries.size();
  const auto inputs =
      std::make_shared<const TOpenInputs>(TOpenInputs{TSecretString(typedPassword), std::move(entries)});
  TOrderedJobs<std::optional<TSecretBytes>> opened(count, [inputs](size_t index, const std::atomic<bool>&) {
    return OpenKeyTableEntry(inputs->Typed, inputs->Entries[index]);
  });
  for (size_t i = 0; i < count; ++i) {
    std::optional<TSecretBytes>& masterKey = opened.Wait(i);
    if (betweenEntries) betweenEntries();
    if (masterKey) return std::move(masterKey);
  }
  return std::nullopt;
}

}  // namespace pakton
