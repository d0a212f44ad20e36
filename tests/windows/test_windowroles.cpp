// What a screen reader is shown of each window: a dialog or a frame, never a
// bare panel, with every caption in it a text it reads.
#include "compose/modrating.h"
#include "tests/support/fakeservices.h"
#include "tests/support/widgettest.h"
#include "widgets/linklabel.h"
#include "windows/info/frmabout.h"
#include "windows/info/frmupdate.h"
#include "windows/tags/frmmain.h"
#include "windows/tags/frmtags.h"

#include <QAccessible>
#include <QLabel>
#include <QTest>

#include <algorithm>
#include <functional>
#include <map>

namespace quorvin {
namespace {

// Each row names a window, builds it from the fixture's composer and fakes, and gives the role its
// accessible interface must report: Window for the main window, Dialog for the others.
struct RoleCase {
    const char *name;
    std::function<QWidget *(modRating &, testing::FakeServices &)> open;
    QAccessible::Role role;
};

// Lets googletest print a row by its name instead of its bytes.
void PrintTo(const RoleCase &row, std::ostream *out)
{
    *out << row.name;
}

// Every name in the window's accessible tree, with its role.
void collect(QAccessibleInterface *node, std::multimap<QString, QAccessible::Role> *found)
{
    // Walks the tree depth first, so captions nested in group boxes or layouts are found too; a
    // multimap keeps every node even when several share a name.
    for (int i = 0; i < node->childCount(); ++i) {
        QAccessibleInterface *child = node->child(i);
        found->emplace(child->text(QAccessible::Name), child->role());
        collect(child, found);
    }
}

// The composer and fakes are fixture members, so they live for the whole test while the window
// built from them is open.
class WindowRoleTest : public testing::WidgetTest, public ::testing::WithParamInterface<RoleCase> {
protected:
    modRating composer;
    testing::FakeServices fakes;
};

TEST_P(WindowRoleTest, IsADialogOrAFrameWhoseCaptionsAreRead)
{
    QWidget *window = GetParam().open(composer, fakes);
    // With this set, the close() at the end also deletes the window.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    // The accessible tree is read only once the window is on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(window);

    EXPECT_EQ(accessible->role(), GetParam().role);
    EXPECT_EQ(accessible->text(QAccessible::Name), window->windowTitle());
    std::multimap<QString, QAccessible::Role> found;
    collect(accessible, &found);
    int captions = 0;
    for (const QLabel *label : window->findChildren<QLabel *>()) {
        if (label->text().isEmpty() || !label->isVisible())
            continue;
        // A LinkLabel must be read as a link; every other label as static text.
        const auto role = qobject_cast<const LinkLabel *>(label) ? QAccessible::Link : QAccessible::StaticText;
        // The '&' access-key marks are dropped from the caption before matching. One node of that
        // name with the expected role is enough to pass.
        const auto [first, last] = found.equal_range(QString(label->text()).remove(u'&'));
        EXPECT_TRUE(std::any_of(first, last, [role](const auto &entry) { return entry.second == role; }))
            << label->objectName().toStdString();
        ++captions;
    }
    // More than two visible captions must be read, so a window whose labels are all missed cannot
    // pass.
    EXPECT_GT(captions, 2);
    window->close();
}

INSTANTIATE_TEST_SUITE_P(
    Windows, WindowRoleTest,
    ::testing::Values(
        RoleCase{"Main",
                 [](modRating &composer, testing::FakeServices &fakes) -> QWidget * {
                     return new frmMain(composer, fakes.services());
                 },
                 QAccessible::Window},
        RoleCase{"Tags", [](modRating &composer, testing::FakeServices &) -> QWidget * { return new frmTags(composer); },
                 QAccessible::Dialog},
        RoleCase{"About",
                 [](modRating &, testing::FakeServices &fakes) -> QWidget * { return new frmAbout(fakes.services()); },
                 QAccessible::Dialog},
        RoleCase{"Update",
                 [](modRating &, testing::FakeServices &fakes) -> QWidget * { return new frmUpdate(fakes.services()); },
                 QAccessible::Dialog}),
    [](const ::testing::TestParamInfo<RoleCase> &paramInfo) { return paramInfo.param.name; });

} // namespace
} // namespace quorvin
