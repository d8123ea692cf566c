#pragma once
// File dialog filters as the formats and texts give them, "Description|*.a;*.b|Other|*.*",
// turned into Qt's name filters, "Description (*.a *.b);;Other (*)". "*.*" means every file
// there; here it would only match names with a dot, so it becomes "*".

#include <string>
#include <string_view>

namespace pakton {

std::string ToNameFilters(std::string_view pipeFilter);

}  // namespace pakton
