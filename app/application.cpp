#include "app/application.h"

#include "platform/identity.h"
#include "widgets/deferredicons.h"
#include "widgets/designfont.h"
#include "widgets/pictures.h"

#include <QApplication>
#include <QIcon>
#include <QPointer>
#include <QWidget>

namespace quorvin {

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
