#pragma once
// The pictures of the commands on the toolbars and in the menus: the icon
// theme's picture where the desktop has one, Qt's standard one otherwise,
// and a small drawn one for the debugger's steps and anything else, so that
// no toolbar button falls back to its text.
#include <QIcon>

class QStyle;

QIcon CommandIcon(QStyle* style, int id, const QString& menuText);

// Lets the theme lookups fall back on a common freedesktop theme when the
// desktop names none (a bare X server, a minimal window manager).
void UseFallbackIconTheme();
