#pragma once

// How the desktop knows the tool's windows: the desktop entry's id (so docks and task bars
// on Wayland and X group the window under the menu entry and show its icon) and the window
// icon (the installed theme icon "tavo", else the one built into the program).
namespace DesktopIdentity {

// The desktop entry's id, without ".desktop".
const char* desktopFileName();
void apply();

} // namespace DesktopIdentity
