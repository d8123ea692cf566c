/*
 * Turns a mail draft into an xdg-email command line and starts it. Optional parts are left out
 * when empty, and the main recipients come last as bare arguments, after the options.
 */
#include "platform/Mail.h"

#include "platform/Process.h"
#include "platform/Shell.h"

namespace pakton {

std::vector<std::string> MailArguments(const TMailDraft& draft) {
  std::vector<std::string> args{"xdg-email", "--utf8"};
  if (!draft.Subject.empty()) args.insert(args.end(), {"--subject", draft.Subject});
  if (!draft.Body.empty()) args.insert(args.end(), {"--body", draft.Body});
  for (const auto& [option, addresses] : {std::pair{"--cc", &draft.Cc}, {"--bcc", &draft.Bcc}})
    for (const auto& address : *addresses)
      if (IsPlainMailAddress(address)) args.insert(args.end(), {option, address});
  // Made absolute, so the path does not depend on the folder the composer runs in.
  for (const auto& file : draft.Attachments)
    args.insert(args.end(), {"--attach", std::filesystem::absolute(file).string()});
  for (const auto& to : draft.To)
    if (IsPlainMailAddress(to)) args.push_back(to);
  return args;
}

bool ComposeMail(const TMailDraft& draft, std::chrono::milliseconds patience) {
  return FindProgram("xdg-email") && LaunchAndWatch(MailArguments(draft), patience);
}

}  // namespace pakton
