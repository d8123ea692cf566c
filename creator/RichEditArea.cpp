/*
 * Turns what is pasted or dropped into normalized text and finds the link under the mouse.
 * Incoming data is either a local file, which is only reported through FileDropped, or text that
 * passes through a scratch document before it reaches the real one. The highlighter and LinkAt
 * both use FindLinks on one paragraph at a time, so what looks like a link also reacts like one.
 */
#include "creator/RichEditArea.h"

#include <QMimeData>
#include <QMouseEvent>
#include <QSyntaxHighlighter>
#include <QTextDocumentFragment>
#include <QUrl>

#include "documents/LinkDetection.h"
#include "gui/QtConvert.h"
#include "gui/RichTextBridge.h"

namespace pakton {

namespace {

// Shows typed addresses as links without changing the document: the model marks the
// same addresses when the text is handed on.
class TLinkHighlighter final : public QSyntaxHighlighter {
public:
  explicit TLinkHighlighter(QTextDocument* document) : QSyntaxHighlighter(document) {}

protected:
  void highlightBlock(const QString& text) override {
    const std::string utf8 = ToUtf8(text);
    for (const TLinkMatch& match : FindLinks(utf8)) {
      const auto start = static_cast<int>(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(match.Start)).size());
      const auto length = static_cast<int>(
          QString::fromUtf8(utf8.data() + match.Start, static_cast<qsizetype>(match.Length)).size());
      QTextCharFormat link;
      link.setFontUnderline(true);
      link.setForeground(QColor(0, 0, 0xFF));
      setFormat(start, length, link);
    }
  }
};

QString FirstLocalFile(const QMimeData* source) {
  if (!source->hasUrls()) return {};
  for (const QUrl& url : source->urls())
    if (url.isLocalFile()) return url.toLocalFile();
  return {};
}

}  // namespace

TRichEditArea::TRichEditArea(QWidget* parent) : QTextEdit(parent) {
  setObjectName(QStringLiteral("redtText"));
  setAcceptRichText(true);
  setMouseTracking(true);
  // The document is the highlighter's parent and deletes it.
  new TLinkHighlighter(document());
}

bool TRichEditArea::canInsertFromMimeData(const QMimeData* source) const {
  return !FirstLocalFile(source).isEmpty() || source->hasHtml() || source->hasText();
}

void TRichEditArea::insertFromMimeData(const QMimeData* source) {
  // Files are looked for first, because a dragged file often carries its path as text too, which
  // would otherwise be inserted.
  if (const QString file = FirstLocalFile(source); !file.isEmpty()) {
    emit FileDropped(file);
    return;
  }
  QTextDocument scratch;
  scratch.setDefaultFont(document()->defaultFont());
  if (source->hasHtml()) scratch.setHtml(source->html());
  else scratch.setPlainText(source->text());
  // Normalizing the scratch copy leaves the text already in the area untouched.
  NormalizeDocument(scratch);
  textCursor().insertFragment(QTextDocumentFragment(&scratch));
  ensureCursorVisible();
}

// Real anchors win over addresses found in the plain text. For the latter the result is the
// match's Target, which need not equal the characters shown. Empty when there is no link.
QString TRichEditArea::LinkAt(const QPoint& position) const {
  const QString anchor = anchorAt(position);
  if (!anchor.isEmpty()) return anchor;
  // Addresses typed as text are links too.
  const QTextCursor cursor = cursorForPosition(position);
  const QString text = cursor.block().text();
  const std::string utf8 = ToUtf8(text);
  const int column = cursor.positionInBlock();
  for (const TLinkMatch& match : FindLinks(utf8)) {
    const auto start = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(match.Start)).size();
    const auto end = start + QString::fromUtf8(utf8.data() + match.Start, static_cast<qsizetype>(match.Length)).size();
    // The end is exclusive: a link at 2 with length 5 covers columns 2 to 6.
    if (column >= start && column < end) return ToQString(match.Target);
  }
  return {};
}

void TRichEditArea::mouseMoveEvent(QMouseEvent* event) {
  QTextEdit::mouseMoveEvent(event);
  // The same condition as in mouseReleaseEvent, so the hand appears where a click would follow the
  // link. LinkAt comes last and is skipped while text is edited without ctrl.
  const bool overLink = (isReadOnly() || event->modifiers() & Qt::ControlModifier) && !LinkAt(event->pos()).isEmpty();
  viewport()->setCursor(overLink ? Qt::PointingHandCursor : (isReadOnly() ? Qt::ArrowCursor : Qt::IBeamCursor));
}

void TRichEditArea::mouseReleaseEvent(QMouseEvent* event) {
  QTextEdit::mouseReleaseEvent(event);
  // Releasing the button after dragging over text ends a selection and is no click.
  if (event->button() != Qt::LeftButton || textCursor().hasSelection()) return;
  if (!isReadOnly() && !(event->modifiers() & Qt::ControlModifier)) return;
  if (const QString link = LinkAt(event->pos()); !link.isEmpty()) emit LinkClicked(link);
  else if (isReadOnly()) emit Clicked();
}

}  // namespace pakton
