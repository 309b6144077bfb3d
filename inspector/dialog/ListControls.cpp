/*
 * Sizes the inspector's virtual lists to their controls and converts between byte strings and
 * wxString. Both fitting functions lower the font one point at a time until the widest row fits
 * beside the vertical scroll bar or the smallest size is reached. fitColumns fetches every cell's
 * text once and refits all columns at each size, while fitLines handles a one-column list box and
 * then sets that column's width. shown and bytesOf go through the same converter, which maps
 * invalid UTF-8 bytes to private-use characters and back, so bytes from the process survive a trip
 * through a control.
 */
#include "inspector/dialog/ListControls.h"

#include <wx/settings.h>
#include <wx/strconv.h>

#include <algorithm>

#include "platform/ShownText.h"

namespace tarnel::inspector {

namespace {

// Room between a line and the list box's edges, and the smallest size a line is shrunk to.
constexpr int kLinePadding = 8;
// Both fitting loops stop at this size, so a row can still be wider than its list after fitting.
constexpr int kSmallestPointSize = 7;

// Private-use characters stand for invalid bytes and turn back into them.
const wxMBConvUTF8& roundTrip() {
    // A function-local static: built once on first use and shared by shown and bytesOf.
    static const wxMBConvUTF8 utf8(wxMBConvUTF8::MAP_INVALID_UTF8_TO_PUA);
    return utf8;
}

int widestLine(const wxWindow& list, const std::vector<wxString>& lines) {
    int widest = 0;
    for (const wxString& line : lines) {
        widest = std::max(widest, list.GetTextExtent(line).x);
    }
    return widest;
}

// The width that the list's rows show in beside its vertical scroll bar.
int rowRoom(const wxWindow& list) {
    // The scroll bar's width is taken off whether or not the bar is showing at the time.
    return list.GetClientSize().x - wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, &list);
}

}  // namespace

void fitColumns(ui::VirtualList& shown, wxWindow& list, const wxFont& font,
                std::span<const ui::ListColumn> columns, std::size_t rows,
                const std::function<wxString(std::size_t row, int column)>& cell) {
    // Each cell's text is fetched once up front because the loop below may fit the columns at
    // several sizes; for 7 columns and 1000 rows that is 7000 calls in all, not 7000 per size.
    std::vector<std::vector<wxString>> texts(columns.size(), std::vector<wxString>(rows));
    for (std::size_t c = 0; c < columns.size(); ++c) {
        for (std::size_t r = 0; r < rows; ++r) {
            texts[c][r] = cell(r, static_cast<int>(c));
        }
    }
    wxFont smaller = font;
    for (;;) {
        shown.SetFont(smaller);
        for (std::size_t c = 0; c < columns.size(); ++c) {
            shown.FitColumn(static_cast<int>(c), texts[c], 0);
        }
        // The size is tested after the columns are fitted, so the smallest size is still applied
        // once before the loop gives up.
        if (shown.RowWidth() <= rowRoom(list) || smaller.GetPointSize() <= kSmallestPointSize) {
            return;
        }
        smaller.SetPointSize(smaller.GetPointSize() - 1);
    }
}

void fitLines(ui::VirtualList& shown, wxWindow& list, const wxFont& font,
              const std::vector<wxString>& lines, bool shrink) {
    // The list is reset to `font` first, so a list shrunk by an earlier call starts again from the
    // full size.
    list.SetFont(font);
    const int room = rowRoom(list) - kLinePadding;
    wxFont smaller = font;
    while (shrink && widestLine(list, lines) > room &&
           smaller.GetPointSize() > kSmallestPointSize) {
        smaller.SetPointSize(smaller.GetPointSize() - 1);
        list.SetFont(smaller);
    }
    shown.SetColumnWidth(0, std::max(room, widestLine(list, lines) + kLinePadding));
}

wxString shown(std::string_view bytes) {
    // The length is passed, so the bytes need no terminating zero.
    return wxString(bytes.data(), roundTrip(), bytes.size());
}

wxString moduleLine(const Module& module) {
    return shown(shownText(module.path));
}

std::string bytesOf(const wxString& text) {
    const wxCharBuffer buffer = text.mb_str(roundTrip());
    return std::string(buffer.data(), buffer.length());
}

}  // namespace tarnel::inspector
