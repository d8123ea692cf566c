/*
 * Paints an owner-drawn button from the state flags in the draw request and the colours held in
 * the struct. Paint works inward on one shrinking rectangle: an optional outer frame, then the
 * border, the background fill, the caption and last the focus mark. It keeps no state between
 * calls, so a change of colour or hover shows up at the next repaint.
 */
#include "WinColorButton.h"

#include <algorithm>
#include <string>

namespace pakton {

namespace {

// GetWindowTextW writes a closing NUL, so the buffer has one character more than the reported
// length. The resize then drops it and keeps just the characters copied.
std::wstring CaptionOf(HWND button) {
  std::wstring text(static_cast<size_t>(::GetWindowTextLengthW(button)) + 1, L'\0');
  text.resize(static_cast<size_t>(::GetWindowTextW(button, text.data(), static_cast<int>(text.size()))));
  return text;
}

void Shrink(RECT& rect, int by) { ::InflateRect(&rect, -by, -by); }

}  // namespace

void TWinColorButton::Paint(const DRAWITEMSTRUCT& item) const {
  const HDC dc = item.hDC;
  const bool pressed = (item.itemState & ODS_SELECTED) != 0;
  const bool disabled = (item.itemState & ODS_DISABLED) != 0;
  const bool focused = (item.itemState & ODS_FOCUS) != 0;
  RECT rect = item.rcItem;
  // DFCS_ADJUSTRECT makes DrawFrameControl shrink rect to the inside of the border, so the later
  // fill leaves the border standing.
  UINT frame = DFCS_BUTTONPUSH | DFCS_FLAT | DFCS_ADJUSTRECT;
  if (pressed) frame |= DFCS_PUSHED;
  if (disabled) frame |= DFCS_INACTIVE;

  if (IsDefault || focused) {
    ::FrameRect(dc, &rect, ::GetSysColorBrush(COLOR_WINDOWFRAME));
    Shrink(rect, 1);
  }
  // A pressed caption moves one pixel right and down.
  int shift = 0;
  if (pressed) {
    const HPEN pen = ::CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNSHADOW));
    const HGDIOBJ oldPen = ::SelectObject(dc, pen);
    const HGDIOBJ oldBrush = ::SelectObject(dc, ::GetSysColorBrush(COLOR_BTNFACE));
    ::Rectangle(dc, rect.left, rect.top, rect.right, rect.bottom);
    ::SelectObject(dc, oldBrush);
    ::DeleteObject(::SelectObject(dc, oldPen));
    Shrink(rect, 1);
    shift = 1;
  } else {
    ::DrawFrameControl(dc, &rect, DFC_BUTTON, frame);
  }
  const HBRUSH back = ::CreateSolidBrush(Hovered ? HoverColor : BackColor);
  ::FillRect(dc, &rect, back);
  ::DeleteObject(back);

  const std::wstring caption = CaptionOf(item.hwndItem);
  ::SetBkMode(dc, TRANSPARENT);
  RECT text = rect;
  Shrink(text, 1);
  ::OffsetRect(&text, shift, shift);
  if (disabled) {
    ::SetTextColor(dc, ::GetSysColor(COLOR_GRAYTEXT));
    ::DrawTextW(dc, caption.c_str(), -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  } else {
    ::SetTextColor(dc, ForeColor);
    // Word-wrapped and centred both ways: measure first, then place the block in the middle.
    RECT measured = text;
    ::DrawTextW(dc, caption.c_str(), -1, &measured, DT_CENTER | DT_WORDBREAK | DT_CALCRECT);
    const int height = measured.bottom - measured.top;
    // In a text area 30 high, a block measured at 16 moves down (30 - 16) / 2 = 7. A block taller
    // than the area would give a negative offset, so it stays at the top.
    text.top += std::max(0L, (text.bottom - text.top - height) / 2);
    ::DrawTextW(dc, caption.c_str(), -1, &text, DT_CENTER | DT_WORDBREAK);
  }
  if (IsDefault && focused) {
    RECT focus = item.rcItem;
    Shrink(focus, 1);
    ::DrawFocusRect(dc, &focus);
  }
}

}  // namespace pakton
