/*
 * Shows the program's messages in a modal QMessageBox and returns once the user closes it.
 */
#include "widgets/qtservices.h"

#include "platform/identity.h"
#include "widgets/textconv.h"

#include <QApplication>
#include <QMessageBox>

namespace quorvin {

void BoxMessages::showMessage(const std::u16string &text)
{
    QMessageBox box(QMessageBox::NoIcon, toQString(identity::title), toQString(text), QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
}

} // namespace quorvin
