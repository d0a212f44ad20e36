#pragma once

class QWidget;

namespace quorvin {

// A window built on a plain QWidget is a panel to a screen reader ("filler"
// on Linux): Orca reads its title and the control with the focus, never the
// texts in it. A window given here is told as a dialog, as a QDialog is, so
// its texts are read when it opens. Called before anything else is done to
// the window, since Qt keeps what it told a reader of a window.
void tellAsDialog(QWidget *window);

} // namespace quorvin
