#include "widgets/formcolours.h"

#include <QApplication>
#include <QWidget>

#include <array>

#ifdef _WIN32
#include <windows.h>
#endif

namespace quorvin {
namespace {

struct SchemeColour {
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};

// Windows' system colours (GetSysColor's indices) and, where there is no
// GetSysColor, the palette role that plays the same part. On the classic
// scheme the borders, menus and button faces were all the dialog grey,
// which is a style's window colour here.
constexpr std::array<SchemeColour, 31> scheme{{
    {QPalette::Active, QPalette::Button},           // 0 scroll bar
    {QPalette::Active, QPalette::Dark},             // 1 desktop
    {QPalette::Active, QPalette::Highlight},        // 2 active caption
    {QPalette::Inactive, QPalette::Highlight},      // 3 inactive caption
    {QPalette::Active, QPalette::Window},           // 4 menu
    {QPalette::Active, QPalette::Base},             // 5 window
    {QPalette::Active, QPalette::Shadow},           // 6 window frame
    {QPalette::Active, QPalette::WindowText},       // 7 menu text
    {QPalette::Active, QPalette::Text},             // 8 window text
    {QPalette::Active, QPalette::HighlightedText},  // 9 caption text
    {QPalette::Active, QPalette::Window},           // 10 active border
    {QPalette::Inactive, QPalette::Window},         // 11 inactive border
    {QPalette::Active, QPalette::Mid},              // 12 application workspace
    {QPalette::Active, QPalette::Highlight},        // 13 highlight
    {QPalette::Active, QPalette::HighlightedText},  // 14 highlighted text
    {QPalette::Active, QPalette::Button},           // 15 button face
    {QPalette::Active, QPalette::Dark},             // 16 button shadow
    {QPalette::Disabled, QPalette::Text},           // 17 grey text
    {QPalette::Active, QPalette::ButtonText},       // 18 button text
    {QPalette::Inactive, QPalette::HighlightedText}, // 19 inactive caption text
    {QPalette::Active, QPalette::Light},            // 20 button highlight
    {QPalette::Active, QPalette::Shadow},           // 21 3-D dark shadow
    {QPalette::Active, QPalette::Midlight},         // 22 3-D light
    {QPalette::Active, QPalette::ToolTipText},      // 23 tooltip text
    {QPalette::Active, QPalette::ToolTipBase},      // 24 tooltip background
    {QPalette::Active, QPalette::Window},           // 25 (unused by Windows)
    {QPalette::Active, QPalette::Link},             // 26 hot-tracked item
    {QPalette::Active, QPalette::Highlight},        // 27 active caption gradient
    {QPalette::Inactive, QPalette::Highlight},      // 28 inactive caption gradient
    {QPalette::Active, QPalette::Highlight},        // 29 menu highlight
    {QPalette::Active, QPalette::Window},           // 30 menu bar
}};

constexpr std::uint32_t systemFlag = 0x80000000u;

} // namespace

QColor formColour(std::uint32_t code, const QPalette &palette)
{
    if ((code & systemFlag) == 0) {
        if (code > 0xFFFFFFu)
            return {};
        return QColor(int(code & 0xFF), int(code >> 8 & 0xFF), int(code >> 16 & 0xFF));
    }
    const std::uint32_t index = code & ~systemFlag;
    if (index >= scheme.size() || index == 25)
        return {};
#ifdef _WIN32
    // Qt's Windows palette has no role for the borders, and fills the
    // window roles with button face; the system knows each colour itself.
    (void)palette;
    const COLORREF system = GetSysColor(int(index));
    return QColor(GetRValue(system), GetGValue(system), GetBValue(system));
#else
    return palette.color(scheme[index].group, scheme[index].role);
#endif
}

void setFormBackColour(QWidget *widget, std::uint32_t code)
{
    const QColor colour = formColour(code, QApplication::palette());
    if (!colour.isValid())
        return;
    QPalette palette = widget->palette();
    palette.setColor(widget->backgroundRole(), colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

} // namespace quorvin
