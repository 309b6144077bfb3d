/*
 * Wraps the GTK, GDK and Xlib calls the program makes around the toolkit's start; on other ports
 * only the character locale is set. SurviveVanishedWindows keeps the X error handler it replaced
 * in a file-level variable, and InstallCompactStyle keeps a static flag. Because of these, a
 * second call to either does nothing.
 */
#include "ui/Toolkit.h"

#include <wx/defs.h>
#include <wx/event.h>

#include <clocale>

#ifdef __WXGTK__
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#endif

namespace tarnel::ui {

#ifdef __WXGTK__

namespace {

// Zero minimum heights and slim paddings let GTK fit these widgets to their rectangles. The
// :not(.vertical) rules reach only horizontal spin buttons.
constexpr char kCompactCss[] = R"css(
button { min-height: 0; min-width: 0; padding: 0 4px; }
entry, spinbutton:not(.vertical) { min-height: 0; padding-left: 3px; padding-right: 3px; }
spinbutton:not(.vertical) { padding: 0; }
spinbutton:not(.vertical) button { min-height: 0; min-width: 0; padding: 0 1px; }
combobox button.combo { min-height: 0; padding: 0 4px; }
combobox arrow { min-height: 0; min-width: 12px; }
checkbutton.text-button, radiobutton.text-button { padding: 0; }
checkbutton.text-button label:not(:only-child):last-child,
radiobutton.text-button label:not(:only-child):last-child { margin-right: 0; }
check, radio { margin: 0 3px 0 1px; min-height: 12px; min-width: 12px; }
)css";

// The handler that was in place before passVanishedWindows; every error not passed over is handed
// on to it. It is also checked so that a second call does not install again.
XErrorHandler toolkitErrorHandler = nullptr;

int passVanishedWindows(Display* display, XErrorEvent* error) {
    if (error->error_code == BadWindow) {
        switch (error->request_code) {
            case X_DestroyWindow:
            case X_ReparentWindow:
            case X_MapWindow:
            case X_UnmapWindow:
            case X_ConfigureWindow:
            case X_ChangeWindowAttributes:
            case X_ChangeProperty:
            case X_DeleteProperty:
                return 0;
            default:
                break;
        }
    }
    // Returning 0 from an Xlib error handler ignores the error. Without a saved handler, every
    // other error is ignored too.
    return toolkitErrorHandler != nullptr ? toolkitErrorHandler(display, error) : 0;
}

}  // namespace

void SurviveVanishedWindows() {
    GdkDisplay* display = gdk_display_get_default();
    // Xlib handlers mean nothing on a non-X11 display. A second install would save
    // passVanishedWindows itself as the handler to hand on to.
    if (toolkitErrorHandler != nullptr || display == nullptr || !GDK_IS_X11_DISPLAY(display)) {
        return;
    }
    toolkitErrorHandler = XSetErrorHandler(passVanishedWindows);
}

void PreferX11Backend() {
    // GDK tries back ends in this order, and "*" lets it fall back to any other.
    gdk_set_allowed_backends("x11,*");
}

void LeaveOpenGLUnloaded() {
    // FALSE leaves a GDK_GL the user already set as it is.
    g_setenv("GDK_GL", "disable", FALSE);
}

void UseCharacterLocaleOnly() {
    // Stops GTK from calling setlocale for every category, LC_NUMERIC included; only LC_CTYPE then
    // takes the environment's locale.
    gtk_disable_setlocale();
    std::setlocale(LC_CTYPE, "");
}

void InstallCompactStyle() {
    // Set only once the CSS has loaded, so a failed load lets a later call try again. The local
    // reference to the provider is dropped in both cases.
    static bool installed = false;
    GdkScreen* screen = gdk_screen_get_default();
    if (installed || screen == nullptr) {
        return;
    }
    GtkCssProvider* provider = gtk_css_provider_new();
    if (gtk_css_provider_load_from_data(provider, kCompactCss, -1, nullptr)) {
        gtk_style_context_add_provider_for_screen(screen, GTK_STYLE_PROVIDER(provider),
                                                  GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
        installed = true;
    }
    g_object_unref(provider);
}

#else

void PreferX11Backend() {}
void LeaveOpenGLUnloaded() {}
void SurviveVanishedWindows() {}
void UseCharacterLocaleOnly() {
    std::setlocale(LC_CTYPE, "");
}
void InstallCompactStyle() {}

#endif

void SendIdleAndUpdateUIOnlyWhereAsked() {
    wxIdleEvent::SetMode(wxIDLE_PROCESS_SPECIFIED);
    wxUpdateUIEvent::SetMode(wxUPDATE_UI_PROCESS_SPECIFIED);
}

}  // namespace tarnel::ui
