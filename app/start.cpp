#include "app/start.h"

#include "app/application.h"
#include "app/platformservices.h"
#include "compose/modrating.h"
#include "windows/tags/frmmain.h"

#include <QApplication>

#include <cstdio>

namespace quorvin {

int run(int argc, char *argv[], const std::function<void(QWidget *)> &shown)
{
    if (!displayAvailable()) {
        std::fputs("quorvin: there is no display to show its window on (neither DISPLAY nor WAYLAND_DISPLAY is set).\n"
                   "Start it from a desktop session, or under a virtual one with xvfb-run.\n",
                   stderr);
        return 1;
    }

    QApplication application(argc, argv);
    applyIdentity();

    modRating composer;
    PlatformServices platform;
    auto *main = new frmMain(composer, platform.services());
    main->setAttribute(Qt::WA_DeleteOnClose);
    main->show();
    if (shown)
        shown(main);

    const int status = QApplication::exec();
    unloadAllWindows();
    return status;
}

} // namespace quorvin
