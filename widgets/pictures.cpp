#include "widgets/pictures.h"

#include "resources/logo.h"
// The icon's pixel art, as resources/ keeps it.
#include "resources/quorvin-32.xpm"

#include <QImage>

#include <cstddef>
#include <string_view>

namespace quorvin {
namespace {

// The logo is a binary PPM: "P6", width, height and the largest value 255,
// then three bytes a pixel. Nothing but that one file is ever read here.
QImage fromPpm(const unsigned char *data, std::size_t size)
{
    std::string_view text(reinterpret_cast<const char *>(data), size);
    int fields[3] = {};
    std::size_t at = 2;
    if (text.substr(0, 2) != "P6")
        return {};
    for (int &field : fields) {
        while (at < text.size() && (text[at] == ' ' || text[at] == '\n'))
            ++at;
        for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
            field = field * 10 + (text[at] - '0');
    }
    ++at;
    const int width = fields[0];
    const int height = fields[1];
    if (fields[2] != 255 || size - at != std::size_t(width) * std::size_t(height) * 3u)
        return {};
    return QImage(data + at, width, height, width * 3, QImage::Format_RGB888);
}

} // namespace

QPixmap programIcon()
{
    return QPixmap(quorvin_32);
}

QPixmap makersLogo()
{
    return QPixmap::fromImage(fromPpm(logoPpm, sizeof logoPpm));
}

} // namespace quorvin
