#include "widgets/designfont.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QStyle>

#include <array>

namespace quorvin {
namespace {

struct Face {
    const char *family;
    int stretch;
};

// In order of preference. Liberation Sans and Arimo have Arial's widths,
// which run about 8 % wider than MS Sans Serif's.
constexpr std::array<Face, 5> laidOutFaces{{
    {"MS Sans Serif", 100},
    {"Microsoft Sans Serif", 100},
    {"Liberation Sans", 92},
    {"Arimo", 92},
    {"Arial", 92},
}};

constexpr int narrowest = 60;
constexpr int stretchStep = 4;

QString withoutMnemonic(QString text)
{
    // "&&" is a plain "&"; a single "&" only marks the access key.
    text.replace(QLatin1String("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

bool fits(const QLabel *label, const QFont &font)
{
    const QFontMetrics metrics(font);
    const QRect room = label->contentsRect();
    if (label->wordWrap())
        return metrics.boundingRect(room, Qt::TextWordWrap, label->text()).height() <= room.height();
    return metrics.horizontalAdvance(label->text()) <= room.width();
}

bool fits(const QAbstractButton *button, const QFont &font)
{
    const int margins = 2 * (button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button) +
                             button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button));
    return QFontMetrics(font).horizontalAdvance(withoutMnemonic(button->text())) + margins <= button->width();
}

template <class Control>
void narrowUntilItFits(Control *control)
{
    if (control->text().isEmpty())
        return;
    QFont font = control->font();
    int stretch = font.stretch() > 0 ? font.stretch() : 100;
    while (!fits(control, font) && stretch - stretchStep >= narrowest) {
        stretch -= stretchStep;
        font.setStretch(stretch);
    }
    if (stretch != control->font().stretch())
        control->setFont(font);
}

// False when `font` is one of the faces the windows were laid out for; true
// when any caption may be too wide for its label.
bool captionsMayOverflow(const QFont &font)
{
    for (const Face &face : laidOutFaces)
        if (font.family() == QLatin1String(face.family))
            return false;
    return true;
}

} // namespace

QFont designFont()
{
    QFont font;
    font.setStretch(92);
    for (const Face &face : laidOutFaces) {
        const QString family = QString::fromLatin1(face.family);
        // MS Sans Serif is bitmaps of 13, 16 and 20 pixels without italics,
        // on Windows (sserife.fon) as in Wine. Asked for 8.25 points, Qt
        // under Wine drew it from the 16-pixel bitmaps, wider than the
        // labels, and its italics in another face. The TrueType twin, or a
        // stand-in, scales to exactly 8.25 points. Only a face the system
        // has can be smoothly scalable, so this also tells whether it is
        // there, without hasFamily's look-up of aliases, which on Linux asks
        // fontconfig to substitute each name and cost as much as all the
        // window's text boxes together at start-up.
        if (QFontDatabase::isSmoothlyScalable(family)) {
            font.setFamily(family);
            font.setStretch(face.stretch);
            break;
        }
    }
    font.setPointSizeF(8.25);
    return font;
}

void fitCaptions(QWidget *window)
{
    if (!captionsMayOverflow(QApplication::font()))
        return;
    for (QLabel *label : window->findChildren<QLabel *>())
        narrowUntilItFits(label);
    for (QAbstractButton *button : window->findChildren<QAbstractButton *>())
        narrowUntilItFits(button);
}

} // namespace quorvin
