#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QStringList>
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
