/*
 * Writes log lines, a progress bar and error texts to two streams, and keeps the process-wide
 * cancel flag. The bar stays on its terminal line without a newline, so text output goes through
 * ClearBar first. The flag is set by the signal handler or by Request, and long work has to poll
 * CancelRequested to notice it.
 */
#include "Reporter.h"

#include <signal.h>

namespace pakton {

namespace {

constexpr int kBarWidth = 40;

// The handler does nothing but set this flag, as a signal may arrive in the middle of any other
// call.
volatile sig_atomic_t GCancelRequested = 0;

void OnInterrupt(int) { GCancelRequested = 1; }

}  // namespace

TReporter::TReporter(std::ostream& out, std::ostream& err, bool progressBar)
    : FOut(out), FErr(err), FProgressBar(progressBar) {}

void TReporter::ClearBar() {
  if (!FBarShown) return;
  FOut << "\r\033[K";
  FBarShown = false;
  // Forgets the percentage, so the next Progress call draws the bar again even at an unchanged
  // value.
  FLastPercent = -1;
}

void TReporter::Log(const std::string& line) {
  if (FLogKind == TLogKind::lkSilent) return;
  ClearBar();
  FOut << line << '\n' << std::flush;
}

void TReporter::Progress(int percent) {
  if (FLogKind == TLogKind::lkSilent || !FProgressBar) return;
  percent = percent < 0 ? 0 : percent > 100 ? 100 : percent;
  if (percent == FLastPercent) return;
  FLastPercent = percent;
  // Rounds down: 37 percent gives 37 * 40 / 100 = 14 signs and 26 blanks.
  const int filled = percent * kBarWidth / 100;
  FOut << "\r[" << std::string(static_cast<size_t>(filled), '#')
       << std::string(static_cast<size_t>(kBarWidth - filled), ' ') << "] " << percent << " %"
       << std::flush;
  FBarShown = true;
}

void TReporter::Done() {
  if (FLogKind == TLogKind::lkSilent) return;
  ClearBar();
  FOut << std::flush;
}

void TReporter::ShowError(const std::string& text) {
  if (FLogKind == TLogKind::lkSilent) return;
  ShowAlways(text);
}

void TReporter::ShowAlways(const std::string& text) {
  ClearBar();
  FOut << std::flush;
  FErr << text << '\n' << std::flush;
}

bool TReporter::CancelRequested() const { return TCancelRequest::Requested(); }

void TCancelRequest::InstallInterruptHandler() {
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND;  // the second Ctrl-C takes the default way out
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

bool TCancelRequest::Requested() { return GCancelRequested != 0; }

void TCancelRequest::Request() { GCancelRequested = 1; }

}  // namespace pakton
