#pragma once
// Start-up pieces every front end of the stub shares: the info text shown for a blank one,
// the proposed target folder and the program's title.

#include <filesystem>
#include <memory>
#include <string>

#include "StubPackage.h"
#include "StubPackageFile.h"
#include "look/WindowLook.h"

namespace pakton {

// The package in file with its clear sections, or nothing when the file is none (the
// caller then ends).
std::unique_ptr<TPackageFile> OpenPackageFile(const std::filesystem::path& file, TPackageSections& sections);

// The package's info text (RTF); a blank one becomes the built-in notice, none stays empty.
std::string InfoTextOf(const TPackageSections& sections);

// The text of an RTF document without its formatting; empty when it cannot be read.
std::string RtfToPlainText(const std::string& rtf);

// The documents folder (or with "TODESK" the desktop) and the package's name without extension.
std::filesystem::path ProposedTarget(const TControlWords& words, const std::filesystem::path& file);

// What the desktop calls the program: the product and the program file's own name.
std::string ApplicationTitle(const std::filesystem::path& programFile);

// The caption bar's text: the package's link text, or the maker's address framed.
std::string CaptionText(const TPackageSections& sections);

}  // namespace pakton
