#pragma once

#include <QPixmap>

namespace quorvin {

// The program's own pictures, compiled in: the icon as its XPM pixel art, the
// logo as raw pixels. A PNG would go through Qt's image reader, which in Qt
// 6.4 loads every image-format plugin (libjpeg with them) to ask whether one
// of them reads PNG, before the first window shows; the logo as XPM would
// cost as much to decode.
QPixmap programIcon();
QPixmap makersLogo();

} // namespace quorvin
