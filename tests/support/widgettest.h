#pragma once

#include "tests/support/fakeservices.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QStringList>
#include <QTest>
#include <QWidget>

namespace quorvin::testing {

// Base of every window test: whatever a test opens, it must close again, the
// way a user's actions would, so a window left behind is a failure here:
// every top-level window counts, dialogs and message boxes owned by another
// window included.
class WidgetTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QStringList left;
        for (QWidget *window : QApplication::topLevelWidgets())
            left << (window->objectName().isEmpty() ? QString::fromLatin1(window->metaObject()->className())
                                                    : window->objectName());
        EXPECT_TRUE(left.isEmpty()) << "windows left behind: " << left.join(QStringLiteral(", ")).toStdString();
        for (QWidget *window : QApplication::topLevelWidgets())
            if (!window->parentWidget())
                delete window;
    }
};

// One window of the given class, built on recording services, shown and
// active when a test starts; closed at its end, unless the test closed it.
template <class Window>
class ShownWindowTest : public WidgetTest {
protected:
    void SetUp() override
    {
        window = new Window(fakes.services());
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }

    void TearDown() override
    {
        if (window)
            window->close();
        WidgetTest::TearDown();
    }

    QWidget *control(const char *name) const { return window->template findChild<QWidget *>(QLatin1String(name)); }

    FakeServices fakes;
    QPointer<Window> window;
};

// A key pressed on a window's focused OK button, and whether it closes the
// window: Enter and keypad Enter press the focused button; Esc presses a
// cancel button only, and these windows have none.
struct OkKeyCase {
    const char *name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool closes;
};

inline void PrintTo(const OkKeyCase &row, std::ostream *out)
{
    *out << row.name;
}

inline const auto okKeyCases = ::testing::Values(OkKeyCase{"Return", Qt::Key_Return, Qt::NoModifier, true},
                                                 OkKeyCase{"KeypadEnter", Qt::Key_Enter, Qt::KeypadModifier, true},
                                                 OkKeyCase{"Escape", Qt::Key_Escape, Qt::NoModifier, false},
                                                 OkKeyCase{"ShiftReturn", Qt::Key_Return, Qt::ShiftModifier, false});

inline std::string okKeyName(const ::testing::TestParamInfo<OkKeyCase> &paramInfo)
{
    return paramInfo.param.name;
}

} // namespace quorvin::testing
