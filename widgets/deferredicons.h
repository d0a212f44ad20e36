#pragma once

#include <QProxyStyle>

namespace quorvin {

// The desktop's own style, except that a standard icon is read only when it
// is first drawn. Building the main window asks for the menu bar's overflow
// button icon, which is never shown while the menu fits; reading it at once
// would be the program's first image from a file, and that loads every
// image-format plugin to learn the file's format.
class DeferredIconStyle : public QProxyStyle {
public:
    QIcon standardIcon(StandardPixmap icon, const QStyleOption *option = nullptr,
                       const QWidget *widget = nullptr) const override;
};

} // namespace quorvin
