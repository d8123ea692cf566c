/*
 * Configures a generator from the settings, draws one password and groups it if wanted.
 */
#include "creator/PasswordGeneration.h"

#include "passwords/PasswordText.h"
#include "passwords/SUPasswords.h"
#include "platform/Text.h"

namespace pakton {

std::string GeneratePassword(const TGeneratorSettings& settings) {
  TSUPasswordGenerator generator;
  const std::string own(Trim(settings.Personal));
  // A non-blank own set switches all four classes off, so the two sources do not mix.
  const bool classes = own.empty();
  generator.SetCustomChars(own);
  generator.SetUseCustomChars(!classes);
  generator.SetUseUpperCase(classes && settings.Big);
  generator.SetUseLowerCase(classes && settings.Small);
  generator.SetUseDigits(classes && settings.Number);
  generator.SetUseSymbols(classes && settings.Special);
  generator.SetDefaultLength(settings.PwdLength());
  const std::string password = generator.Generate();
  // Grouping follows the drawing, so the "-" come on top of the set length.
  return settings.Seperator ? GroupWithSeparator(password, "-", settings.Seperatorlength()) : password;
}

}  // namespace pakton
