/*
 * Feeds a reporter with two string streams in place of a terminal and compares the exact bytes it
 * leaves there, control sequences included. The last test leaves the streams aside and raises a
 * real SIGINT in the test process, so it works on process-wide state: the signal action and the
 * cancel flag.
 */
#include "Reporter.h"

#include <signal.h>

#include <sstream>

#include <gtest/gtest.h>

namespace pakton {
namespace {

struct TReporterFixture {
  std::ostringstream Out;
  std::ostringstream Err;
};

TEST(ReporterTest, ScreenModeLogsLinesBarAndErrors) {
  TReporterFixture f;
  TReporter reporter(f.Out, f.Err, true);
  reporter.Log("Erzeuge Schlüsseltabelle");
  reporter.Progress(50);
  reporter.Progress(50);  // unchanged: not drawn again
  reporter.Log("Bearbeite: a.txt");
  reporter.Progress(150);
  reporter.Done();
  reporter.ShowError("Fehler Quellliste leer!");
  // The bar is 40 cells wide, so 50 % fills 20 of them; 150 is capped and drawn as a full bar at
  // 100 %.
  const std::string bar50 = "\r[" + std::string(20, '#') + std::string(20, ' ') + "] 50 %";
  const std::string bar100 = "\r[" + std::string(40, '#') + "] 100 %";
  // A log line arriving under a drawn bar must first return to column 0 and erase it, or its text
  // would mix with the bar's remains.
  EXPECT_EQ(f.Out.str(), "Erzeuge Schlüsseltabelle\n" + bar50 + "\r\033[KBearbeite: a.txt\n" +
                             bar100 + "\r\033[K");
  EXPECT_EQ(f.Err.str(), "Fehler Quellliste leer!\n");
}

TEST(ReporterTest, NoBarWithoutTerminal) {
  TReporterFixture f;
  TReporter reporter(f.Out, f.Err, false);
  reporter.Progress(30);
  reporter.Log("Fertig");
  EXPECT_EQ(f.Out.str(), "Fertig\n");
}

TEST(ReporterTest, SilentModeShowsOnlyWhatMustBeShown) {
  TReporterFixture f;
  TReporter reporter(f.Out, f.Err, true);
  reporter.SetLogKind(TLogKind::lkSilent);
  reporter.Log("Fertig");
  reporter.Progress(10);
  reporter.ShowError("Ungültige Parameterkombination");
  EXPECT_EQ(f.Out.str(), "");
  EXPECT_EQ(f.Err.str(), "");
  reporter.ShowAlways("Schreibrechte");
  EXPECT_EQ(f.Err.str(), "Schreibrechte\n");
}

TEST(CancelRequestTest, InterruptRequestsCancelOnce) {
  TCancelRequest::InstallInterruptHandler();
  EXPECT_FALSE(TCancelRequest::Requested());
  ::raise(SIGINT);
  // raise returns after the handler has run in this thread, so the flag can be read at once.
  EXPECT_TRUE(TCancelRequest::Requested());
  // The handler was one-shot: the default action is back for a second Ctrl-C.
  struct sigaction current {};
  sigaction(SIGINT, nullptr, &current);
  EXPECT_EQ(current.sa_handler, SIG_DFL);
}

}  // namespace
}  // namespace pakton
