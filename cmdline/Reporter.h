#pragma once
// Where paktoncmd reports: the terminal stands in for the report window. Screen mode
// writes one log line per announcement to standard output, a progress bar when that is a
// terminal, and error texts to standard error; silent mode writes nothing.

#include <ostream>
#include <string>

#include "creation/CreationReporter.h"

namespace pakton {

enum class TLogKind { lkScreen, lkSilent };

class TReporter : public TCreationReporter {
public:
  // progressBar: draw the bar on out (only sensible when out is a terminal).
  TReporter(std::ostream& out, std::ostream& err, bool progressBar);

  TLogKind LogKind() const { return FLogKind; }
  void SetLogKind(TLogKind kind) { FLogKind = kind; }

  void Log(const std::string& line) override;
  // 0..100; a bar on a terminal, nothing otherwise (the log lines tell the steps).
  void Progress(int percent) override;
  void ShowError(const std::string& text) override;
  // Clears the bar.
  void Done() override;
  // Ctrl-C, see TCancelRequest.
  bool CancelRequested() const override;
  // Shown in every mode: something the user must fix before any run can work.
  void ShowAlways(const std::string& text);

private:
  void ClearBar();

  std::ostream& FOut;
  std::ostream& FErr;
  bool FProgressBar;
  bool FBarShown = false;
  int FLastPercent = -1;
  TLogKind FLogKind = TLogKind::lkScreen;
};

// Ctrl-C asks for a cancel instead of killing the program, so the package being written is
// removed; a second Ctrl-C ends the program at once. The request is never withdrawn.
class TCancelRequest {
public:
  static void InstallInterruptHandler();
  static bool Requested();
  static void Request();
};

}  // namespace pakton
