/*
 * Asks for files and folders with Qt's file dialog. Each call builds a new dialog, sets its mode
 * and, where it takes one, its filter, runs it modally and turns the outcome into a path, a list
 * or nothing. Filters pass through ToNameFilters as UTF-8 on their way to Qt.
 */
#include "gui/FileDialogs.h"

#include <QFileDialog>

#include "gui/FileFilter.h"
#include "gui/QtConvert.h"

namespace pakton {

namespace {

// An accepted dialog without a file counts as cancelled, so constFirst never meets an empty list.
std::optional<QString> Chosen(QFileDialog& dialog) {
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().constFirst();
}

void Prepare(QFileDialog& dialog, QFileDialog::FileMode mode, const QString& filter) {
  dialog.setFileMode(mode);
  // An empty filter sets none, so the dialog does not narrow the files by name.
  if (!filter.isEmpty()) dialog.setNameFilter(ToQString(ToNameFilters(ToUtf8(filter))));
}

}  // namespace

std::optional<QString> TQtFileDialogs::OpenFile(const QString& title, const QString& start,
                                                const QString& filter) {
  QFileDialog dialog(FParent, title, start);
  Prepare(dialog, QFileDialog::ExistingFile, filter);
  return Chosen(dialog);
}

QStringList TQtFileDialogs::OpenFiles(const QString& title, const QString& start, const QString& filter) {
  QFileDialog dialog(FParent, title, start);
  Prepare(dialog, QFileDialog::ExistingFiles, filter);
  return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles() : QStringList();
}

std::optional<QString> TQtFileDialogs::SaveFile(const QString& title, const QString& start,
                                                const QString& filter, const QString& defaultSuffix) {
  QFileDialog dialog(FParent, title, start);
  Prepare(dialog, QFileDialog::AnyFile, filter);
  // AnyFile permits a name that does not exist yet; this line makes it a save dialog.
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(defaultSuffix);
  return Chosen(dialog);
}

std::optional<QString> TQtFileDialogs::ChooseFolder(const QString& title, const QString& start) {
  QFileDialog dialog(FParent, title, start);
  dialog.setFileMode(QFileDialog::Directory);
  // Qt heeds this option only in Directory mode, set just above.
  dialog.setOption(QFileDialog::ShowDirsOnly);
  return Chosen(dialog);
}

}  // namespace pakton
