/*
 * Serves four kinds of file dialog from one queue and one record, so answers must be queued in the
 * order the dialogs will open, whatever their kind. The overrides pack their arguments into a
 * TCall, and Next records it and takes the answer.
 */
#pragma once
// File dialogs for tests: each call takes the next queued answer (nullopt cancels) and is
// recorded with its title, start and filter.

#include <deque>
#include <stdexcept>
#include <vector>

#include "gui/FileDialogs.h"

namespace pakton::test {

class TRecordingFileDialogs final : public TFileDialogs {
public:
  enum class TKind { fkOpen, fkOpenMany, fkSave, fkFolder };
  // What a kind of dialog does not have stays empty, such as Filter for fkFolder.
  struct TCall {
    TKind Kind;
    QString Title, Start, Filter, DefaultSuffix;
  };

  std::vector<TCall> Calls;
  std::deque<std::optional<QString>> Answers;  // OpenFiles splits an answer at "\n"

  std::optional<QString> OpenFile(const QString& title, const QString& start, const QString& filter) override {
    return Next({TKind::fkOpen, title, start, filter, {}});
  }
  QStringList OpenFiles(const QString& title, const QString& start, const QString& filter) override {
    const auto answer = Next({TKind::fkOpenMany, title, start, filter, {}});
    // "a\nb" gives two names; a cancel gives an empty list.
    return answer ? answer->split(QLatin1Char('\n')) : QStringList();
  }
  std::optional<QString> SaveFile(const QString& title, const QString& start, const QString& filter,
                                  const QString& defaultSuffix) override {
    return Next({TKind::fkSave, title, start, filter, defaultSuffix});
  }
  std::optional<QString> ChooseFolder(const QString& title, const QString& start) override {
    return Next({TKind::fkFolder, title, start, {}, {}});
  }

private:
  std::optional<QString> Next(TCall call) {
    Calls.push_back(std::move(call));
    // The call was moved into Calls, so its title is read from there.
    if (Answers.empty()) throw std::logic_error("a file dialog nobody expected: " + Calls.back().Title.toStdString());
    auto answer = Answers.front();
    Answers.pop_front();
    return answer;
  }
};

}  // namespace pakton::test
