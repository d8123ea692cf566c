#include "platform/Mail.h"

#include <windows.h>
#include <mapi.h>

#include "platform/PathText.h"

// Simple MAPI: the user's mail program shows the draft for sending.

namespace pakton {

namespace {

std::wstring Wide(const std::string& text) { return PathFromUtf8(text).wstring(); }

// The UTF-16 forms of Simple MAPI (Windows 8 and later), which the cross headers lack.
struct TMapiRecipient {
  ULONG Reserved, RecipClass;
  PWSTR Name, Address;
  ULONG EntryIdSize;
  void* EntryId;
};
struct TMapiFile {
  ULONG Reserved, Flags, Position;
  PWSTR PathName, FileName;
  void* FileType;
};
struct TMapiMessage {
  ULONG Reserved;
  PWSTR Subject, NoteText, MessageType, DateReceived, ConversationId;
  FLAGS Flags;
  TMapiRecipient* Originator;
  ULONG RecipCount;
  TMapiRecipient* Recips;
  ULONG FileCount;
  TMapiFile* Files;
};
using TMapiSendMail = ULONG(WINAPI*)(LHANDLE, ULONG_PTR, TMapiMessage*, FLAGS, ULONG);

// The mail program the user or the machine chose; without one, Simple MAPI would show a box
// of its own instead of ours.
bool MailClientInstalled() {
  for (const HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
    wchar_t name[256] = L"";
    DWORD size = sizeof name;
    if (::RegGetValueW(root, L"Software\\Clients\\Mail", nullptr, RRF_RT_REG_SZ, nullptr, name, &size) ==
            ERROR_SUCCESS &&
        name[0] != L'\0')
      return true;
  }
  return false;
}

}  // namespace

bool ComposeMail(const TMailDraft& draft, std::chrono::milliseconds) {
  if (!MailClientInstalled()) return false;
  const HMODULE mapi = ::LoadLibraryW(L"mapi32.dll");
  if (!mapi) return false;
  const auto send = reinterpret_cast<TMapiSendMail>(
      reinterpret_cast<void*>(::GetProcAddress(mapi, "MAPISendMailW")));
  ULONG result = MAPI_E_FAILURE;
  if (send) {
    std::vector<std::wstring> addresses, paths, names;
    for (const auto& to : draft.To)
      if (IsPlainMailAddress(to)) addresses.push_back(L"SMTP:" + Wide(to));
    for (const auto& file : draft.Attachments) {
      paths.push_back(std::filesystem::absolute(file).wstring());
      names.push_back(file.filename().wstring());
    }
    std::vector<TMapiRecipient> recipients(addresses.size());
    for (size_t i = 0; i < addresses.size(); ++i) {
      recipients[i].RecipClass = MAPI_TO;
      recipients[i].Name = addresses[i].data() + 5;
      recipients[i].Address = addresses[i].data();
    }
    std::vector<TMapiFile> files(paths.size());
    for (size_t i = 0; i < paths.size(); ++i) {
      files[i].Position = static_cast<ULONG>(-1);
      files[i].PathName = paths[i].data();
      files[i].FileName = names[i].data();
    }
    std::wstring subject = Wide(draft.Subject), body = Wide(draft.Body);
    TMapiMessage message{};
    message.Subject = subject.data();
    message.NoteText = body.data();
    message.RecipCount = static_cast<ULONG>(recipients.size());
    message.Recips = recipients.empty() ? nullptr : recipients.data();
    message.FileCount = static_cast<ULONG>(files.size());
    message.Files = files.empty() ? nullptr : files.data();
    result = send(0, 0, &message, MAPI_DIALOG | MAPI_LOGON_UI, 0);
  }
  ::FreeLibrary(mapi);
  // The user closing the draft unsent still reached a mail program.
  return result == SUCCESS_SUCCESS || result == MAPI_USER_ABORT;
}

}  // namespace pakton
