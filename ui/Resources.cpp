/*
 * Turns the program's built-in resource data into wx objects: the icon picture into a bitmap and
 * an icon, string table entries into text, and a menu template's first pop-up into a wxMenu whose
 * item ids pass through CommandId.
 */
#include "ui/Resources.h"

#include <wx/image.h>

#include "res/Resource.h"
#include "res/Strings.h"

namespace tarnel::ui {

wxBitmap ToBitmap(const IconImage& image) {
    // false skips clearing the image: the loop writes every byte, three per pixel in row order, as
    // wxImage's RGB data is laid out.
    wxImage rgb(IconImage::kSize, IconImage::kSize, false);
    unsigned char* out = rgb.GetData();
    for (const res::Rgb& pixel : image.pixels) {
        *out++ = pixel.r;
        *out++ = pixel.g;
        *out++ = pixel.b;
    }
    return wxBitmap(rgb);
}

wxIcon ToIcon(const IconImage& image) {
    wxIcon icon;
    icon.CopyFromBitmap(ToBitmap(image));
    return icon;
}

wxIcon ResourceIcon(int number) {
    return number == res::IDR_MAINFRAME ? ToIcon(applicationIconImage()) : wxIcon();
}

wxString ResourceString(int id) {
    // A linear search; where an id appears twice, the first entry wins.
    for (const auto& entry : res::kStringTable) {
        if (entry.id == id) {
            return wxString::FromUTF8(entry.text);
        }
    }
    return {};
}

std::unique_ptr<wxMenu> MakePopupMenu(const res::MenuTemplate& menu) {
    auto popup = std::make_unique<wxMenu>();
    if (menu.popups.empty()) {
        return popup;
    }
    for (const auto& item : menu.popups.front().items) {
        // Command 0 marks a separator in the template.
        if (item.command == 0) {
            popup->AppendSeparator();
        } else {
            popup->Append(CommandId(item.command), wxString::FromUTF8(item.text));
        }
    }
    return popup;
}

}  // namespace tarnel::ui
