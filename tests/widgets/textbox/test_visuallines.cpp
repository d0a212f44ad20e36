#include "widgets/textbox/textbuffer.h"
#include "widgets/textbox/visuallines.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTextLayout>

#include <cmath>
#include <random>
#include <vector>

namespace quorvin {
namespace {

constexpr qreal wrapWidth = 257;

// Where Qt's own layout, given the whole paragraph at once, starts its
// lines: what the box must show, however it gets there.
std::vector<int> qtLineStarts(const QString &text,
                              QTextOption::WrapMode mode = QTextOption::WrapAtWordBoundaryOrAnywhere)
{
    QTextLayout layout(text, QApplication::font());
    QTextOption option;
    option.setWrapMode(mode);
    layout.setTextOption(option);
    std::vector<int> starts;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(wrapWidth);
        starts.push_back(line.textStart());
    }
    layout.endLayout();
    return starts;
}

std::vector<int> lineStarts(VisualLines &lines, const TextBuffer &buffer, int paragraph)
{
    std::vector<int> starts;
    const int first = lines.lineOf(buffer.paragraphStart(paragraph));
    const int last = lines.lineOf(buffer.paragraphEnd(paragraph));
    for (int i = first; i <= last; ++i)
        starts.push_back(lines.line(i).start - buffer.paragraphStart(paragraph));
    return starts;
}

QString words(int length, unsigned seed)
{
    std::mt19937 random(seed);
    const QStringList vocabulary = {"a", "boat", "harbour,", "north", "lighthouse", "to", "sail", "é", "summer-time"};
    QString text;
    while (text.size() < length)
        text += vocabulary.at(static_cast<int>(random() % static_cast<unsigned>(vocabulary.size()))) + u' ';
    text.truncate(length);
    return text;
}

class VisualLinesTest : public ::testing::Test {
protected:
    VisualLines &wrapped(const QString &text)
    {
        buffer.setText(text);
        lines = std::make_unique<VisualLines>(buffer);
        lines->setFormat(QApplication::font(), wrapWidth);
        return *lines;
    }

    TextBuffer buffer{LineRule::Lines};
    std::unique_ptr<VisualLines> lines;
};

// Broken a piece at a time, the lines are Qt's own: ordinary words wrap at
// word boundaries, a word too long for a line is broken anywhere, and what
// follows it wraps at word boundaries again.
TEST_F(VisualLinesTest, LinesAreThoseOfQtsLayoutOfTheWholeParagraph)
{
    const QString ordinary = words(20'000, 1);
    EXPECT_EQ(lineStarts(wrapped(ordinary), buffer, 0), qtLineStarts(ordinary));

    const QString giant = words(300, 2) + QString(9000, QLatin1Char('k')) + u' ' + words(3000, 3);
    EXPECT_EQ(lineStarts(wrapped(giant), buffer, 0), qtLineStarts(giant));
}

TEST_F(VisualLinesTest, AGiantWordIsBrokenAnywhereAndNothingIsCut)
{
    const QString word(1'000'000, QLatin1Char('k'));
    VisualLines &found = wrapped(word);

    const int count = found.lineOf(buffer.length()) + 1;
    const std::vector<int> reference = qtLineStarts(word.left(20'000), QTextOption::WrapAnywhere);
    const int perLine = reference[1];
    EXPECT_EQ(count, (1'000'000 + perLine - 1) / perLine);
    int expectedStart = 0;
    for (int i = 0; i < count; ++i) {
        const VisualLines::Line line = found.line(i);
        ASSERT_EQ(line.start, expectedStart) << "line " << i;
        ASSERT_GT(line.end, line.start);
        expectedStart = line.end;
    }
    EXPECT_EQ(expectedStart, 1'000'000);
}

// After an edit the lines near it are broken again at once, and the old
// lines beyond, moved, stand in for the rest until breaking reaches them in
// the background: the text is covered without a gap at every moment, and
// once the background work is done the lines are what laying the whole
// text out afresh gives.
TEST_F(VisualLinesTest, EditsGiveTheSameLinesAsAFreshLayout)
{
    VisualLines &edited = wrapped(words(6000, 4) + QString(60'000, QLatin1Char('x')) + words(6000, 5));
    edited.lineOf(buffer.length());
    std::mt19937 random(7);
    const QStringList pieces = {"", "w", "word ", "            ", QString(700, QLatin1Char('y')), "\n", "two\nlines "};
    for (int i = 0; i < 150; ++i) {
        const int from = static_cast<int>(random() % static_cast<unsigned>(buffer.length() + 1));
        const int to = qMin(buffer.length(), from + static_cast<int>(random() % 40));
        const QString &piece = pieces.at(static_cast<int>(random() % static_cast<unsigned>(pieces.size())));
        edited.update(buffer.replace(from, to, piece));

        const int paragraph = buffer.paragraphAt(from);
        const int start = buffer.paragraphStart(paragraph);
        int covered = start;
        for (int line = edited.lineOf(start); line <= edited.lineOf(buffer.paragraphEnd(paragraph)); ++line) {
            const VisualLines::Line shown = edited.line(line);
            ASSERT_EQ(shown.start, covered) << "after edit " << i << ", line " << line;
            ASSERT_TRUE(shown.end > shown.start || shown.end == buffer.paragraphEnd(paragraph));
            covered = shown.end;
        }
        ASSERT_EQ(covered, buffer.paragraphEnd(paragraph)) << "after edit " << i;
        if (i % 3 != 2)
            continue;

        while (edited.layOutSome(1000)) {
        }
        TextBuffer same(LineRule::Lines);
        same.setText(buffer.text());
        VisualLines fresh(same);
        fresh.setFormat(QApplication::font(), wrapWidth);
        while (fresh.layOutSome(1000)) {
        }
        ASSERT_EQ(edited.count(), fresh.count()) << "after edit " << i;
        for (int p = 0; p < buffer.paragraphCount(); ++p)
            ASSERT_EQ(lineStarts(edited, buffer, p), lineStarts(fresh, same, p)) << "after edit " << i;
    }
}

// While the old lines of a long word still stand in after an edit, text
// typed at the paragraph's end is on the lines at once, not only once the
// background has broken the word again.
TEST_F(VisualLinesTest, TypingAtTheEndWhileOldLinesStandInIsCovered)
{
    VisualLines &edited = wrapped(words(600, 9) + QString(60'000, QLatin1Char('x')));
    while (edited.layOutSome(1000)) {
    }
    edited.update(buffer.replace(30'000, 30'000, QStringLiteral("w")));
    ASSERT_TRUE(edited.layOutSome(0)) << "the word is broken again at once; the case needs lines standing in";

    const int end = buffer.paragraphEnd(0);
    edited.update(buffer.replace(end, end, QStringLiteral("z")));

    int covered = 0;
    for (int line = 0; line <= edited.lineOf(buffer.paragraphEnd(0)); ++line) {
        ASSERT_EQ(edited.line(line).start, covered) << "line " << line;
        covered = edited.line(line).end;
    }
    EXPECT_EQ(covered, buffer.paragraphEnd(0));
}

// Typing in ordinary text changes a line or two: breaking meets the old
// line starts again and nothing is left for the background.
TEST_F(VisualLinesTest, AnEditInOrdinaryTextMeetsTheOldLinesAgainAtOnce)
{
    VisualLines &edited = wrapped(words(40'000, 8));
    while (edited.layOutSome(1000)) {
    }
    const int before = edited.count();

    edited.update(buffer.replace(20'000, 20'000, QStringLiteral("harbour ")));

    EXPECT_FALSE(edited.layOutSome(0));
    EXPECT_NEAR(edited.count(), before, 1);
}

TEST_F(VisualLinesTest, UnwrappedPositionsAgreeWithQtsLayoutOfTheWholeLine)
{
    const QString line = words(12'000, 6);
    buffer.setText(line);
    VisualLines unwrapped(buffer);
    unwrapped.setFormat(QApplication::font(), 0);
    const auto whole = oneLineLayout(line, QApplication::font());
    const QTextLine reference = whole->lineAt(0);

    for (const int position : {0, 1, 1023, 1024, 5000, 11'999, 12'000}) {
        // Chunks are measured apart, so a kerning pair across their seam
        // may move what follows by a fraction of a pixel.
        EXPECT_NEAR(unwrapped.xOf(position), reference.cursorToX(position), 2.0) << "at " << position;
    }
    EXPECT_NEAR(unwrapped.widest(), reference.naturalTextWidth(), 2.0);

    const qreal x = reference.cursorToX(8000);
    const VisualLines::Run run = unwrapped.runCovering(0, x, x + 400);
    EXPECT_LE(run.from, 8000);
    EXPECT_GE(run.to, reference.xToCursor(x + 400));
    EXPECT_NEAR(run.x, reference.cursorToX(run.from), 2.0);
}

} // namespace
} // namespace quorvin
