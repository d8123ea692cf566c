/*
 * Turns the values of an accepted TCommand into loaded data. Load walks the flags in TSwitch order
 * and hands each set one to LoadSwitch, whose helpers fill their own part of TLoadedCommand; the
 * first false stops the walk. Helpers report through Fail, which shows the message and returns
 * false, so one return statement both reports and aborts. Exceptions from reading files become
 * such messages in the helper that met them. Passwords and the confidential message pass through
 * plain strings, which are wiped once copied into secret strings.
 */
#include "CommandLoader.h"

#include <exception>
#include <string_view>
#include <system_error>

#include "creation/SourceScan.h"
#include "creation/WriterAssembly.h"
#include "passwords/PasswordLists.h"
#include "passwords/PasswordText.h"
#include "passwords/SUPasswords.h"
#include "platform/Errors.h"
#include "platform/Text.h"

namespace pakton {

namespace {

// At most this many passwords go into the one package of GENS.
constexpr int kGensLimit = 1000;

}  // namespace

TCommandLoader::TCommandLoader(TCreationReporter& reporter, TThemeFolders themes)
    : FReporter(reporter), FThemes(std::move(themes)) {}

bool TCommandLoader::Fail(const std::string& message) {
  FReporter.ShowError(message);
  return false;
}

bool TCommandLoader::Load(const TCommand& command, TLoadedCommand& loaded) {
  // The walk ends at swWAV, so COF, CLO and OS, which follow it in the enum, have nothing loaded
  // here.
  for (int index = 0; index <= swWAV; ++index)
    if (command.bParams[index] && !LoadSwitch(static_cast<TSwitch>(index), command, loaded))
      return false;
  if (command.Has(swII) && !IsInstallerStartFile(command.paraExecute))
    return Fail("Option Installer ist ausgewählt, die gewählte Datei ist aber nicht\nausführbar!");
  return true;
}

bool TCommandLoader::LoadSwitch(TSwitch index, const TCommand& command, TLoadedCommand& loaded) {
  switch (index) {
    // PLL and PLS fall to the default; Apply has set swPL for them as well, so their file is read
    // once, here.
    case swPL:
      return LoadPasswordList(command, loaded);
    case swS:
    case swSR:
    case swSL:
    case swSLR:
      return LoadSources(command, loaded);
    case swJ:
      return LoadJob(command, loaded);
    case swTH:
      return LoadTheme(command, loaded);
    case swTxt:
      return LoadLines(command.paraMessage, loaded.QuestionLines,
                       "Fehler beim Lesen der Nachrichtendatei!");
    case swNC:
      return LoadNotToCompress(command, loaded);
    case swGEN:
      // The -1 means no upper limit, since GeneratePasswordList applies a limit only from 0 up.
      return GeneratePasswordList(command, -1, loaded);
    case swERTF:
      return LoadSecretLines(command.paraERTF, loaded.EncryptedLines,
                       "Fehler beim Lesen der zu verschlüsselnden Nachrichtendatei!");
    case swGENS:
      return GeneratePasswordList(command, kGensLimit, loaded);
    case swWAV:
      loaded.WaveFile = command.paraWAV;
      return true;
    default:  // the control-script address is checked, never stored
      return true;
  }
}

bool TCommandLoader::LoadPasswordList(const TCommand& command, TLoadedCommand& loaded) {
  // The flag also stands for the generated kinds, which are made later in switch order.
  if (command.Has(swGEN) || command.Has(swGENS)) return true;
  return LoadSecretLines(command.paraPasswordList, loaded.PasswordList, "Fehler beim Laden der Passwortliste");
}

bool TCommandLoader::LoadLines(const std::string& file, std::vector<std::string>& lines,
                               const char* failure) {
  try {
    // When ReadListLines throws, the assignment does not happen and lines keeps its former
    // content.
    lines = ReadListLines(file);
  } catch (const std::exception&) {
    return Fail(failure);
  }
  return true;
}

// The lines go straight into secret strings; the plain copies read from the file are wiped.
bool TCommandLoader::LoadSecretLines(const std::string& file, TSecretStrings& lines, const char* failure) {
  std::vector<std::string> plain;
  // After a failed read plain is empty, so the loop does nothing and lines ends up empty while
  // false is returned.
  const bool loaded = LoadLines(file, plain, failure);
  lines.clear();
  lines.reserve(plain.size());
  for (std::string& line : plain) {
    lines.emplace_back(line);
    // Wiped only after the secret string has been built from it; the other way round would store
    // wiped text.
    SecureWipe(line);
  }
  return loaded;
}

bool TCommandLoader::LoadSources(const TCommand& command, TLoadedCommand& loaded) {
  // S/SR and SL/SLR may both be given: the S sources, then the list's. Every switch of the
  // group comes here, so the list starts anew each time.
  std::vector<std::string>& sources = loaded.SourceList;
  sources.clear();
  if (command.Has(swS) || command.Has(swSR)) {
    std::string_view pieces = command.paraSource;
    while (!pieces.empty()) {
      const size_t semicolon = pieces.find(';');
      AddSourcePiece(pieces.substr(0, semicolon), command.Has(swSR), sources);
      // For "a;b;" the last semicolon goes with b and the empty rest ends the loop. Without a
      // semicolon the whole rest is removed; npos + 1 would wrap to 0 and the loop would never
      // end.
      pieces.remove_prefix(semicolon == std::string_view::npos ? pieces.size() : semicolon + 1);
    }
  }
  if (command.Has(swSL) || command.Has(swSLR)) {
    std::vector<std::string> lines;
    if (!LoadLines(command.paraSourceliste, lines, "Fehler beim Laden der Quelldateiliste"))
      return false;
    // List lines are not split at semicolons, and SLR rather than SR sets their flag.
    for (const std::string& line : lines) AddSourcePiece(line, command.Has(swSLR), sources);
  }
  return !sources.empty() || Fail("Fehler Quellliste leer!");
}

bool TCommandLoader::LoadJob(const TCommand& command, TLoadedCommand& loaded) {
  try {
    loaded.Job.ReadFromFile(command.paraJob);
  } catch (const std::exception&) {
    return Fail("Jobdatei nicht gültig!");
  }
  // Apply sets swPL for generated lists too, so a job without a password passes here although GEN
  // and GENS run later in the walk.
  if (loaded.Job.Password().empty() && !command.HasPasswordSwitch())
    return Fail("Jobdatei enthält kein Passwort!");
  return true;
}

bool TCommandLoader::LoadTheme(const TCommand& command, TLoadedCommand& loaded) {
  try {
    const std::filesystem::path given = command.paraTheme;
    std::error_code error;
    // An existing file wins over the themes folders; when Find has no answer, the path below
    // Shared is tried, and a failed read ends in the message below.
    const auto file = std::filesystem::is_regular_file(given, error)
                          ? given
                          : FThemes.Find(given).value_or(FThemes.Shared / given);
    loaded.Theme.ReadFromFile(file);
    // The theme is named after the file found and not after the argument: dir/blue.x yields blue.
    loaded.Theme.SetThemeName(file.stem().string());
  } catch (const std::exception&) {
    return Fail("Fehler beim Lesen der Themen-Datei!");
  }
  return true;
}

bool TCommandLoader::LoadNotToCompress(const TCommand& command, TLoadedCommand& loaded) {
  std::vector<std::string> masks;
  if (!LoadLines(command.paraNoCompression, masks,
                 "Fehler beim Lesen der Nicht-Komprimieren-Liste!"))
    return false;
  loaded.NotToCompress.clear();
  // The masks *.zip and *.jpg become "*.zip *.jpg ", built anew on each load.
  for (const std::string& mask : masks) loaded.NotToCompress.append(mask).append(" ");
  return true;
}

bool TCommandLoader::GeneratePasswordList(const TCommand& command, int limit,
                                          TLoadedCommand& loaded) {
  loaded.Generator = ParseGeneratorRequest(command.paraPasswordList);
  const TGenerator& request = loaded.Generator;
  try {
    loaded.PasswordList.clear();
    FReporter.Log("Generiere Passwortliste");
    // GENS makes 1000 passwords when 5000 are requested and 20 when 20 are; GEN uses the request
    // as it is. A count of 0, which ParseGeneratorRequest sets for an unreadable number, yields an
    // empty list and no error.
    const int count = limit >= 0 && limit < request.Anzahl ? limit : request.Anzahl;
    Generate(request, count, loaded.PasswordList);
    FReporter.Done();
  } catch (const std::exception& error) {
    // Done is called on the failing path too, so the reporter gets it after the log entry either
    // way.
    FReporter.Done();
    // GENS adds the reason, GEN does not.
    return Fail(limit < 0 ? std::string("Fehler beim Generieren der Passwortliste")
                          : "Fehler beim Generieren der Passwortliste" + std::string(error.what()));
  }
  return true;
}

void TCommandLoader::Generate(const TGenerator& request, int count, TSecretStrings& passwords) {
  TSUPasswordGenerator generator;
  // Custom characters replace the four classes completely; if the flag is set but the text is
  // blank, the classes apply instead.
  const bool useCustom = request.bUserDefined && !Trim(request.UseDefinedSigns).empty();
  generator.SetUseCustomChars(useCustom);
  generator.SetCustomChars(useCustom ? request.UseDefinedSigns : std::string());
  generator.SetUseUpperCase(request.bBigLetters && !useCustom);
  generator.SetUseLowerCase(request.bSmallLetters && !useCustom);
  generator.SetUseDigits(request.bNumbers && !useCustom);
  generator.SetUseSymbols(request.bSpecialChars && !useCustom);
  for (int k = 1; k <= count; ++k) {
    FReporter.Log("Generiere Passwort " + std::to_string(k));
    std::string password = generator.Generate(request.Laenge);
    // Declared before the grouping, so its destructor also runs when the separator check below
    // throws.
    const TWipeOnExit wipe(password);
    if (request.seperator) {
      // The request sa=0 arrives here as SepAfter 0 and aborts the whole list.
      if (request.SepAfter < 1) throw EPaktonError("Trennzeichen nach 0 Zeichen");
      std::string grouped = GroupWithSeparator(password, std::string(1, *request.seperator), request.SepAfter);
      // The ungrouped text is wiped before the swap, because afterwards it would sit in grouped,
      // which wipe was not built on.
      SecureWipe(password);
      password.swap(grouped);
    }
    passwords.emplace_back(password);
    // Integer division: 1 of 3 reports 33 and the last password 100; count is above 0 whenever
    // this line runs.
    FReporter.Progress(100 * k / count);
  }
}

}  // namespace pakton
