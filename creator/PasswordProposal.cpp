#include "creator/PasswordProposal.h"

#include <algorithm>

#include "creator/OwnCharacterSet.h"
#include "creator/PasswordGeneration.h"

namespace pakton {

namespace {

int GroupedLength(const TGeneratorSettings& settings) {
  const int length = settings.PwdLength();
  return settings.Seperator ? length + (length - 1) / settings.Seperatorlength() : length;
}

}  // namespace

TGeneratorSettings FittedGeneratorSettings(const TGeneratorSettings& settings) {
  TGeneratorSettings fitted = settings;
  fitted.Personal = CleanCharacterSet(settings.Personal);
  // Only the generated length matters here; the minimum must not hold it above the field.
  fitted.SetPwdMinLength(1);
  for (int length = std::min(settings.PwdLength(), kPasswordFieldLength); length >= 1; --length) {
    fitted.SetPwdLength(length);
    fitted.SetSeperatorlength(settings.Seperatorlength());
    if (GroupedLength(fitted) <= kPasswordFieldLength) break;
  }
  // A grouped password shorter than the minimum would not be accepted on the page.
  if (fitted.PwdLength() < std::min(settings.PwdMinLength(), kPasswordFieldLength)) {
    fitted.Seperator = false;
    fitted.SetPwdLength(std::min(settings.PwdLength(), kPasswordFieldLength));
  }
  return fitted;
}

TPasswordProposal ProposePassword(const TGeneratorSettings& settings) {
  if (OwnSetUnusable(settings.Personal)) return {{}, kOwnSetUnusableMessage};
  return {GeneratePassword(FittedGeneratorSettings(settings)), {}};
}

}  // namespace pakton
