// The name a screen reader reads for a control that has no label of its own.
#pragma once

#include <wx/window.h>

#include <string_view>

namespace tarnel::viewer {

void SetAccessibleName(wxWindow& window, std::string_view name);

}  // namespace tarnel::viewer
