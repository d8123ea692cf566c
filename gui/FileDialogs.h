#pragma once
// File and folder selection. Filters come as the formats and texts give them,
// "Description|*.ext|Other|*.*" (FileFilter.h).

#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

namespace pakton {

class TFileDialogs {
public:
  virtual ~TFileDialogs() = default;
  // nullopt (or an empty list) when the dialog was cancelled. start is a folder or a file.
  virtual std::optional<QString> OpenFile(const QString& title, const QString& start,
                                          const QString& filter) = 0;
  virtual QStringList OpenFiles(const QString& title, const QString& start, const QString& filter) = 0;
  // defaultSuffix ("bmp", without the dot) is added to a name typed without one.
  virtual std::optional<QString> SaveFile(const QString& title, const QString& start,
                                          const QString& filter, const QString& defaultSuffix) = 0;
  virtual std::optional<QString> ChooseFolder(const QString& title, const QString& start) = 0;
};

class TQtFileDialogs final : public TFileDialogs {
public:
  explicit TQtFileDialogs(QWidget* parent = nullptr) : FParent(parent) {}
  std::optional<QString> OpenFile(const QString& title, const QString& start,
                                  const QString& filter) override;
  QStringList OpenFiles(const QString& title, const QString& start, const QString& filter) override;
  std::optional<QString> SaveFile(const QString& title, const QString& start, const QString& filter,
                                  const QString& defaultSuffix) override;
  std::optional<QString> ChooseFolder(const QString& title, const QString& start) override;

private:
  QWidget* FParent;
};

}  // namespace pakton
