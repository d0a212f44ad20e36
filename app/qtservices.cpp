/*
 * Implements three services with Qt: a modal message box, opening an address with the desktop's
 * handler, and starting a detached program.
 */
#include "qtservices.h"

#include "identity.h"
#include "textconv.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QProcess>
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
    // In StrictMode a malformed address gives an invalid URL rather than one Qt repairs.
    QDesktopServices::openUrl(QUrl(toQString(address), QUrl::StrictMode));
}

bool DetachedPrograms::startProgram(const std::u16string &path)
{
    return !path.empty() && QProcess::startDetached(toQString(path), {});
}

} // namespace quorvin
