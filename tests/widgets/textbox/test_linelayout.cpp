// Where a multi-line box's text falls into lines, worked out a piece at a
// time and near what is asked for, against Qt's layout of the whole text.
#include "widgets/textbox/editmodel.h"
#include "widgets/textbox/layoutcut.h"
#include "widgets/textbox/linelayout.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTextLayout>

#include <random>
#include <vector>

namespace quorvin {
namespace {

constexpr qreal wrapWidth = 257;

// Where Qt's own layout, given the whole paragraph at once, starts its
// lines: what the box must show, however it gets there.
std::vector<qsizetype> qtLineStarts(const QString &text,
                                    QTextOption::WrapMode mode = QTextOption::WrapAtWordBoundaryOrAnywhere)
{
    QTextLayout layout(text, QApplication::font());
    QTextOption option;
    option.setWrapMode(mode);
    layout.setTextOption(option);
    std::vector<qsizetype> starts;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(wrapWidth);
        starts.push_back(line.textStart());
    }
    layout.endLayout();
    return starts;
}

// The lines of a paragraph, read one after the other from its first, as a
// view reads them: each from where the last ended.
std::vector<qsizetype> lineStarts(LineLayout &lines, const TextStore &text, qsizetype paragraph)
{
    std::vector<qsizetype> starts;
    const qsizetype start = text.paragraphStart(paragraph);
    LineLayout::Line line = lines.lineAt(start);
    for (;;) {
        starts.push_back(line.start - start);
        if (line.endsParagraph)
            break;
        line = lines.lineAt(line.end);
    }
    return starts;
}

QString words(qsizetype length, unsigned seed)
{
    std::mt19937 random(seed);
    const QStringList vocabulary = {"a", "boat", "harbour,", "north", "lighthouse", "to", "sail", "é", "summer-time"};
    QString text;
    while (text.size() < length)
        text += vocabulary.at(static_cast<int>(random() % static_cast<unsigned>(vocabulary.size()))) + u' ';
    text.truncate(length);
    return text;
}

class LineLayoutTest : public ::testing::Test {
protected:
    LineLayout &wrapped(const QString &text)
    {
        model.setText(TextFragment(text), 0);
        lines = std::make_unique<LineLayout>(model.text());
        lines->setFormat(QApplication::font(), wrapWidth);
        return *lines;
    }

    void edit(qsizetype from, qsizetype to, const QString &text)
    {
        const auto connection = QObject::connect(&model, &EditModel::changed,
                                                 [this](const TextChange &change) { lines->update(change); });
        model.replace(from, to, text, EditKind::Other);
        QObject::disconnect(connection);
    }

    EditModel model{LineRule::Lines, UndoSteps::PlainText};
    std::unique_ptr<LineLayout> lines;
};

// Broken a piece at a time, the lines are Qt's own: ordinary words wrap at
// word boundaries, a word too long for a line is broken anywhere, and what
// follows it wraps at word boundaries again.
TEST_F(LineLayoutTest, LinesAreThoseOfQtsLayoutOfTheWholeParagraph)
{
    const QString ordinary = words(20'000, 1);
    EXPECT_EQ(lineStarts(wrapped(ordinary), model.text(), 0), qtLineStarts(ordinary));

    const QString giant = words(300, 2) + QString(9000, QLatin1Char('k')) + u' ' + words(3000, 3);
    EXPECT_EQ(lineStarts(wrapped(giant), model.text(), 0), qtLineStarts(giant));
}

// A line far down a long paragraph is broken from near itself, at once;
// once the lines from the top reach it, they are the lines the whole
// paragraph has, a giant word included, covering it without a gap.
TEST_F(LineLayoutTest, AFarLineIsFoundAtOnceAndTheLinesFromTheTopMeetIt)
{
    for (const QString &text : {words(1'000'000, 4), QString(1'000'000, QLatin1Char('k'))}) {
        LineLayout &found = wrapped(text);
        // A line some pieces below the lines broken from the top is broken
        // on from them, all the way to it.
        found.lineAt(0);
        const LineLayout::Line below = found.lineAt(30'000);
        EXPECT_LE(below.start, 30'000);
        EXPECT_GT(below.end, 30'000);
        const LineLayout::Line last = found.lineAt(model.length());
        EXPECT_EQ(last.end, model.length());
        EXPECT_TRUE(last.endsParagraph);
        EXPECT_GT(last.end, last.start);

        qsizetype expectedStart = 0;
        qsizetype count = 0;
        for (LineLayout::Line line = found.lineAt(0);; line = found.lineAt(line.end), ++count) {
            ASSERT_EQ(line.start, expectedStart) << "line " << count;
            ASSERT_TRUE(line.end > line.start || line.endsParagraph);
            expectedStart = line.end;
            if (line.endsParagraph)
                break;
        }
        EXPECT_EQ(expectedStart, model.length());
        const std::vector<qsizetype> reference = qtLineStarts(text.left(20'000));
        if (text.front() == u'k') {
            EXPECT_EQ(count + 1, (1'000'000 + reference[1] - 1) / reference[1]);
        }
    }
}

// After an edit the lines near it are broken again at once, and the old
// lines beyond, moved, stand in for the rest until breaking reaches them:
// the text is covered without a gap at every moment, and once the work
// left is done the lines are what laying the whole text out afresh gives.
TEST_F(LineLayoutTest, EditsGiveTheSameLinesAsAFreshLayout)
{
    // Within what the program lays out whole while it waits.
    LineLayout &edited = wrapped(words(3000, 4) + QString(10'000, QLatin1Char('x')) + words(3000, 5));
    edited.lineAt(model.length());
    std::mt19937 random(7);
    const QStringList pieces = {"", "w", "word ", "            ", QString(400, QLatin1Char('y')), "\n", "two\nlines "};
    for (int i = 0; i < 150; ++i) {
        const auto from = static_cast<qsizetype>(random() % static_cast<unsigned>(model.length() + 1));
        const qsizetype to = qMin(model.length(), from + static_cast<qsizetype>(random() % 40));
        const QString &piece = pieces.at(static_cast<int>(random() % static_cast<unsigned>(pieces.size())));
        edit(from, to, piece);

        const TextStore &text = model.text();
        const qsizetype paragraph = text.paragraphAt(from);
        qsizetype covered = text.paragraphStart(paragraph);
        for (LineLayout::Line shown = edited.lineAt(covered);; shown = edited.lineAt(shown.end)) {
            ASSERT_EQ(shown.start, covered) << "after edit " << i;
            ASSERT_TRUE(shown.end > shown.start || shown.endsParagraph);
            covered = shown.end;
            if (shown.endsParagraph)
                break;
        }
        ASSERT_EQ(covered, text.paragraphEnd(paragraph)) << "after edit " << i;
        if (i % 3 != 2)
            continue;

        while (edited.layOutSome(1000)) {
        }
        EditModel same(LineRule::Lines, UndoSteps::PlainText);
        same.setText(TextFragment(text.text()), 0);
        LineLayout fresh(same.text());
        fresh.setFormat(QApplication::font(), wrapWidth);
        while (fresh.layOutSome(1000)) {
        }
        ASSERT_EQ(edited.count(), fresh.count()) << "after edit " << i;
        for (qsizetype p = 0; p < text.paragraphCount(); ++p)
            ASSERT_EQ(lineStarts(edited, text, p), lineStarts(fresh, same.text(), p)) << "after edit " << i;
    }
}

// While old lines of a long word still stand in after an edit, text typed
// at the paragraph's end is on the lines at once, not only once the rest
// of the word has been broken again.
TEST_F(LineLayoutTest, TypingAtTheEndWhileOldLinesStandInIsCovered)
{
    LineLayout &edited = wrapped(words(600, 9) + QString(30'000, QLatin1Char('x')));
    while (edited.layOutSome(1000)) {
    }
    // Wider letters put into the long word move every line after them.
    edit(10'000, 10'000, QStringLiteral("wwwwwww"));
    ASSERT_TRUE(edited.layOutSome(0)) << "the word is broken again at once; the case needs lines standing in";

    const qsizetype end = model.length();
    edit(end, end, QStringLiteral("z"));

    qsizetype covered = 0;
    for (LineLayout::Line line = edited.lineAt(0);; line = edited.lineAt(line.end)) {
        ASSERT_EQ(line.start, covered);
        covered = line.end;
        if (line.endsParagraph)
            break;
    }
    EXPECT_EQ(covered, model.length());
}

// Typing in ordinary text changes a line or two: breaking meets the old
// line starts again and nothing is left to do.
TEST_F(LineLayoutTest, AnEditInOrdinaryTextMeetsTheOldLinesAgainAtOnce)
{
    LineLayout &edited = wrapped(words(30'000, 8));
    while (edited.layOutSome(1000)) {
    }
    const qsizetype before = edited.count();

    edit(15'000, 15'000, QStringLiteral("harbour "));

    EXPECT_FALSE(edited.layOutSome(0));
    EXPECT_LE(qAbs(edited.count() - before), 1);
}

TEST_F(LineLayoutTest, UnwrappedPositionsAgreeWithQtsLayoutOfTheWholeLine)
{
    const QString line = words(12'000, 6);
    model.setText(TextFragment(line), 0);
    LineLayout unwrapped(model.text());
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
    const LineLayout::Run run = unwrapped.runCovering(0, x, x + 400);
    EXPECT_LE(run.from, 8000);
    EXPECT_GE(run.to, reference.xToCursor(x + 400));
    EXPECT_NEAR(run.x, reference.cursorToX(static_cast<int>(run.from)), 2.0);
}

// Far along a line longer than the box measures, a place is found at once
// and drawn from where it is: what is measured near it agrees with Qt's
// layout of that stretch, and the distance before it is estimated.
TEST_F(LineLayoutTest, FarAlongAnUnwrappedLineOnlyWhatIsNearIsMeasured)
{
    const QString line = words(2'000'000, 11);
    model.setText(TextFragment(line), 0);
    LineLayout unwrapped(model.text());
    unwrapped.setFormat(QApplication::font(), 0);

    // Measured near the end, the stretch before it is estimated once and
    // for all: places near the end then keep where they are.
    const qreal before = unwrapped.xOf(1'999'800);
    const qreal end = unwrapped.xOf(2'000'000);
    EXPECT_EQ(unwrapped.xOf(1'999'800), before);
    const auto tail = oneLineLayout(QStringView(line).mid(1'999'800), QApplication::font());
    EXPECT_NEAR(end - before, tail->lineAt(0).naturalTextWidth(), 2.0);
    const LineLayout::Run run = unwrapped.runCovering(0, end - 300, end);
    EXPECT_EQ(run.to, 2'000'000);
    EXPECT_NEAR(run.x + oneLineLayout(QStringView(line).mid(run.from, run.to - run.from), QApplication::font())
                            ->lineAt(0)
                            .naturalTextWidth(),
                end, 2.0);
}

} // namespace
} // namespace quorvin
