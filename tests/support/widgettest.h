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

} // namespace quorvin::testing
