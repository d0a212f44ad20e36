// Right-to-left scripts in the text boxes: which way each paragraph runs,
// how long lines are laid out a stretch at a time, and, beside Qt's own
// boxes given the same text and the same keys, where the cursor goes and
// stands, what a click hits, what a selection covers, and how a line longer
// than its box scrolls.
#include "widgets/textbox/editmodel.h"
#include "widgets/textbox/layoutcut.h"
#include "widgets/textbox/linelayout.h"
#include "widgets/textbox/textbox.h"
#include "tests/widgets/textbox/boxwindowtest.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextCursor>
#include <QTextLayout>

#include <memory>
#include <tuple>
#include <utility>
#include <vector>

namespace quorvin {
namespace {

struct Sample {
    const char *name;
    QString text;
};

void PrintTo(const Sample &row, std::ostream *out)
{
    *out << row.name;
}

const Sample hebrew{"Hebrew", QStringLiteral(u"שלום עולם!")};
const Sample arabic{"Arabic", QStringLiteral(u"مرحبا بالعالم")};
const Sample hebrewLatinDigits{"HebrewLatinDigits", QStringLiteral(u"שלום abc 123 עולם")};
const Sample latinWithHebrew{"LatinWithAHebrewWord", QStringLiteral(u"hello שלום world")};

QString paragraphOf(const QString &words, int length)
{
    QString text;
    while (text.size() < length)
        text += words;
    text.truncate(length);
    return text;
}

struct DirectionCase {
    const char *name;
    QString text;
    Qt::LayoutDirection direction;
};

void PrintTo(const DirectionCase &row, std::ostream *out)
{
    *out << row.name;
}

class ParagraphDirectionTest : public ::testing::TestWithParam<DirectionCase> {};

// The first strong character decides; digits, blanks, marks and whatever
// stands inside an isolate do not, and with none at all a paragraph runs
// left to right.
TEST_P(ParagraphDirectionTest, TheFirstStrongCharacterDecides)
{
    EditModel model(LineRule::Lines, UndoSteps::PlainText);
    model.setText(model.prepare(GetParam().text), 0);
    EXPECT_EQ(model.text().paragraphDirection(0), GetParam().direction);
}

INSTANTIATE_TEST_SUITE_P(
    TextStore, ParagraphDirectionTest,
    ::testing::Values(DirectionCase{"Hebrew", hebrew.text, Qt::RightToLeft},
                      DirectionCase{"Arabic", arabic.text, Qt::RightToLeft},
                      DirectionCase{"Latin", QStringLiteral("boats"), Qt::LeftToRight},
                      DirectionCase{"DigitsThenHebrew", QStringLiteral(u"2024, שלום"), Qt::RightToLeft},
                      DirectionCase{"PunctuationThenLatin", QStringLiteral(u"«!» boats שלום"), Qt::LeftToRight},
                      DirectionCase{"Empty", QString(), Qt::LeftToRight},
                      DirectionCase{"OnlyDigitsAndBlanks", QStringLiteral("12 34"), Qt::LeftToRight},
                      DirectionCase{"LatinInsideAnIsolate", QStringLiteral(u"\u2066boats\u2069 שלום"), Qt::RightToLeft},
                      DirectionCase{"HebrewInsideAnIsolate", QStringLiteral(u"\u2067שלום\u2069 boats"),
                                    Qt::LeftToRight},
                      // Phoenician, outside the Basic Multilingual Plane.
                      DirectionCase{"RightToLeftPastTheBmp", QStringLiteral(u"\U00010900 boats"), Qt::RightToLeft}),
    [](const ::testing::TestParamInfo<DirectionCase> &paramInfo) { return paramInfo.param.name; });

std::vector<Qt::LayoutDirection> directions(const EditModel &model)
{
    std::vector<Qt::LayoutDirection> all;
    for (qsizetype i = 0; i < model.text().paragraphCount(); ++i)
        all.push_back(model.text().paragraphDirection(i));
    return all;
}

constexpr auto L = Qt::LeftToRight;
constexpr auto R = Qt::RightToLeft;

// Each paragraph's direction follows every edit, undo and redo, however
// many paragraphs it makes or joins, having been asked for before it.
TEST(TextStoreDirection, FollowsEveryEdit)
{
    struct Edit {
        const char *name;
        int from;
        int to;
        QString text;
        std::vector<Qt::LayoutDirection> after;
    };
    EditModel model(LineRule::Lines, UndoSteps::PlainText);
    model.setText(TextFragment(QStringLiteral(u"12 boats\nשלום\nnorth")), 0);
    ASSERT_EQ(directions(model), (std::vector{L, R, L}));
    const std::vector<Edit> edits = {
        {"HebrewAfterTheFirstStrongLetter", 4, 4, QStringLiteral(u"ש"), {L, R, L}},
        {"HebrewJustBeforeIt", 3, 3, QStringLiteral(u"ש"), {R, R, L}},
        {"ItsFirstStrongLetterTakenAway", 3, 4, QString(), {L, R, L}},
        {"TwoParagraphsJoined", 14, 15, QString(), {L, R}},
        {"ParagraphsMade", 0, 0, QStringLiteral(u"שלום\n\nx\n"), {R, L, L, L, R}},
        {"ABreakBeforeTheStrongLetter", 18, 18, QStringLiteral("\n"), {R, L, L, L, L, R}},
    };
    for (const Edit &edit : edits) {
        model.replace(edit.from, edit.to, edit.text, EditKind::Other);
        EXPECT_EQ(directions(model), edit.after) << edit.name << ": " << model.text().text().toStdString();
    }
    for (int i = static_cast<int>(edits.size()) - 1; i > 0; --i) {
        model.undo();
        const auto at = static_cast<std::size_t>(i);
        EXPECT_EQ(directions(model), edits[at - 1].after) << "undoing " << edits[at].name;
    }
    model.redo();
    EXPECT_EQ(directions(model), edits[1].after) << "redoing " << edits[1].name;
}

class UnwrappedParagraphTest : public ::testing::TestWithParam<Sample> {};

// A long unwrapped paragraph is laid out a chunk at a time. Its chunks are
// cut between words of its own direction, so Arabic letters keep the shapes
// they take joined, a run of Hebrew inside Latin text, short or thousands of
// characters long, is not turned round in pieces, and every place along it
// is where Qt's layout of the whole paragraph has it: for one running right
// to left, leftwards from its start.
TEST_P(UnwrappedParagraphTest, PlacesAreThoseOfTheWholeParagraph)
{
    const QString &text = GetParam().text;
    EditModel model(LineRule::Lines, UndoSteps::PlainText);
    model.setText(TextFragment(text), 0);
    const Qt::LayoutDirection direction = model.text().paragraphDirection(0);
    LineLayout lines(model.text());
    lines.setFormat(QApplication::font(), 0);
    const auto whole = oneLineLayout(text, QApplication::font(), direction);
    const QTextLine line = whole->lineAt(0);
    const qreal start = direction == Qt::RightToLeft ? line.naturalTextWidth() : 0;

    for (int position = 0; position <= text.size(); position += 37)
        ASSERT_NEAR(lines.xOf(position), line.cursorToX(position) - start, 1) << "position " << position;
    // What is drawn of it, wherever the view is.
    const qreal width = line.naturalTextWidth();
    for (qreal x = 0; x + 300 < width; x += 500) {
        const qreal from = start > 0 ? -x - 300 : x;
        const LineLayout::Run run = lines.runCovering(0, from, from + 300);
        EXPECT_LE(run.x, from);
        EXPECT_TRUE(run.from == 0 || text.at(run.from - 1).isSpace()) << "a run starts in a word at " << run.from;
        EXPECT_TRUE(run.to == text.size() || text.at(run.to - 1).isSpace()) << "a run ends in a word at " << run.to;
        const auto drawn = oneLineLayout(QStringView(text).mid(run.from, run.to - run.from), QApplication::font(),
                                         direction);
        EXPECT_GE(run.x + drawn->lineAt(0).naturalTextWidth() + 1, from + 300);
        EXPECT_NEAR(run.x + drawn->lineAt(0).cursorToX(0), lines.xOf(run.from), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    LineLayout, UnwrappedParagraphTest,
    ::testing::Values(Sample{"Arabic", paragraphOf(QStringLiteral(u"مرحبا بالعالم الجميل ٢٠٢٤ "), 6000)},
                      Sample{"HebrewLatinDigits", paragraphOf(QStringLiteral(u"שלום abc 123 עולם, "), 6000)},
                      Sample{"LatinWithHebrewWords",
                             paragraphOf(QStringLiteral(u"boats שלום עולם מה שלומך of the north coast "), 6000)},
                      Sample{"LatinWithALongHebrewRun",
                             paragraphOf(QStringLiteral("sailing boats of the north coast "), 3000)
                                 + paragraphOf(QStringLiteral(u"שלום עולם מה שלומך "), 5000)
                                 + paragraphOf(QStringLiteral(" sailing boats of the north coast"), 3000)}),
    [](const ::testing::TestParamInfo<Sample> &paramInfo) { return paramInfo.param.name; });

// A paragraph that an edit turns the other way is laid out that way, chunks
// and all; the long run of the other direction it then holds is laid out
// whole, not turned round in pieces.
TEST(UnwrappedParagraph, AnEditThatTurnsItRelaysItOut)
{
    const QString text = paragraphOf(QStringLiteral(u"שלום עולם "), 5000);
    EditModel model(LineRule::Lines, UndoSteps::PlainText);
    model.setText(TextFragment(text), 0);
    LineLayout lines(model.text());
    lines.setFormat(QApplication::font(), 0);
    ASSERT_LT(lines.xOf(4000), 0);
    QObject::connect(&model, &EditModel::changed, [&lines](const TextChange &change) { lines.update(change); });

    model.replace(0, 0, QStringLiteral("a"), EditKind::Typing);

    const auto whole = oneLineLayout(model.text().text(), QApplication::font(), Qt::LeftToRight);
    EXPECT_NEAR(lines.xOf(4000), whole->lineAt(0).cursorToX(4000), 1);
}

// Qt's line edit tells where it draws its cursor only to itself.
class QtLineEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

    // The cursor's column at `position`, in the box's coordinates: the rect
    // Qt gives reaches five pixels to the left of it.
    int columnAt(int position)
    {
        setCursorPosition(position);
        // The line edit works out how far it is scrolled while it paints.
        repaint();
        return cursorRect().x() + 5;
    }
};

int columnAt(QPlainTextEdit *box, int position)
{
    QTextCursor cursor(box->document());
    cursor.setPosition(position);
    return box->cursorRect(cursor).x();
}

int columnAt(TextBox *box, int position)
{
    return box->positionRect(position).x();
}

class RtlTest : public testing::BoxWindowTest {
protected:
    void SetUp() override
    {
        BoxWindowTest::SetUp();
        useFaceWithHebrewAndArabic();
    }
};

// A wrapping box as the main window's, an unwrapped one as the tag window's.
constexpr testing::Shape wrapping{.bars = testing::Bars::Vertical};
constexpr testing::Shape unwrapped{.wrap = false, .bars = testing::Bars::Horizontal};

struct Step {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

// Where the cursor is and what is selected, after a key.
struct Place {
    int cursor;
    int selectionStart;
    int selectionEnd;
    bool operator==(const Place &) const = default;
};

void PrintTo(const Place &place, std::ostream *out)
{
    *out << place.cursor;
    if (place.selectionStart != place.selectionEnd)
        *out << " [" << place.selectionStart << "," << place.selectionEnd << ")";
}

Place placeOf(TextBox *box)
{
    return {static_cast<int>(box->cursorPosition()), static_cast<int>(box->selectionStart()),
            static_cast<int>(box->selectionEnd())};
}

Place placeOf(QLineEdit *box)
{
    const int cursor = box->cursorPosition();
    if (!box->hasSelectedText())
        return {cursor, cursor, cursor};
    return {cursor, box->selectionStart(), box->selectionEnd()};
}

Place placeOf(QPlainTextEdit *box)
{
    const QTextCursor cursor = box->textCursor();
    return {cursor.position(), cursor.selectionStart(), cursor.selectionEnd()};
}

template <class Box>
std::vector<Place> trail(Box *box, const std::vector<Step> &steps)
{
    std::vector<Place> places;
    for (const Step &step : steps) {
        QTest::keyClick(box, step.key, step.modifiers);
        places.push_back(placeOf(box));
    }
    return places;
}

struct KeyRow {
    const char *name;
    std::vector<Step> steps;
    // Qt's line edit, under the Windows keyboard rules that Windows and the
    // offscreen platform follow, moves on from the cursor when an arrow
    // meets a selection; the line box, like the plain text box, puts the
    // cursor at the side of the selection the arrow points to.
    bool lineEditAgrees = true;
};

void PrintTo(const KeyRow &row, std::ostream *out)
{
    *out << row.name;
}

constexpr auto Shift = Qt::ShiftModifier;
constexpr auto Ctrl = Qt::ControlModifier;

class RtlKeyTest : public RtlTest, public ::testing::WithParamInterface<std::tuple<Sample, KeyRow>> {};

// Every key, in every box kind, against the Qt box it stands in for: the
// cursor and the selection after each key.
TEST_P(RtlKeyTest, ArrowKeysMoveAsInQtsBoxes)
{
    const auto &[sample, keys] = GetParam();
    const testing::LinePair line = addLinePair();
    const testing::TextPair box = addTextPair(wrapping);
    const testing::TextPair flat = addTextPair(unwrapped);
    show();
    for (const testing::AnyPair pair : {testing::AnyPair(line), testing::AnyPair(box), testing::AnyPair(flat)})
        pair.setText(sample.text);

    const std::vector<Place> plainTextEdits = trail(box.qt, keys.steps);
    EXPECT_EQ(trail(box.ours, keys.steps), plainTextEdits);
    EXPECT_EQ(trail(flat.ours, keys.steps), trail(flat.qt, keys.steps));
    EXPECT_EQ(trail(line.ours, keys.steps), keys.lineEditAgrees ? trail(line.qt, keys.steps) : plainTextEdits);
}

INSTANTIATE_TEST_SUITE_P(
    TextBox, RtlKeyTest,
    ::testing::Combine(
        ::testing::Values(hebrew, arabic, hebrewLatinDigits, latinWithHebrew),
        ::testing::Values(
            KeyRow{"HomeThenArrows",
                   {{Qt::Key_Home}, {Qt::Key_Right}, {Qt::Key_Left}, {Qt::Key_Left}, {Qt::Key_Left}, {Qt::Key_Right}}},
            KeyRow{"EndThenArrows", {{Qt::Key_End}, {Qt::Key_Right}, {Qt::Key_Right}, {Qt::Key_Left}}},
            KeyRow{"ShiftArrowsSelect",
                   {{Qt::Key_Home}, {Qt::Key_Left, Shift}, {Qt::Key_Left, Shift}, {Qt::Key_Right, Shift}}},
            KeyRow{"Words",
                   {{Qt::Key_Home},
                    {Qt::Key_Left, Ctrl},
                    {Qt::Key_Left, Ctrl},
                    {Qt::Key_Right, Ctrl},
                    {Qt::Key_Left, Ctrl | Shift},
                    {Qt::Key_End},
                    {Qt::Key_Right, Ctrl | Shift}}},
            KeyRow{"ShiftEndAndHome", {{Qt::Key_Home}, {Qt::Key_Left}, {Qt::Key_End, Shift}, {Qt::Key_Home, Shift}}},
            KeyRow{"RightMeetsASelection",
                   {{Qt::Key_Home}, {Qt::Key_Left, Shift}, {Qt::Key_Left, Shift}, {Qt::Key_Right}},
                   false},
            KeyRow{"LeftMeetsASelection",
                   {{Qt::Key_End}, {Qt::Key_Right, Shift}, {Qt::Key_Right, Shift}, {Qt::Key_Left}},
                   false})),
    [](const ::testing::TestParamInfo<std::tuple<Sample, KeyRow>> &paramInfo) {
        return std::string(std::get<0>(paramInfo.param).name) + "_" + std::get<1>(paramInfo.param).name;
    });

// Paragraphs each run their own way: an arrow at a paragraph's edge goes on
// into the next or the previous one as the plain text box goes.
TEST_F(RtlTest, EachParagraphMovesTheCursorItsOwnWay)
{
    const QString text = hebrew.text + u'\n' + latinWithHebrew.text + u'\n' + arabic.text;
    const testing::TextPair pair = addTextPair(wrapping);
    show();
    pair.setText(text);
    const std::vector<Step> steps = {
        {Qt::Key_End},   {Qt::Key_Left},  {Qt::Key_Left},  {Qt::Key_Right},       {Qt::Key_Right},
        {Qt::Key_Left},  {Qt::Key_Left},  {Qt::Key_Left},  {Qt::Key_End},         {Qt::Key_Right},
        {Qt::Key_Right}, {Qt::Key_Left},  {Qt::Key_Left},  {Qt::Key_Right, Ctrl}, {Qt::Key_Left, Ctrl},
        {Qt::Key_Right, Shift}, {Qt::Key_Left, Ctrl | Shift}};

    EXPECT_EQ(trail(pair.ours, steps), trail(pair.qt, steps));
}

class RtlColumnTest : public RtlTest, public ::testing::WithParamInterface<Sample> {};

// The first and the last character stand where Qt's boxes put them: in a
// single-line box to the pixel; in a multi-line box each character keeps
// its distance from the paragraph's start, and a paragraph that runs right
// to left is set against the right edge, as far from it as one running
// left to right is from the left edge. (Qt's plain text box leaves such a
// paragraph at the left.)
TEST_P(RtlColumnTest, FirstAndLastCharactersStandWhereQtsBoxesPutThem)
{
    const QString &text = GetParam().text;
    const int length = static_cast<int>(text.size());
    const bool rightToLeft = text.isRightToLeft();
    const auto [line, qtLine] = addLinePair<QtLineEdit>();
    const auto [box, qtBox] = addTextPair(wrapping);
    auto *flat = addTextBox(unwrapped);
    show();
    line->setText(text);
    qtLine->setText(text);
    box->setText(text);
    flat->setText(text);
    qtBox->setPlainText(QStringLiteral("a\n") + text);
    const int qtMargin = columnAt(qtBox, 0);

    for (const int position : {0, 1, length - 1, length}) {
        EXPECT_NEAR(columnAt(line, position) + line->viewport()->x(), qtLine->columnAt(position), 1)
            << "position " << position;
        const int qtColumn = columnAt(qtBox, 2 + position);
        const int qtStart = columnAt(qtBox, 2);
        for (TextBox *multiLine : {box, flat}) {
            const int start = rightToLeft ? multiLine->viewport()->width() - qtMargin : qtMargin;
            EXPECT_NEAR(columnAt(multiLine, 0), start, 1) << (multiLine == box ? "wrapped" : "unwrapped");
            EXPECT_NEAR(columnAt(multiLine, position) - columnAt(multiLine, 0), qtColumn - qtStart, 1)
                << "position " << position << (multiLine == box ? ", wrapped" : ", unwrapped");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(TextBox, RtlColumnTest,
                         ::testing::Values(hebrew, arabic, hebrewLatinDigits, latinWithHebrew),
                         [](const ::testing::TestParamInfo<Sample> &paramInfo) { return paramInfo.param.name; });

QString longTitle(const QString &words)
{
    QString title;
    while (title.size() < 150)
        title += words;
    return title;
}

class RtlScrollTest : public RtlTest, public ::testing::WithParamInterface<Sample> {};

// A line longer than its box: Home shows its start, and the cursor stays in
// view whichever way it goes, with the same places as in Qt's boxes after
// every key. The single-line box scrolls as the line edit does, to the
// pixel. So does the unwrapped box with a line running left to right. It
// starts a line running right to left where the plain text box does, but
// Qt places that start up to a pixel further right (it rounds the
// paragraph's whole width), so the two may scroll a key apart.
TEST_P(RtlScrollTest, TheCursorStaysInViewWhicheverWayTheLineRuns)
{
    const QString title = GetParam().text;
    const bool sameStart = !title.isRightToLeft();
    const auto linePair = addLinePair<QtLineEdit>();
    const testing::TextPair flatPair = addTextPair(unwrapped);
    const auto [line, qtLine] = linePair;
    const auto [flat, qtFlat] = flatPair;
    show();
    linePair.setText(title);
    flatPair.setText(title);
    std::vector<Step> steps = {{Qt::Key_End}, {Qt::Key_Home}};
    steps.insert(steps.end(), 48, {Qt::Key_Right});
    steps.insert(steps.end(), 60, {Qt::Key_Left});
    steps.insert(steps.end(), 30, {Qt::Key_Right});
    steps.push_back({Qt::Key_End});
    steps.insert(steps.end(), 30, {Qt::Key_Right});
    steps.push_back({Qt::Key_Home});

    for (std::size_t i = 0; i < steps.size(); ++i) {
        for (QWidget *box : {static_cast<QWidget *>(line), static_cast<QWidget *>(qtLine),
                             static_cast<QWidget *>(flat), static_cast<QWidget *>(qtFlat)})
            QTest::keyClick(box, steps[i].key, steps[i].modifiers);
        const int position = qtLine->cursorPosition();
        ASSERT_EQ(line->cursorPosition(), position) << "key " << i;
        ASSERT_EQ(flat->cursorPosition(), qtFlat->textCursor().position()) << "key " << i;
        EXPECT_NEAR(line->cursorRect().x() + line->viewport()->x(), qtLine->columnAt(position), 1) << "key " << i;
        EXPECT_TRUE(line->viewport()->rect().contains(line->cursorRect().topLeft())) << "key " << i;
        EXPECT_TRUE(flat->viewport()->rect().contains(flat->cursorRect().topLeft()))
            << "key " << i << ": " << flat->cursorRect().x();
        if (sameStart) {
            EXPECT_NEAR(flat->cursorRect().x(), qtFlat->cursorRect().x(), 1) << "key " << i;
        }
    }
    // Home again, from the far end: the unwrapped box shows the start
    // where the plain text box does too.
    EXPECT_NEAR(flat->cursorRect().x(), qtFlat->cursorRect().x(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    TextBox, RtlScrollTest,
    ::testing::Values(Sample{"Hebrew", longTitle(QStringLiteral(u"כותרת ארוכה מאוד של דף "))},
                      Sample{"HebrewLatinDigits", longTitle(QStringLiteral(u"כותרת ארוכה abc 2024 "))},
                      Sample{"Arabic", longTitle(QStringLiteral(u"عنوان طويل جدا للصفحة "))},
                      Sample{"LatinWithHebrewWords", longTitle(QStringLiteral(u"A title with שלום עולם in it, "))},
                      Sample{"Latin", longTitle(QStringLiteral(u"Sailing boats of the north coast, "))}),
    [](const ::testing::TestParamInfo<Sample> &paramInfo) { return paramInfo.param.name; });

// A title that an edit turns round, either way, while scrolled: the single-
// line box keeps the cursor in view and the box full of text. (The line edit
// keeps its scroll offset across the turn, so where it then shows the
// cursor depends on where it was before; the box starts the turned line
// afresh from its start.)
TEST_F(RtlTest, ATitleTurnedRoundByAnEditKeepsTheCursorInViewAndTheBoxFull)
{
    const auto pair = addLinePair<QtLineEdit>();
    const auto [line, qtLine] = pair;
    show();
    const QString latin = longTitle(QStringLiteral("Sailing boats of the north coast, "));
    pair.setText(latin);
    QApplication::clipboard()->setText(longTitle(QStringLiteral(u"כותרת ארוכה מאוד של דף ")));
    struct Edit {
        const char *name;
        std::vector<Step> steps;
        const char *typed = nullptr;
    };
    const std::vector<Edit> edits = {
        {"PasteOverAll", {{Qt::Key_A, Ctrl}, {Qt::Key_V, Ctrl}}},
        {"LatinTypedFirst", {{Qt::Key_Home}}, "A"},
        {"ThenTakenAway", {{Qt::Key_Backspace}, {Qt::Key_Left}, {Qt::Key_Left}}},
        {"PastedInTheMiddle", {{Qt::Key_Left}, {Qt::Key_Left}, {Qt::Key_V, Ctrl}}},
    };
    for (const Edit &edit : edits) {
        for (QWidget *box : {static_cast<QWidget *>(line), static_cast<QWidget *>(qtLine)}) {
            for (const Step &step : edit.steps)
                QTest::keyClick(box, step.key, step.modifiers);
            if (edit.typed)
                QTest::keyClicks(box, QString::fromUtf8(edit.typed));
        }
        ASSERT_EQ(line->text(), qtLine->text()) << edit.name;
        ASSERT_EQ(line->cursorPosition(), qtLine->cursorPosition()) << edit.name;
        EXPECT_TRUE(line->viewport()->rect().contains(line->cursorRect().topLeft())) << edit.name;
        // Some forty characters fit in the box: text from edge to edge.
        const int y = line->viewport()->height() / 2;
        const int width = line->viewport()->width();
        EXPECT_GT(qAbs(line->positionAt(QPoint(width - 3, y)) - line->positionAt(QPoint(2, y))), 25) << edit.name;
    }
}

class RtlClickTest : public RtlTest, public ::testing::WithParamInterface<Sample> {};

// A click finds the character Qt's box finds under the same point. In the
// single-line box that is the very same point. In the multi-line box it is
// the same spot of the same character, a quarter and three quarters of the
// way across each (both boxes place characters to a fraction of a pixel,
// and only whole pixels can be clicked), and the blank beyond either end of
// the line.
TEST_P(RtlClickTest, ClicksPutTheCursorWhereQtsBoxesPutIt)
{
    const QString &text = GetParam().text;
    const int length = static_cast<int>(text.size());
    const int towardsTheEnd = text.isRightToLeft() ? -1 : 1;
    const testing::FourBoxes boxes = addFourBoxes(wrapping);
    const auto [line, qtLine] = boxes.line;
    const auto [box, qtBox] = boxes.box;
    show();
    boxes.setText(text);
    // The line edit works out where its text stands while it paints.
    qtLine->repaint();

    for (int x = 0; x < 265; x += 3) {
        QTest::mouseClick(line->viewport(), Qt::LeftButton, {}, QPoint(x, 9) - line->viewport()->pos());
        QTest::mouseClick(qtLine, Qt::LeftButton, {}, QPoint(x, 9));
        EXPECT_EQ(line->cursorPosition(), qtLine->cursorPosition()) << "single-line, x " << x;
    }

    const int y = box->positionRect(0).center().y();
    const int qtY = qtBox->cursorRect(QTextCursor(qtBox->document())).center().y();
    const auto click = [&](int ourX, int qtX) {
        QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, QPoint(ourX, y));
        QTest::mouseClick(qtBox->viewport(), Qt::LeftButton, {}, QPoint(qtX, qtY));
        return std::pair(static_cast<int>(box->cursorPosition()), qtBox->textCursor().position());
    };
    int clicked = 0;
    for (int position = 0; position < length; ++position) {
        const int from = columnAt(box, position);
        const int to = columnAt(box, position + 1);
        const int qtFrom = columnAt(qtBox, position);
        const int qtTo = columnAt(qtBox, position + 1);
        // Only where the next place is the far side of this character.
        if (qAbs(to - from) < 4 || qAbs(to - from) > 16)
            continue;
        for (const int quarter : {1, 3}) {
            const auto [ours, qts] = click(from + (to - from) * quarter / 4, qtFrom + (qtTo - qtFrom) * quarter / 4);
            EXPECT_EQ(ours, qts) << "multi-line, " << quarter << "/4 across the character at " << position;
        }
        ++clicked;
    }
    EXPECT_GT(clicked, length / 2) << "too few characters clicked to tell";
    const int start = columnAt(box, 0);
    const int end = columnAt(box, length);
    const int qtStart = columnAt(qtBox, 0);
    const int qtEnd = columnAt(qtBox, length);
    EXPECT_EQ(click(start - 3 * towardsTheEnd, qtStart - 3 * towardsTheEnd), std::pair(0, 0));
    EXPECT_EQ(click(end + 3 * towardsTheEnd, qtEnd + 3 * towardsTheEnd), std::pair(length, length));
}

INSTANTIATE_TEST_SUITE_P(TextBox, RtlClickTest, ::testing::Values(hebrew, arabic, hebrewLatinDigits, latinWithHebrew),
                         [](const ::testing::TestParamInfo<Sample> &paramInfo) { return paramInfo.param.name; });

// The stretches of a row of pixels painted in the selection's colour, from
// `origin`.
std::vector<std::pair<int, int>> highlighted(const QImage &image, const QRect &band, int origin)
{
    const QRgb colour = QApplication::palette().color(QPalette::Active, QPalette::Highlight).rgb();
    std::vector<std::pair<int, int>> stretches;
    for (int x = 0; x < image.width(); ++x) {
        bool painted = false;
        for (int y = band.top(); y <= band.bottom() && !painted; ++y)
            painted = image.pixel(x, y) == colour;
        if (!painted)
            continue;
        if (!stretches.empty() && stretches.back().second == x - origin)
            ++stretches.back().second;
        else
            stretches.push_back({x - origin, x - origin + 1});
    }
    return stretches;
}

class RtlSelectionTest : public RtlTest, public ::testing::WithParamInterface<Sample> {};

void expectSameStretches(const std::vector<std::pair<int, int>> &drawn,
                         const std::vector<std::pair<int, int>> &qtDrawn, const char *box)
{
    ASSERT_EQ(drawn.size(), qtDrawn.size()) << box;
    ASSERT_FALSE(drawn.empty()) << box;
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        EXPECT_NEAR(drawn[i].first, qtDrawn[i].first, 1) << box << ", stretch " << i;
        EXPECT_NEAR(drawn[i].second, qtDrawn[i].second, 1) << box << ", stretch " << i;
    }
}

// A selection is drawn on the characters selected, in as many stretches as
// the directions part them into: in the single-line box on the same pixel
// columns as in Qt's line edit, in the multi-line box as far from the
// paragraph's start as in Qt's plain text box. (The line edit centres a
// line by the ink of its whole text, so Arabic, whose letters reach lower,
// may stand a pixel higher there; the columns are what is compared.)
TEST_P(RtlSelectionTest, TheSelectionIsDrawnOnTheCharactersSelected)
{
    const QString &text = GetParam().text;
    const testing::FourBoxes boxes = addFourBoxes(wrapping);
    const auto [line, qtLine] = boxes.line;
    const auto [box, qtBox] = boxes.box;
    // The focus elsewhere, so no cursor stands in a selection. Qt's plain
    // text box then draws its selection in the inactive colours, which on
    // Windows are not the active ones: the stretches are compared, in one
    // colour.
    auto *elsewhere = addOther();
    QPalette palette = window->palette();
    for (const QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        palette.setBrush(QPalette::Inactive, role, palette.brush(QPalette::Active, role));
    window->setPalette(palette);
    show();
    elsewhere->setFocus();
    boxes.setText(text);
    // From inside the first word to inside the last, across the runs of the
    // other direction where there are any.
    const int from = 2;
    const int to = static_cast<int>(text.size()) - 3;

    boxes.line.setSelection(from, to - from);
    const QRect lineBand = line->rect();
    expectSameStretches(highlighted(line->grab().toImage(), lineBand, 0),
                        highlighted(qtLine->grab().toImage(), lineBand, 0), "single-line");

    boxes.box.setSelection(from, to - from);
    const QRect band = box->positionRect(0);
    const QRect qtBand = qtBox->cursorRect(QTextCursor(qtBox->document()));
    expectSameStretches(highlighted(box->viewport()->grab().toImage(), band, band.x()),
                        highlighted(qtBox->viewport()->grab().toImage(), qtBand, qtBand.x()), "multi-line");
}

INSTANTIATE_TEST_SUITE_P(TextBox, RtlSelectionTest,
                         ::testing::Values(hebrew, arabic, hebrewLatinDigits, latinWithHebrew),
                         [](const ::testing::TestParamInfo<Sample> &paramInfo) { return paramInfo.param.name; });

// Up and Down keep the cursor's column in a wrapped paragraph running right
// to left, into its short last line too, which stands against the right
// edge like the others, and come back to where they started. (Qt's plain
// text box sets such lines at the left, and its own Down there lands a
// character past the one below, so the column is what is checked.)
TEST_F(RtlTest, UpAndDownKeepTheColumnInARightToLeftParagraph)
{
    const QString text = paragraphOf(QStringLiteral(u"שלום עולם "), 95);
    auto *box = addTextBox(wrapping);
    show();
    box->setText(text);
    ASSERT_GT(box->positionRect(90).y(), box->positionRect(50).y());
    ASSERT_GT(box->positionRect(50).y(), box->positionRect(10).y());

    for (const int start : {41, 44, 47, 50, 53}) {
        box->setCursorPosition(start);
        const QRect before = box->cursorRect();
        QTest::keyClick(box, Qt::Key_Down);
        EXPECT_GT(box->cursorRect().y(), before.y()) << "from " << start;
        EXPECT_NEAR(box->cursorRect().x(), before.x(), 5) << "from " << start << " to " << box->cursorPosition();
        QTest::keyClick(box, Qt::Key_Up);
        QTest::keyClick(box, Qt::Key_Up);
        EXPECT_NEAR(box->cursorRect().x(), before.x(), 5) << "from " << start << " to " << box->cursorPosition();
        QTest::keyClick(box, Qt::Key_Down);
        EXPECT_EQ(box->cursorPosition(), start);
    }
}

} // namespace
} // namespace quorvin
