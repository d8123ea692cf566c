#pragma once
// The text control of the rich-text editor and of the info-text field. It holds only what
// the styled-text model can hold: pasted and dropped text goes through the model first,
// pictures and other embedded objects stay out, and addresses are shown as links the
// moment they are typed.

#include <QTextEdit>

namespace pakton {

class TRichEditArea : public QTextEdit {
  Q_OBJECT
public:
  explicit TRichEditArea(QWidget* parent = nullptr);

signals:
  // A file was dropped onto the text.
  void FileDropped(const QString& path);
  // A link was clicked (in a read-only area) or ctrl-clicked.
  void LinkClicked(const QString& target);
  // A read-only area was clicked elsewhere than on a link.
  void Clicked();

protected:
  bool canInsertFromMimeData(const QMimeData* source) const override;
  void insertFromMimeData(const QMimeData* source) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

private:
  QString LinkAt(const QPoint& position) const;
};

}  // namespace pakton
