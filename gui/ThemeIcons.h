#pragma once
// The item icons of the theme selection: small colour swatches, kThemeIconCount of them.

#include <QIcon>

namespace pakton {

// index is taken modulo the number of icons.
QIcon ThemeIcon(int index);

}  // namespace pakton
