#include "widgets/formcolours.h"

#include <gtest/gtest.h>

#include <QPalette>

#include <cstdint>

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

INSTANTIATE_TEST_SUITE_P(
    Colours, FormColourTest,
    ::testing::Values(
        // Blue in the high byte: &H00FF0000 is blue, the links' colour.
        ColourCase{"Blue", 0x00FF0000u, QColor(0, 0, 255)},
        ColourCase{"LightGrey", 0x00C0C0C0u, QColor(192, 192, 192)},
        ColourCase{"Red", 0x000000FFu, QColor(255, 0, 0)},
        ColourCase{"Black", 0x00000000u, QColor(0, 0, 0)},
        ColourCase{"InactiveBorder", 0x8000000Bu, palette.color(QPalette::Inactive, QPalette::Window)},
        ColourCase{"ButtonFace", 0x8000000Fu, palette.color(QPalette::Active, QPalette::Button)},
        ColourCase{"ButtonText", 0x80000012u, palette.color(QPalette::Active, QPalette::ButtonText)},
        ColourCase{"WindowBackground", 0x80000005u, palette.color(QPalette::Active, QPalette::Base)},
        ColourCase{"WindowText", 0x80000008u, palette.color(QPalette::Active, QPalette::Text)},
        ColourCase{"GreyText", 0x80000011u, palette.color(QPalette::Disabled, QPalette::Text)},
        ColourCase{"NoSuchSystemColour", 0x80000040u, QColor()},
        ColourCase{"NotAColourCode", 0x01000000u, QColor()}),
    [](const ::testing::TestParamInfo<ColourCase> &paramInfo) { return paramInfo.param.name; });

} // namespace
} // namespace quorvin
