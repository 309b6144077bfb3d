#include "inspector/dialog/ListControls.h"

#include <wx/settings.h>
#include <wx/strconv.h>

namespace tarnel::inspector {

namespace {

// Room between a line and the list box's edges, and the smallest size a line is shrunk to.
constexpr int kLinePadding = 8;
constexpr int kSmallestPointSize = 7;

// Private-use characters stand for invalid bytes and turn back into them.
const wxMBConvUTF8& roundTrip() {
    static const wxMBConvUTF8 utf8(wxMBConvUTF8::MAP_INVALID_UTF8_TO_PUA);
    return utf8;
}

int widestLine(const wxListBox& list) {
    int widest = 0;
    for (unsigned line = 0; line < list.GetCount(); ++line) {
        widest = std::max(widest, list.GetTextExtent(list.GetString(line)).x);
    }
    return widest;
}

}  // namespace

void fitLines(wxListBox& list, const wxFont& font) {
    list.SetFont(font);
    const int room =
        list.GetClientSize().x - wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, &list) - kLinePadding;
    wxFont smaller = font;
    while (widestLine(list) > room && smaller.GetPointSize() > kSmallestPointSize) {
        smaller.SetPointSize(smaller.GetPointSize() - 1);
        list.SetFont(smaller);
    }
}

wxString shown(std::string_view bytes) {
    return wxString(bytes.data(), roundTrip(), bytes.size());
}

std::string bytesOf(const wxString& text) {
    const wxCharBuffer buffer = text.mb_str(roundTrip());
    return std::string(buffer.data(), buffer.length());
}

}  // namespace tarnel::inspector
