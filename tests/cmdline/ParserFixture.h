#pragma once
// A command-line parser under test: it works in a private current folder and its
// messages are collected instead of shown.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WorkingDir.h"
#include "CommandLine.h"

namespace pakton::test {

class TParserTest : public ::testing::Test {
protected:
  bool Parse(const std::vector<std::string>& args) {
    Shown.clear();
    TCommandParser parser(TThemeFolders{.Shared = Work / "themes"},
                          [this](const std::string& m) { Shown.push_back(m); });
    return parser.ParseCommandLine(args, Command);
  }

  TWorkingDir Work;
  TCommand Command;
  std::vector<std::string> Shown;
};

}  // namespace pakton::test
