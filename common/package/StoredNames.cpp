/*
 * Turns source paths into stored names for the writer and stored names back into paths below a
 * target folder for extraction. On the way in, StoredNamesOf picks full, relative or bare names.
 * On the way out, RelativeTargetOf reduces a name to plain components, and TTargetPaths makes the
 * folders and clears the file's place. Most of the work is done on code points, so a prefix or a
 * "?" counts characters and not UTF-8 bytes. The masks that exempt sources from compression are
 * parsed and matched here too.
 */
#include "package/StoredNames.h"

#include <algorithm>

#include "package/PackageFormat.h"
#include "package/WindowsNames.h"
#include "platform/Files.h"
#include "platform/PathText.h"
#include "platform/Unicode.h"

namespace pakton {

namespace {

constexpr char32_t kSeparator = U'\\';

// Any character before the colon counts as a drive letter.
bool HasDrive(std::u32string_view path) { return path.size() >= 2 && path[1] == U':'; }

// Control characters such as tabs and line breaks count as blank, too.
bool IsBlank(char32_t c) { return c <= U' '; }

std::u32string Decode(std::string_view text) { return Utf8ToCodePoints(text, TInvalidText::itReplace); }

// Empty parts are kept, so there is at least one part even for empty text: "\a\" gives "", "a" and
// "". RelativeTargetOf relies on this when it looks at the last part.
std::vector<std::u32string> SplitComponents(std::u32string_view path) {
  std::vector<std::u32string> parts;
  size_t start = 0;
  for (;;) {
    const size_t end = path.find(kSeparator, start);
    parts.emplace_back(path.substr(start, end == std::u32string_view::npos ? end : end - start));
    if (end == std::u32string_view::npos) return parts;
    start = end + 1;
  }
}

bool IsDotComponent(std::u32string_view part) { return part == U"." || part == U".."; }

// The stored name with "/" turned into "\" and every "." and ".." component removed.
std::u32string WithoutDotComponents(std::string_view storedName) {
  std::u32string name = Decode(storedName);
  std::replace(name.begin(), name.end(), U'/', kSeparator);
  std::u32string cleaned;
  bool first = true;
  for (const auto& part : SplitComponents(name)) {
    if (IsDotComponent(part)) continue;
    // The flag is needed because the first part may be empty. For "\a" a test for empty output
    // would lose the leading separator, and MapStoredName tells the name forms apart by it.
    if (!first) cleaned += kSeparator;
    cleaned += part;
    first = false;
  }
  return cleaned;
}

// The mapping of the stored-name forms onto a name below the target folder.
std::u32string MapStoredName(std::u32string_view name) {
  const size_t lastSeparator = name.rfind(kSeparator);
  if (lastSeparator == std::u32string_view::npos) return std::u32string(name);
  const size_t folderLength = lastSeparator + 1;
  // The folder part is counted with its separator, so up to three characters are dropped whole:
  // "C:\a.txt" gives "a.txt". Longer ones lose just their root: "C:\dir\a.txt" gives "dir\a.txt"
  // and "\home\ann\a.txt" gives "home\ann\a.txt".
  if (folderLength < 4) return std::u32string(name.substr(folderLength));
  if (HasDrive(name)) return std::u32string(name.substr(3));
  if (name[0] == kSeparator) return std::u32string(name.substr(1));
  return std::u32string(name);
}

}  // namespace

std::string StoredPathOf(std::string_view sourcePath) {
  std::string stored(sourcePath);
  std::replace(stored.begin(), stored.end(), '/', '\\');
  return stored;
}

std::string StoredFileNameOf(std::string_view storedPath) {
  const size_t lastSeparator = storedPath.rfind('\\');
  return std::string(lastSeparator == std::string_view::npos ? storedPath : storedPath.substr(lastSeparator + 1));
}

// For "\home\ann\a.txt" and "\home\anna\b.txt" the shared prefix is "\home\ann", nine characters.
// What remains is "\a.txt" and "a\b.txt"; the second gets a separator in front and becomes
// "\a\b.txt".
std::vector<std::string> RelativeNames(const std::vector<std::string>& storedPaths) {
  std::vector<std::u32string> paths;
  for (const auto& path : storedPaths) {
    std::u32string decoded = Decode(path);
    paths.push_back(HasDrive(decoded) ? decoded.substr(2) : decoded);
  }
  std::vector<std::string> names;
  if (paths.empty()) return names;

  const size_t lastSeparator = paths[0].rfind(kSeparator);
  // The prefix may not grow past the first path's folder, so that path keeps its whole file name
  // even when the same source is listed twice.
  const size_t folderLength = lastSeparator == std::u32string::npos ? 0 : lastSeparator;
  size_t prefix = 0;
  while (prefix < folderLength &&
         std::all_of(paths.begin(), paths.end(), [&](const std::u32string& path) {
           return prefix < path.size() && path[prefix] == paths[0][prefix];
         }))
    ++prefix;

  for (const auto& path : paths) {
    std::u32string name = path.substr(std::min(prefix, path.size()));
    if (prefix > 0 && (name.empty() || name[0] != kSeparator)) name.insert(name.begin(), kSeparator);
    names.push_back(CodePointsToUtf8(name));
  }
  return names;
}

std::vector<std::string> StoredNamesOf(const std::vector<std::string>& sourcePaths, bool savePathInfo,
                                       bool saveRelPath) {
  std::vector<std::string> stored;
  for (const auto& path : sourcePaths) stored.push_back(StoredPathOf(path));
  // A single source has no other path to be relative to. With both switches on it falls through to
  // the bare file name, as do all sources when savePathInfo is off.
  if (savePathInfo && saveRelPath && stored.size() >= 2) return RelativeNames(stored);
  if (savePathInfo && !saveRelPath) return stored;
  for (auto& name : stored) name = StoredFileNameOf(name);
  return stored;
}

// --- masks -------------------------------------------------------------------

TNotToCompressMasks::TNotToCompressMasks(std::string_view masks) {
  std::u32string text = Decode(masks);
  size_t start = 0;
  for (;;) {
    const size_t end = text.find(U' ', start);
    // Only a space splits. Other blanks are trimmed from the ends of a piece, so two masks with
    // just a line break between them stay one mask.
    std::u32string piece = text.substr(start, end == std::u32string::npos ? end : end - start);
    const auto first = std::find_if_not(piece.begin(), piece.end(), IsBlank);
    const auto last = std::find_if_not(piece.rbegin(), piece.rend(), IsBlank).base();
    // A piece of nothing but blanks leaves first at or behind last and is dropped, so double
    // spaces add no empty mask.
    if (first < last) FMasks.emplace_back(first, last);
    if (end == std::u32string::npos) break;
    start = end + 1;
  }
}

bool TNotToCompressMasks::Matches(std::string_view path) const {
  if (FMasks.empty()) return false;
  const std::u32string text = Decode(path);
  return std::any_of(FMasks.begin(), FMasks.end(),
                     [&](const std::u32string& mask) { return MatchesMask(mask, text); });
}

// starMask and starText remember the last "*" and where its run of text ends. On a mismatch that
// run grows by one character and the mask resumes after the star. For "*.zip" and "a.zip.zip" the
// first ".zip" fits but text is left over, so the run grows until the second ".zip" ends the text.
bool MatchesMask(std::u32string_view mask, std::u32string_view text) {
  // Greedy matching that backtracks only to the last "*": linear in practice, never exponential.
  size_t m = 0, t = 0, starMask = std::u32string_view::npos, starText = 0;
  while (t < text.size()) {
    if (m < mask.size() && (mask[m] == U'?' || (mask[m] != U'*' && mask[m] == text[t]))) {
      ++m;
      ++t;
    } else if (m < mask.size() && mask[m] == U'*') {
      starMask = m++;
      starText = t;
    } else if (starMask != std::u32string_view::npos) {
      m = starMask + 1;
      t = ++starText;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == U'*') ++m;
  // The whole text is used up here; it is a match if nothing but stars was left in the mask.
  return m == mask.size();
}

// --- target paths --------------------------------------------------------------

std::filesystem::path RelativeTargetOf(std::string_view storedName, bool windowsNames) {
  const std::u32string mapped = MapStoredName(WithoutDotComponents(storedName));
  std::vector<std::u32string> parts = SplitComponents(mapped);
  // Taken before empty parts are erased: "dir\" ends in an empty part and so has no file name,
  // which would no longer show afterwards.
  const bool endsWithName = !parts.back().empty();
  // Dot components are removed a second time because the mapping can uncover one: "C:x..\f.txt"
  // loses its first three characters and becomes "..\f.txt".
  std::erase_if(parts, [](const std::u32string& part) { return part.empty() || IsDotComponent(part); });
  // The mapping takes off one root. "\C:\dir\a.txt" still starts with "C:" after it, and that part
  // goes here.
  if (!parts.empty() && parts.front().size() == 2 && HasDrive(parts.front())) parts.erase(parts.begin());
  const bool hasNul = std::any_of(parts.begin(), parts.end(),
                                  [](const std::u32string& part) { return part.find(U'\0') != std::u32string::npos; });
  if (parts.empty() || !endsWithName || hasNul) throw EPackageError("Invalid file name in package");
  // An absolute right-hand side would make "/=" discard the path built so far. The parts were
  // split at both separators, so none of them begins with one.
  std::filesystem::path relative;
  for (const auto& part : parts)
    relative /= PathFromUtf8(CodePointsToUtf8(windowsNames ? WindowsSafeComponent(part) : part));
  return relative;
}

std::filesystem::path RelativeTargetOf(std::string_view storedName) {
  return RelativeTargetOf(storedName, UsesWindowsFileNames());
}

std::filesystem::path TargetPathOf(const std::filesystem::path& targetFolder, std::string_view storedName) {
  return TTargetPaths(targetFolder).Of(storedName);
}

std::filesystem::path TTargetPaths::Of(std::string_view storedName) {
  const std::filesystem::path relative = RelativeTargetOf(storedName);
  const std::filesystem::path target = FTargetFolder / relative;
  const std::filesystem::path::string_type folder = target.parent_path().native();
  if (!FReady.contains(folder)) {
    // The target folder is the caller's choice and may itself be reached through a link. The
    // stricter rule holds for the folders below it, which come from the stored name.
    std::filesystem::create_directories(FTargetFolder);
    std::filesystem::path current = FTargetFolder;
    // Stops before the last element, the file name. There is at least one element, because
    // RelativeTargetOf throws rather than return an empty path.
    for (auto part = relative.begin(); std::next(part) != relative.end(); ++part) {
      current /= *part;
      MakeFolderNoFollow(current);
    }
    // Entered after the loop has succeeded, so a folder whose creation threw is tried again for
    // its next file.
    FReady.insert(folder);
  }
  // Done for each file, also in a folder that is already known, because the link would sit at the
  // file's own name.
  RemoveSymbolicLink(target);
  return target;
}

}  // namespace pakton
