#pragma once
// Where a creation run reports to. Each front end brings its own: a terminal for paktoncmd,
// the result page for the wizard. The run calls it from the thread it runs in.

#include <string>

namespace pakton {

class TCreationReporter {
public:
  virtual ~TCreationReporter() = default;

  // One announcement: an action of the writer, a file being packed, a package of a series.
  virtual void Log(const std::string& line) = 0;
  // The writer starts on a file: how many the package has and how many are done.
  virtual void FileCounts(int /*toProcess*/, int /*processed*/) {}
  // 0..100 of the current step (compression, encryption, key table, generation).
  virtual void Progress(int percent) = 0;
  // A failure, or a file the writer had to leave out.
  virtual void ShowError(const std::string& text) = 0;
  // The current package (or other long step) is finished: the progress display may go.
  virtual void Done() = 0;
  // Asked at every announcement and file; once true, the package being written is removed
  // and every later package of the run is cancelled as soon as it starts.
  virtual bool CancelRequested() const = 0;
};

}  // namespace pakton
