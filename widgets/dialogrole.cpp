#include "widgets/dialogrole.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

namespace quorvin {
namespace {

constexpr char dialogProperty[] = "quorvinToldAsDialog";

QAccessibleInterface *dialogFactory(const QString &, QObject *object)
{
    if (object->isWidgetType() && object->property(dialogProperty).toBool())
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Dialog);
    return nullptr;
}

} // namespace

void tellAsDialog(QWidget *window)
{
    // Qt keeps a factory once however often it is installed.
    QAccessible::installFactory(dialogFactory);
    window->setProperty(dialogProperty, true);
}

} // namespace quorvin
