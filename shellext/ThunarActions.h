#pragma once
// Thunar keeps every custom action of a user in one file, uca.xml. Ours is found by its
// unique id; everything else in the file stays as it was, byte for byte.

#include <string>
#include <string_view>

#include "platform/Errors.h"

namespace pakton {

class EThunarActionsError : public EPaktonError {
public:
  using EPaktonError::EPaktonError;
};

// An action file holding no action.
std::string EmptyThunarActions();

// file with action (whose unique id is id) in it once, at the end. Throws
// EThunarActionsError when file has no closing </actions>, so a damaged file is left alone.
std::string WithThunarAction(std::string_view file, std::string_view action, std::string_view id);

// file without any action whose unique id is id.
std::string WithoutThunarAction(std::string_view file, std::string_view id);

}  // namespace pakton
