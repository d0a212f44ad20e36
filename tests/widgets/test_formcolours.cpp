#include "widgets/formcolours.h"

#include <gtest/gtest.h>

#include <QPalette>

#include <cstdint>

#ifdef _WIN32
#include <windows.h>
#endif

namespace quorvin {
namespace {

// A palette in which every role of every group has a colour of its own, so a
// colour tells which role it came from.
QPalette distinctPalette()
{
    QPalette palette;
    int n = 0;
    for (int group = 0; group < QPalette::NColorGroups; ++group)
        for (int role = 0; role < QPalette::NColorRoles; ++role, ++n)
            palette.setColor(QPalette::ColorGroup(group), QPalette::ColorRole(role), QColor(n, 255 - n, 7));
    return palette;
}

struct ColourCase {
    const char *name;
    std::uint32_t code;
    QColor expected;
};

void PrintTo(const ColourCase &row, std::ostream *out)
{
    *out << row.name;
}

class FormColourTest : public ::testing::TestWithParam<ColourCase> {};

TEST_P(FormColourTest, MapsTheFormsColourCodes)
{
    EXPECT_EQ(formColour(GetParam().code, distinctPalette()), GetParam().expected);
}

const QPalette palette = distinctPalette();

// What the system colour of GetSysColor's `index` must be: on Windows the
// system's own, as GetSysColor gives it; elsewhere the palette's role for it.
QColor systemColour([[maybe_unused]] int index, [[maybe_unused]] QPalette::ColorGroup group,
                    [[maybe_unused]] QPalette::ColorRole role)
{
#ifdef _WIN32
    const COLORREF colour = GetSysColor(index);
    return QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour));
#else
    return palette.color(group, role);
#endif
}

INSTANTIATE_TEST_SUITE_P(
    Colours, FormColourTest,
    ::testing::Values(
        // Blue in the high byte: &H00FF0000 is blue, the links' colour.
        ColourCase{"Blue", 0x00FF0000u, QColor(0, 0, 255)},
        ColourCase{"LightGrey", 0x00C0C0C0u, QColor(192, 192, 192)},
        ColourCase{"Red", 0x000000FFu, QColor(255, 0, 0)},
        ColourCase{"Black", 0x00000000u, QColor(0, 0, 0)},
        ColourCase{"InactiveBorder", 0x8000000Bu, systemColour(11, QPalette::Inactive, QPalette::Window)},
        ColourCase{"ButtonFace", 0x8000000Fu, systemColour(15, QPalette::Active, QPalette::Button)},
        ColourCase{"ButtonText", 0x80000012u, systemColour(18, QPalette::Active, QPalette::ButtonText)},
        ColourCase{"WindowBackground", 0x80000005u, systemColour(5, QPalette::Active, QPalette::Base)},
        ColourCase{"WindowText", 0x80000008u, systemColour(8, QPalette::Active, QPalette::Text)},
        ColourCase{"GreyText", 0x80000011u, systemColour(17, QPalette::Disabled, QPalette::Text)},
        ColourCase{"NoSuchSystemColour", 0x80000040u, QColor()},
        ColourCase{"UnusedSystemColour", 0x80000019u, QColor()},
        ColourCase{"NotAColourCode", 0x01000000u, QColor()}),
    [](const ::testing::TestParamInfo<ColourCase> &paramInfo) { return paramInfo.param.name; });

#ifdef _WIN32
// The tag window asks for the inactive border. Qt's own Windows palette
// would give button face there, and only a system whose two colours differ
// shows which one was taken; Wine's default scheme is such a system.
TEST(SystemColours, InactiveBorderIsTheSystemsNotButtonFace)
{
    ASSERT_NE(GetSysColor(COLOR_INACTIVEBORDER), GetSysColor(COLOR_BTNFACE))
        << "this system paints both alike, so the test cannot tell them apart";
    QPalette qtsOwn;
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    qtsOwn.setColor(QPalette::Window, QColor(GetRValue(face), GetGValue(face), GetBValue(face)));
    const COLORREF border = GetSysColor(COLOR_INACTIVEBORDER);
    EXPECT_EQ(formColour(0x8000000Bu, qtsOwn), QColor(GetRValue(border), GetGValue(border), GetBValue(border)));
}
#endif

} // namespace
} // namespace quorvin
