// The program's pictures, drawn as SVG and compiled in: "folder" (an open yellow
// folder) and "flask" (a flask with a globular body holding blue liquid) for the
// buttons, and the program icon.
#pragma once

#include <QIcon>
#include <QPixmap>

// A 16 x 16 button picture; Qt derives the greyed image shown while disabled.
QIcon Picture(const QString& name);
// The program icon as the window icon.
QIcon ProgramIcon();
// The program icon drawn at 32 x 32.
QPixmap ProgramIconPixmap();
