#pragma once
// The editor's application title, which its message boxes carry.

#include <QString>

namespace pakton {

inline QString EditorTitle() { return QStringLiteral("Velmora Pakton Editor"); }

}  // namespace pakton
