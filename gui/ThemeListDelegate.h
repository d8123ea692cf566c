#pragma once
// Draws the rows of the theme selection list: group headers, banded items, and the filter
// text's occurrences in bold maroon.

#include <QStyledItemDelegate>

namespace pakton {

// Item data the list fills in besides text and icon.
enum TThemeListRole {
  trHeader = Qt::UserRole + 1,  // bool: a group header
  trBanded,                     // bool: drawn on the band colour
  trMatches,                    // QVariantList of QPoint(start, length) in the text
};

class TThemeListDelegate final : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace pakton
