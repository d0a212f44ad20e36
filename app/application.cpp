#include "app/application.h"

#include "platform/identity.h"
#include "widgets/deferredicons.h"
#include "widgets/designfont.h"
#include "widgets/pictures.h"

#include <QApplication>
#include <QIcon>
#include <QPointer>
#include <QWidget>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace quorvin {

void returnFreedMemory()
{
#ifdef __GLIBC__
    // glibc raises the size from which it maps a block of its own to that
    // of the largest mapped block freed, and keeps the heap's free top up to
    // twice that. After a Build Tags of long fields, copies a few megabytes
    // long then come from the heap and stay resident once freed. Fixed at
    // glibc's own starting value, large blocks are mapped and unmapped.
    constexpr int threshold = 128 * 1024;
    mallopt(M_MMAP_THRESHOLD, threshold);
    mallopt(M_TRIM_THRESHOLD, threshold);
#endif
}

void applyIdentity()
{
    QApplication::setApplicationName(QStringLiteral("Quorvin"));
    QApplication::setApplicationVersion(QString::fromUtf16(identity::version));
    QApplication::setOrganizationName(QStringLiteral("Orrinvale"));
    QApplication::setDesktopFileName(QString::fromUtf16(identity::appId));
    QApplication::setWindowIcon(QIcon(programIcon()));
    QApplication::setFont(designFont());
    QApplication::setStyle(new DeferredIconStyle);
}

void unloadAllWindows()
{
    // Only windows without a parent: the others go with their parent.
    QList<QPointer<QWidget>> windows;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (!widget->parentWidget())
            windows.append(widget);
    for (const QPointer<QWidget> &window : windows)
        delete window.data();
}

} // namespace quorvin
