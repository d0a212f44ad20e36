// What of the user's command line reaches Qt: the choice of platform and
// nothing else, whatever Qt itself would make of the rest.
#include "app/display.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct ArgumentsCase {
    const char *name;
    std::vector<std::string> given;
    std::vector<std::string> handedToQt;
};

void PrintTo(const ArgumentsCase &row, std::ostream *out)
{
    *out << row.name;
}

class PlatformArguments : public testing::TestWithParam<ArgumentsCase> {};

TEST_P(PlatformArguments, KeepOnlyTheChoiceOfPlatform)
{
    EXPECT_EQ(quorvin::platformArguments(GetParam().given), GetParam().handedToQt);
}

using Words = std::vector<std::string>;

INSTANTIATE_TEST_SUITE_P(
    CommandLine, PlatformArguments,
    testing::Values(
        ArgumentsCase{"Nothing", {}, {}},
        // What QGuiApplication, QApplication and the xcb plugin read, with a
        // value where they take one: files, looks, places and sessions.
        ArgumentsCase{"QtsOwnSwitches",
                      {"-reverse", "-stylesheet", "C:\\x.qss", "-stylesheet=x.qss", "-style", "fusion", "-style=windows",
                       "-qwindowgeometry", "10x10+5+5", "-geometry", "10x10", "-qwindowtitle", "T", "-title", "T",
                       "-qwindowicon", "i.png", "-icon", "i.png", "-session", "s_1", "-widgetcount", "-plugin", "p",
                       "-platformpluginpath", "C:\\plugins", "-platformtheme", "gtk3", "-testability", "-display",
                       ":1", "-name", "n", "-visual", "33", "-nograb", "-dograb", "-qmljsdebugger=port:1"},
                      {}},
        ArgumentsCase{"DoubleDashSwitches", {"--reverse", "--stylesheet", "x.qss", "--style", "fusion"}, {}},
        ArgumentsCase{"FileNames", {"page.html", "C:\\x.qss"}, {}},
        ArgumentsCase{"Platform", {"-platform", "xcb"}, {"-platform", "xcb"}},
        ArgumentsCase{"DoubleDashPlatform", {"--platform", "offscreen"}, {"-platform", "offscreen"}},
        ArgumentsCase{"PlatformAmongOthers", {"-reverse", "-platform", "offscreen", "-stylesheet", "x.qss"},
                      {"-platform", "offscreen"}},
        ArgumentsCase{"PluginOptionsCut", {"-platform", "windows:reverse,fontengine=freetype"},
                      {"-platform", "windows"}},
        ArgumentsCase{"OptionsCutFromEveryFallback", {"-platform", "offscreen:configfile=C:\\x.json;xcb:x;wayland"},
                      {"-platform", "offscreen;xcb;wayland"}},
        ArgumentsCase{"LastPlatformCounts", {"-platform", "xcb", "-platform", "offscreen"},
                      {"-platform", "offscreen"}},
        // Qt takes the word after -platform as its name, so a switch there
        // is a platform's name that Qt will not find, never a switch.
        ArgumentsCase{"WordAfterPlatformIsItsName", {"-platform", "-reverse"}, {"-platform", "-reverse"}},
        ArgumentsCase{"PlatformWithoutName", {"-reverse", "-platform"}, {}},
        ArgumentsCase{"PlatformWithEqualsIsNotReadByQt", {"-platform=offscreen"}, {}}),
    [](const testing::TestParamInfo<ArgumentsCase> &paramInfo) { return paramInfo.param.name; });

} // namespace
