// A paste memory cannot hold: the box stays as it was, says so, and goes
// on. Memory is made short by limiting the test's own address space while
// the paste is made.
#include "widgets/textbox/textbox.h"
#include "tests/widgets/textbox/boxwindowtest.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLocale>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <sys/resource.h>

#include <functional>

namespace quorvin {
namespace {

// The address space this process has taken, in bytes.
rlim_t addressSpace()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmSize:"))
            return line.mid(7).trimmed().split(' ').first().toULongLong() * 1024;
    return 0;
}

// Runs `step` with no more than `room` bytes of address space to spare.
void withLittleRoom(rlim_t room, const std::function<void()> &step)
{
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_AS, &old), 0);
    rlimit tight = old;
    tight.rlim_cur = addressSpace() + room;
    ASSERT_EQ(setrlimit(RLIMIT_AS, &tight), 0);
    step();
    ASSERT_EQ(setrlimit(RLIMIT_AS, &old), 0);
}

struct MemoryCase {
    const char *name;
    bool multiLine;
};

void PrintTo(const MemoryCase &row, std::ostream *out)
{
    *out << row.name;
}

class PasteMemoryTest : public testing::BoxWindowTest, public ::testing::WithParamInterface<MemoryCase> {};

TEST_P(PasteMemoryTest, APasteMemoryCannotHoldLeavesTheBoxAsItWasAndSaysSo)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer keeps terabytes of address space for itself";
#endif
    TextBox *box = addBox(GetParam().multiLine ? testing::Kind::Wrapped : testing::Kind::Line);
    show();
    box->setFocus();
    QTest::keyClicks(box, QStringLiteral("Sailing boats"));
    // Line breaks the box must turn into its own, so the paste is copied.
    QString pasted(50'000'000, QLatin1Char('k'));
    for (qsizetype at = 1000; at < pasted.size(); at += 1000)
        pasted[at] = u'\r';
    QApplication::clipboard()->setText(pasted);

    QString told;
    QString caption;
    QTimer::singleShot(0, box, [&] {
        if (auto *message = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            told = message->text();
            caption = message->windowTitle();
            message->accept();
        }
    });
    withLittleRoom(32 * 1024 * 1024, [box] { QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier); });

    EXPECT_EQ(box->text(), QStringLiteral("Sailing boats"));
    EXPECT_TRUE(told.contains(QLocale().toString(pasted.size()))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("too long"))) << told.toStdString();
    EXPECT_EQ(caption, QApplication::applicationDisplayName());
    // Nothing typed before is lost, and the box takes keys as before.
    QTest::keyClicks(box, QStringLiteral(" north"));
    EXPECT_EQ(box->text(), QStringLiteral("Sailing boats north"));
    QApplication::clipboard()->clear();
}

INSTANTIATE_TEST_SUITE_P(TextBox, PasteMemoryTest,
                         ::testing::Values(MemoryCase{"LineBox", false}, MemoryCase{"TextBox", true}),
                         [](const ::testing::TestParamInfo<MemoryCase> &paramInfo) { return paramInfo.param.name; });

} // namespace
} // namespace quorvin
