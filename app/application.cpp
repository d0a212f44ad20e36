#include "app/application.h"

#include "platform/identity.h"

#include <QApplication>
#include <QFont>
#include <QFontInfo>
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
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/quorvin.png")));

    // The windows were laid out for MS Sans Serif at 8.25 points (11 pixels at
    // 96 dpi). Where it is missing, an Arial-like face narrowed to about its
    // width keeps every caption inside its label.
    const QString designed = QStringLiteral("MS Sans Serif");
    QFont::insertSubstitutions(designed, {QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Liberation Sans"),
                                          QStringLiteral("Arimo"), QStringLiteral("Arial"),
                                          QStringLiteral("DejaVu Sans")});
    QFont font(designed);
    font.setPointSizeF(8.25);
    const QString family = QFontInfo(font).family();
    if (family != designed && family != QLatin1String("Microsoft Sans Serif"))
        font.setStretch(92);
    QApplication::setFont(font);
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
