/*
 * Packs one password or a list into the job's single text and unpacks it, with a comma as the sign
 * of comma text.
 */
#include "creator/JobPasswords.h"

#include "documents/USDFJobEx.h"

namespace pakton {

std::string JobPasswordText(bool include, const std::string& field, const std::vector<std::string>& list) {
  if (!include) return {};
  if (!list.empty()) return ToCommaText(list);
  return field.find(',') == std::string::npos ? field : ToCommaText({field});
}

TJobPasswords SplitJobPassword(const std::string& text) {
  if (text.find(',') == std::string::npos) return {text, {}};
  std::vector<std::string> items = FromCommaText(text);
  // The quoted text "a,b" gives one item, the unquoted a,b two.
  if (items.size() == 1) return {items.front(), {}};
  return {{}, std::move(items)};
}

}  // namespace pakton
