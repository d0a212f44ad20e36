#pragma once

#include <functional>

class QWidget;

namespace quorvin {

// The whole run of the program: the main window is built and shown, and the
// event loop runs until the program ends. `shown`, if given, sees the main
// window once it is shown, before the event loop starts.
int run(int argc, char *argv[], const std::function<void(QWidget *)> &shown = {});

} // namespace quorvin
