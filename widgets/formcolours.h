#pragma once

#include <QColor>
#include <QPalette>

#include <cstdint>

class QWidget;

namespace quorvin {

// A colour as the forms write it. &H00BBGGRR is that colour, blue in the high
// byte. &H80000000 plus an index is a colour of the system's scheme: on
// Windows it is the system's own (GetSysColor of that index), as the old
// windows had it; elsewhere it is taken from the nearest colour role of
// `palette`, the running style's, so the windows follow the desktop's scheme.
// An index the scheme does not have gives an invalid colour.
QColor formColour(std::uint32_t code, const QPalette &palette);

// Fills `widget`'s background with a form colour from the application's palette.
void setFormBackColour(QWidget *widget, std::uint32_t code);

} // namespace quorvin
