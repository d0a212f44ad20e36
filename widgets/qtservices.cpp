#include "widgets/qtservices.h"

#include "platform/identity.h"
#include "widgets/textconv.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QUrl>

namespace quorvin {

void BoxMessages::showMessage(const std::u16string &text)
{
    QMessageBox box(QMessageBox::NoIcon, toQString(identity::title), toQString(text), QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
}

void DesktopShell::openAddress(const std::u16string &address, NativeWindow)
{
    QDesktopServices::openUrl(QUrl(toQString(address), QUrl::StrictMode));
}

} // namespace quorvin
