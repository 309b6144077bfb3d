/*
 * Shows the About dialog and finds, among its children, a static bitmap and the text reading
 * "Tarnel Version " followed by the program version. It then checks that the icon is 32 x 32 and
 * ends left of that text, and that a click on OK hides the dialog.
 */
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "app/about/AboutDlg.h"
#include "res/Resource.h"
#include "res/Version.h"

namespace tarnel {
namespace {

TEST(AboutBox, ShowsIconAndVersionAndClosesWithOk) {
    CAboutDlg about(nullptr);
    EXPECT_EQ(about.GetTitle(), "Version Information");
    about.Show();
    // Handles pending window events so the shown dialog's children have their final positions
    // before their rectangles are compared.
    wxTheApp->Yield(true);

    wxStaticBitmap* icon = nullptr;
    wxStaticText* version = nullptr;
    for (wxWindow* w : about.GetChildren()) {
        if (auto* bitmap = dynamic_cast<wxStaticBitmap*>(w)) {
            icon = bitmap;
        }
        auto* text = dynamic_cast<wxStaticText*>(w);
        if (text != nullptr && text->GetLabel() == wxString("Tarnel Version ") + kProgramVersion) {
            version = text;
        }
    }
    ASSERT_NE(icon, nullptr);
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(icon->GetBitmap().GetSize(), wxSize(32, 32));
    EXPECT_LT(icon->GetRect().GetRight(), version->GetRect().GetLeft());

    auto* ok = about.ControlAs<wxButton>(res::IDOK);
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->GetLabel(), "OK");
    // The click event goes straight to the button's own handling, so no mouse or window placement
    // is involved.
    wxCommandEvent click(wxEVT_BUTTON, res::IDOK);
    click.SetEventObject(ok);
    ok->ProcessWindowEvent(click);
    EXPECT_FALSE(about.IsShown());
}

}  // namespace
}  // namespace tarnel
