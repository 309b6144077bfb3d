// Set-up of the window toolkit around its start.
#pragma once

namespace tarnel::ui {

// Call before the toolkit starts (in main, or in the application object's constructor). Window
// placement and the notification area exist only on X11, so GTK is asked for its X11 back end
// first (XWayland on a Wayland session); a back end the user chose (GDK_BACKEND) still wins, and
// without an X server GTK goes on to its other back ends.
void PreferX11Backend();

// Call before the toolkit starts. Nothing here draws through OpenGL, yet GTK on X11 loads the GL
// driver (a software renderer under a virtual display, tens of megabytes) only to choose its
// visuals; this keeps it out, unless the user set GDK_GL.
void LeaveOpenGLUnloaded();

// Call before the toolkit starts. Numbers are always written with "." whatever the user's
// locale; only the character classes (the name sort's case mapping) follow it.
void UseCharacterLocaleOnly();

// Call once the toolkit runs, before any dialog is built. GTK's default paddings make buttons,
// edits, spin and choice controls taller than their dialog-unit rectangles; this style fits
// them with readable text.
void InstallCompactStyle();

// Call once the toolkit runs. A window of another client (a panel's socket, a tray host) can
// vanish between a request about it and the server's answer, and GTK ends the program on any X
// error it was not told to expect: a request that only maps, unmaps, moves, reparents, destroys
// or sets a property or an attribute of a window that is gone is let pass; every other error
// still reaches GTK.
void SurviveVanishedWindows();

// Call once the toolkit runs. Idle and update-UI events go only to the windows that ask for
// them (none here), instead of to every window of a dialog after each timer event.
void SendIdleAndUpdateUIOnlyWhereAsked();

}  // namespace tarnel::ui
