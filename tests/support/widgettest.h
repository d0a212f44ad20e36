#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QStringList>
#include <QWidget>

namespace quorvin::testing {

// Base of every window test: whatever a test opens, it must close again, the
// way a user's actions would, so a window left open is a failure here.
class WidgetTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QStringList left;
        for (QWidget *window : QApplication::topLevelWidgets())
            if (!window->parentWidget())
                left << window->objectName();
        EXPECT_TRUE(left.isEmpty()) << "windows left behind: " << left.join(QStringLiteral(", ")).toStdString();
        for (QWidget *window : QApplication::topLevelWidgets())
            if (!window->parentWidget())
                delete window;
    }
};

} // namespace quorvin::testing
