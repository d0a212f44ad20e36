#pragma once

#include <QFont>

class QWidget;

namespace quorvin {

// The windows were laid out for MS Sans Serif at 8.25 points. This is that
// face where the system has it, else a face with Arial's widths narrowed to
// about its width, else the system's sans-serif face.
QFont designFont();

// Narrows the face of every label and button of `window` whose caption would
// not fit in it with the application's font, so no caption is cut off whatever
// face the system has. Nothing happens with a face the windows were laid out
// for, which keeps start-up free of the measuring.
void fitCaptions(QWidget *window);

} // namespace quorvin
