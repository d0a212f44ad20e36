// What a screen reader asks of the text boxes and is told, beside what Qt's
// own boxes tell it.
#include "widgets/textbox/textbox.h"
#include "tests/widgets/textbox/boxwindowtest.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QGlyphRun>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/qpa/qplatformaccessibility.h>
#include <QtGui/qpa/qplatformintegration.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace quorvin {
namespace {

using namespace std::chrono_literals;
using testing::Bars;
using testing::Kind;
using testing::kindName;

struct Boundary {
    QAccessible::TextBoundaryType type;
    const char *name;
};

const Boundary everyBoundary[] = {
    {QAccessible::CharBoundary, "character"},  {QAccessible::WordBoundary, "word"},
    {QAccessible::SentenceBoundary, "sentence"}, {QAccessible::LineBoundary, "line"},
    {QAccessible::ParagraphBoundary, "paragraph"}, {QAccessible::NoBoundary, "no boundary"},
};

// One answer to a question about the text.
struct Answer {
    QString text;
    int start = -1;
    int end = -1;
};

enum class Ask { Before, At, After };

Answer ask(QAccessibleTextInterface *text, Ask which, int offset, QAccessible::TextBoundaryType boundary)
{
    Answer answer;
    switch (which) {
    case Ask::Before: answer.text = text->textBeforeOffset(offset, boundary, &answer.start, &answer.end); break;
    case Ask::At: answer.text = text->textAtOffset(offset, boundary, &answer.start, &answer.end); break;
    case Ask::After: answer.text = text->textAfterOffset(offset, boundary, &answer.start, &answer.end); break;
    }
    return answer;
}

QAccessibleTextInterface *textOf(QWidget *widget)
{
    return QAccessible::queryAccessibleInterface(widget)->textInterface();
}

// Ends the test program, saying which question went unanswered, when a box
// takes seconds over one: a box that loops would otherwise hold the test
// until CTest gives up on it, and say nothing of where.
class HangGuard {
public:
    HangGuard() : m_thread([this] { watch(); }) {}
    ~HangGuard()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }

    void asking(std::string question)
    {
        const std::lock_guard lock(m_mutex);
        m_question = std::move(question);
        m_since = std::chrono::steady_clock::now();
        m_asking = true;
    }

    void answered()
    {
        const std::lock_guard lock(m_mutex);
        m_asking = false;
    }

private:
    void watch()
    {
        std::unique_lock lock(m_mutex);
        while (!m_done) {
            if (m_asking && std::chrono::steady_clock::now() - m_since > 20s) {
                std::fprintf(stderr, "No answer within 20 s: %s\n", m_question.c_str());
                std::fflush(stderr);
                std::_Exit(1);
            }
            m_wake.wait_for(lock, 100ms);
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::string m_question;
    std::chrono::steady_clock::time_point m_since;
    bool m_asking = false;
    bool m_done = false;
    std::thread m_thread;
};

// A screen reader at work: Qt tells it of every change, here through the
// handler Qt's own accessibility tests use, and each text change is played
// on a copy of the text, as a reader keeps one.
class Reader {
public:
    explicit Reader(QObject *box, const QString &text) : m_box(box), m_copy(text)
    {
        current = this;
        QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(true);
        QAccessible::installUpdateHandler(update);
    }
    ~Reader()
    {
        QAccessible::installUpdateHandler(nullptr);
        QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(false);
        current = nullptr;
    }

    const QString &copy() const { return m_copy; }
    // A removal whose text was not the text there.
    const QStringList &mismatches() const { return m_mismatches; }
    int changes() const { return m_changes; }

private:
    static void update(QAccessibleEvent *event)
    {
        if (current && event->object() == current->m_box)
            current->play(event);
    }

    void play(QAccessibleEvent *event)
    {
        switch (event->type()) {
        case QAccessible::TextInserted: {
            auto *inserted = static_cast<QAccessibleTextInsertEvent *>(event);
            m_copy.insert(inserted->changePosition(), inserted->textInserted());
            ++m_changes;
            break;
        }
        case QAccessible::TextRemoved: {
            auto *removed = static_cast<QAccessibleTextRemoveEvent *>(event);
            remove(removed->changePosition(), removed->textRemoved());
            ++m_changes;
            break;
        }
        case QAccessible::TextUpdated: {
            auto *updated = static_cast<QAccessibleTextUpdateEvent *>(event);
            remove(updated->changePosition(), updated->textRemoved());
            m_copy.insert(updated->changePosition(), updated->textInserted());
            ++m_changes;
            break;
        }
        default:
            break;
        }
    }

    void remove(int position, const QString &text)
    {
        // Qt's plain text box says how much went, in blanks, not what.
        const QString there = m_copy.mid(position, text.size());
        if (there != text && text != QString(text.size(), u' '))
            m_mismatches << there + QStringLiteral(" told as ") + text;
        m_copy.remove(position, text.size());
    }

    static inline Reader *current = nullptr;
    QObject *m_box;
    QString m_copy;
    QStringList m_mismatches;
    int m_changes = 0;
};

using AccessibleTest = testing::BoxWindowTest;

QString millionCharactersOfWords()
{
    QString text;
    const QString sentence = QStringLiteral("Sailing boats of the north coast. ");
    while (text.size() < 1'000'000)
        text += text.size() % 100'000 < sentence.size() ? QStringLiteral("Harbour\n") : sentence;
    return text + QStringLiteral("END");
}

struct QueryCase {
    const char *name;
    Kind kind;
    QString text;
    // How the word at the end of the text ends.
    QString lastWord;
};

void PrintTo(const QueryCase &row, std::ostream *out)
{
    *out << row.name;
}

class QueryTest : public AccessibleTest, public ::testing::WithParamInterface<QueryCase> {};

// How far a reader's question about a word or a sentence looks either side
// of the offset asked about, and the longest part of a line or paragraph it
// is told: a question costs the same in a text of any length, and a longer
// word, sentence, line or paragraph is told in part.
constexpr int lookReach = 4'096;

// Every question a screen reader asks, at the start, the middle and the end
// of the text, for every boundary: each is answered, inside the text, with
// the text that is there. Qt 6.4's own answer loops for ever for the word at
// the end of a text, and for the word at a blank a text starts with. A word
// or a sentence told is no longer than the look reaches both ways, and the
// one at a character other than a blank holds it and reaches no further
// either side of it (at the end of the text, of the last one); a line or a
// paragraph is told in parts no longer than the look.
TEST_P(QueryTest, EveryQuestionIsAnsweredInsideTheText)
{
    const QueryCase &row = GetParam();
    TextBox *box = addBox(row.kind);
    show();
    box->setText(row.text);
    const QString shown = box->text();
    const auto length = static_cast<int>(shown.size());
    QAccessibleTextInterface *text = textOf(box);
    ASSERT_EQ(text->characterCount(), length);
    HangGuard guard;

    for (const int offset : {0, length / 2, length}) {
        for (const Boundary &boundary : everyBoundary) {
            for (const Ask which : {Ask::Before, Ask::At, Ask::After}) {
                const std::string question = std::string(kindName(row.kind)) + ", " + boundary.name + " "
                                             + (which == Ask::Before ? "before" : which == Ask::At ? "at" : "after")
                                             + " offset " + std::to_string(offset) + " of " + std::to_string(length);
                guard.asking(question);
                const Answer answer = ask(text, which, offset, boundary.type);
                guard.answered();
                ASSERT_LE(0, answer.start) << question;
                ASSERT_LE(answer.start, answer.end) << question;
                ASSERT_LE(answer.end, length) << question;
                EXPECT_EQ(answer.text, shown.mid(answer.start, answer.end - answer.start)) << question;
                // A character at the end, or a word where only blanks go before, is nothing.
                if (which == Ask::At && boundary.type != QAccessible::CharBoundary
                    && boundary.type != QAccessible::WordBoundary) {
                    EXPECT_FALSE(answer.text.isEmpty()) << question;
                }
                // A line or paragraph longer than the look is told a part
                // at a time, each holding what was asked about.
                if (boundary.type == QAccessible::LineBoundary || boundary.type == QAccessible::ParagraphBoundary) {
                    EXPECT_LE(answer.end - answer.start, lookReach + 1) << question;
                    if (which == Ask::At) {
                        EXPECT_LE(answer.start, offset) << question;
                        EXPECT_TRUE(answer.end > offset || answer.end == length) << question;
                    }
                }
                if (boundary.type != QAccessible::WordBoundary && boundary.type != QAccessible::SentenceBoundary)
                    continue;
                EXPECT_LE(answer.end - answer.start, 2 * lookReach + 1) << question;
                const int character = qMin(offset, length - 1);
                if (which == Ask::At && !shown.at(character).isSpace()) {
                    EXPECT_LE(answer.start, character) << question;
                    EXPECT_GT(answer.end, character) << question;
                    EXPECT_GE(answer.start, character - lookReach) << question;
                    EXPECT_LE(answer.end, character + 1 + lookReach) << question;
                }
            }
        }
    }

    const Answer word = ask(text, Ask::At, length, QAccessible::WordBoundary);
    EXPECT_TRUE(word.text.endsWith(row.lastWord)) << word.text.right(40).toStdString();
    EXPECT_EQ(word.end, length);
    EXPECT_EQ(ask(text, Ask::At, length, QAccessible::NoBoundary).text, shown);
}

const QString hiYo = QStringLiteral("Hi yo");
const QString blanksFirst = QStringLiteral("  Hi yo");
// Longer than the look reaches, many times over.
const QString oneLongSentence = QStringLiteral("sailing boats ").repeated(8'000).trimmed();

INSTANTIATE_TEST_SUITE_P(
    TextBox, QueryTest,
    ::testing::Values(QueryCase{"LineBoxShort", Kind::Line, hiYo, hiYo.right(2)},
                      QueryCase{"LineBoxBlanksFirst", Kind::Line, blanksFirst, hiYo.right(2)},
                      QueryCase{"LineBoxMillionWords", Kind::Line, millionCharactersOfWords(), "END"},
                      QueryCase{"LineBoxMillionOneWord", Kind::Line, QString(1'000'000, u'k') + "END", "kEND"},
                      QueryCase{"WrappedShort", Kind::Wrapped, hiYo, hiYo.right(2)},
                      QueryCase{"WrappedBlanksFirst", Kind::Wrapped, blanksFirst, hiYo.right(2)},
                      QueryCase{"WrappedMillionWords", Kind::Wrapped, millionCharactersOfWords(), "END"},
                      QueryCase{"WrappedMillionOneWord", Kind::Wrapped, QString(1'000'000, u'k') + "END", "kEND"},
                      QueryCase{"UnwrappedShort", Kind::Unwrapped, hiYo, hiYo.right(2)},
                      QueryCase{"UnwrappedBlanksFirst", Kind::Unwrapped, blanksFirst, hiYo.right(2)},
                      QueryCase{"UnwrappedMillionWords", Kind::Unwrapped, millionCharactersOfWords(), "END"},
                      QueryCase{"UnwrappedMillionOneWord", Kind::Unwrapped, QString(1'000'000, u'k') + "END",
                                "kEND"},
                      QueryCase{"LineBoxOneLongSentence", Kind::Line, oneLongSentence, "boats"},
                      QueryCase{"WrappedOneLongSentence", Kind::Wrapped, oneLongSentence, "boats"}),
    [](const ::testing::TestParamInfo<QueryCase> &paramInfo) { return paramInfo.param.name; });

struct LikeQtCase {
    const char *name;
    Kind kind;
    // The single-line box beside Qt's line edit, whose answers only hold
    // for some boundaries and loop for others; else beside Qt's plain text
    // box, wrapping as ours does.
    bool besideLineEdit;
    QString text;
};

void PrintTo(const LikeQtCase &row, std::ostream *out)
{
    *out << row.name;
}

class LikeQtTest : public AccessibleTest, public ::testing::WithParamInterface<LikeQtCase> {};

// At every place the cursor can be, the character, word, sentence, line and
// paragraph there are Qt's, wherever Qt answers at all: a line is a line as
// drawn, not the paragraph it is part of. Ours go on over the blank a line
// wraps at and the line break a line, paragraph or sentence ends with, so
// that one ends where the next begins.
TEST_P(LikeQtTest, WhatIsAtEachPlaceIsWhatQtsBoxSays)
{
    const LikeQtCase &row = GetParam();
    const QString &text = row.text;
    const testing::Shape shape{.width = 150, .height = 161, .bars = Bars::Vertical};
    const testing::AnyPair pair =
        row.besideLineEdit ? addPair(row.kind, shape) : addBesidePlainText(row.kind, shape);
    TextBox *box = pair.ours;
    QWidget *qt = pair.qt;
    show();
    pair.setText(text);
    const auto length = static_cast<int>(text.size());
    QAccessibleTextInterface *ours = textOf(box);
    QAccessibleTextInterface *theirs = textOf(qt);

    for (const Boundary &boundary : everyBoundary) {
        for (int offset = 0; offset <= length; ++offset) {
            // Qt's line edit loops for a word or sentence at the end, and
            // makes a word of each run of blanks.
            if (row.besideLineEdit && (boundary.type == QAccessible::WordBoundary
                                       || (boundary.type == QAccessible::SentenceBoundary && offset == length)))
                continue;
            const Answer expected = ask(theirs, Ask::At, offset, boundary.type);
            const Answer answer = ask(ours, Ask::At, offset, boundary.type);
            // Where Qt tells of nothing, as for a word at a line break, ours
            // tells of nothing either or of the word the blanks there follow,
            // but never of one in the paragraph before.
            if (expected.text.isEmpty()) {
                if (boundary.type == QAccessible::WordBoundary && !answer.text.isEmpty()) {
                    EXPECT_FALSE(text.mid(answer.end, offset - answer.end).contains(u'\n'))
                        << "word at " << offset << " is " << answer.text.toStdString();
                }
                continue;
            }
            EXPECT_EQ(answer.start, expected.start) << boundary.name << " at " << offset;
            QString told = answer.text;
            const bool goesOn = boundary.type == QAccessible::SentenceBoundary
                                || boundary.type == QAccessible::LineBoundary
                                || boundary.type == QAccessible::ParagraphBoundary;
            if (goesOn && told != expected.text && (told.endsWith(u'\n') || told.endsWith(u' ')))
                told.chop(1);
            EXPECT_EQ(told, expected.text) << boundary.name << " at " << offset;
        }
    }
    if (row.kind == Kind::Wrapped) {
        EXPECT_LT(ask(ours, Ask::At, 0, QAccessible::LineBoundary).end, text.indexOf(u'\n')) << "no line wraps";
    }
}

const QString shortSentences = QStringLiteral("See boats of the north.  In summer, x,y!\n  Ann Lee\n\nEnd.");
const QString shortSentencesOnOneLine = QStringLiteral("See boats of the north.  In summer, x,y! Ann Lee");
// Sentences far longer than a reader's first look around the caret (one
// longer than its first look for a sentence), and a word longer than a line.
const QString longSentences =
    QStringLiteral("Where to see the sailing boats of the north coast, how to reach the harbour by road or by sea, "
                   "and when the boats come in.  Pneumonoultramicroscopicsilicovolcanoconiosisandotherwordsthatgoon"
                   "andonpasttheedgeofanybox is a word!\nAnn Lee, harbour master of the far north coast since the "
                   "summer of the year the lighthouse was built.  ")
    + QStringLiteral("Boats and ships and gulls over stone ").repeated(20) + QStringLiteral("at last.");

INSTANTIATE_TEST_SUITE_P(
    TextBox, LikeQtTest,
    ::testing::Values(LikeQtCase{"LineBoxBesideLineEdit", Kind::Line, true, shortSentencesOnOneLine},
                      LikeQtCase{"LineBoxBesidePlainTextBox", Kind::Line, false, shortSentencesOnOneLine},
                      LikeQtCase{"Wrapped", Kind::Wrapped, false, shortSentences},
                      LikeQtCase{"Unwrapped", Kind::Unwrapped, false, shortSentences},
                      LikeQtCase{"LongSentencesLineBoxBesideLineEdit", Kind::Line, true,
                                 QString(longSentences).replace(u'\n', u' ')},
                      LikeQtCase{"LongSentencesLineBoxBesidePlainTextBox", Kind::Line, false,
                                 QString(longSentences).replace(u'\n', u' ')},
                      LikeQtCase{"LongSentencesWrapped", Kind::Wrapped, false, longSentences},
                      LikeQtCase{"LongSentencesUnwrapped", Kind::Unwrapped, false, longSentences}),
    [](const ::testing::TestParamInfo<LikeQtCase> &paramInfo) { return paramInfo.param.name; });

struct ReadingCase {
    const char *name;
    Kind kind;
    QAccessible::TextBoundaryType boundary;
    QString text;
    QStringList items;
};

void PrintTo(const ReadingCase &row, std::ostream *out)
{
    *out << row.name;
}

class ReadingTest : public AccessibleTest, public ::testing::WithParamInterface<ReadingCase> {};

// Reading on from the start, each time what comes after the last, and back
// from the end, each time what comes before, meets every character, word,
// sentence, line or paragraph once, in order.
TEST_P(ReadingTest, ReadingOnAndBackMeetsEachItemOnce)
{
    const ReadingCase &row = GetParam();
    TextBox *box = addBox(row.kind, {.width = 400, .height = 161});
    show();
    box->setText(row.text);
    QAccessibleTextInterface *text = textOf(box);
    const int length = text->characterCount();
    // Enough steps to read each item, and one more to see nothing is left.
    const int steps = static_cast<int>(row.items.size()) + 2;

    QStringList forward;
    Answer item = ask(text, Ask::At, 0, row.boundary);
    if (item.text.isEmpty())
        item = ask(text, Ask::After, 0, row.boundary);
    for (int step = 0; step < steps && !item.text.isEmpty(); ++step) {
        forward << item.text;
        item = ask(text, Ask::After, item.start, row.boundary);
    }
    EXPECT_EQ(forward, row.items);

    QStringList backward;
    item = ask(text, Ask::At, length, row.boundary);
    if (item.text.isEmpty())
        item = ask(text, Ask::Before, length, row.boundary);
    for (int step = 0; step < steps && !item.text.isEmpty(); ++step) {
        backward.prepend(item.text);
        item = ask(text, Ask::Before, item.start, row.boundary);
    }
    EXPECT_EQ(backward, row.items);
}

const QString paragraphs = QStringLiteral("See boats. In summer!\n\nAnn Lee");

INSTANTIATE_TEST_SUITE_P(
    TextBox, ReadingTest,
    ::testing::Values(
        ReadingCase{"Characters", Kind::Line, QAccessible::CharBoundary, QStringLiteral("Hi \U0001F600!"),
                    {"H", "i", " ", QStringLiteral("\U0001F600"), "!"}},
        ReadingCase{"WordsAndMarks", Kind::Unwrapped, QAccessible::WordBoundary,
                    QStringLiteral("See boats. In summer!\n\n  Ann  Lee"),
                    {"See", "boats", ".", "In", "summer", "!", "Ann", "Lee"}},
        ReadingCase{"WordsOnOneLine", Kind::Line, QAccessible::WordBoundary, QStringLiteral("  Hi, yo "),
                    {"Hi", ",", "yo"}},
        ReadingCase{"Sentences", Kind::Unwrapped, QAccessible::SentenceBoundary, paragraphs,
                    {"See boats. ", "In summer!\n", "\n", "Ann Lee"}},
        ReadingCase{"Lines", Kind::Unwrapped, QAccessible::LineBoundary, paragraphs,
                    {"See boats. In summer!\n", "\n", "Ann Lee"}},
        ReadingCase{"Paragraphs", Kind::Wrapped, QAccessible::ParagraphBoundary, paragraphs,
                    {"See boats. In summer!\n", "\n", "Ann Lee"}},
        ReadingCase{"OneLine", Kind::Line, QAccessible::LineBoundary, QStringLiteral("See boats. In summer!"),
                    {"See boats. In summer!"}},
        ReadingCase{"TheWholeText", Kind::Wrapped, QAccessible::NoBoundary, paragraphs, {paragraphs}}),
    [](const ::testing::TestParamInfo<ReadingCase> &paramInfo) { return paramInfo.param.name; });

class KindTest : public AccessibleTest, public ::testing::WithParamInterface<Kind> {};

std::string kindTestName(const ::testing::TestParamInfo<Kind> &paramInfo)
{
    return kindName(paramInfo.param);
}

struct AttributeCase {
    const char *name;
    Kind kind;
    QString text;
};

void PrintTo(const AttributeCase &row, std::ostream *out)
{
    *out << row.name;
}

class AttributeTest : public AccessibleTest, public ::testing::WithParamInterface<AttributeCase> {};

// Text attributes come in runs that cover the characters they are for, as
// in Qt's plain text box: one for each paragraph, one for each line break.
// Given a run of none, Orca leaves the last letter of a line unread. What
// they say is what Qt's box says with each paragraph set as ours sets it: a
// paragraph running right to left is written so, and aligned right.
TEST_P(AttributeTest, AttributeRunsAreQtsAndCoverTheText)
{
    const AttributeCase &row = GetParam();
    const QString &text = row.text;
    const auto [box, qt] = addBesidePlainText(row.kind);
    QFont font = box->font();
    font.setBold(true);
    box->setFont(font);
    qt->setFont(font);
    show();
    box->setText(text);
    qt->setPlainText(text);
    for (QTextBlock block = qt->document()->begin(); block.isValid(); block = block.next()) {
        if (block.textDirection() != Qt::RightToLeft)
            continue;
        QTextCursor cursor(block);
        QTextBlockFormat format = cursor.blockFormat();
        format.setAlignment(Qt::AlignRight);
        cursor.setBlockFormat(format);
    }

    const auto length = static_cast<int>(text.size());
    for (int offset = 0; offset <= length; ++offset) {
        int start = -1;
        int end = -1;
        int qtStart = -1;
        int qtEnd = -1;
        const QString attributes = textOf(box)->attributes(offset, &start, &end);
        EXPECT_EQ(attributes, textOf(qt)->attributes(offset, &qtStart, &qtEnd)) << offset;
        EXPECT_EQ(start, qtStart) << offset;
        EXPECT_EQ(end, qtEnd) << offset;
        EXPECT_LE(start, qMin(offset, length - 1)) << offset;
        EXPECT_GT(end, qMin(offset, length - 1)) << offset;
    }
}

const QString latinParagraphs = QStringLiteral("See boats.\n\nAnn Lee");
const QString mixedParagraphs = QStringLiteral(u"שלום עולם!\nSee boats.\n\nמה שלומך abc");

INSTANTIATE_TEST_SUITE_P(
    TextBox, AttributeTest,
    ::testing::Values(AttributeCase{"LineBox", Kind::Line, QStringLiteral("See boats. Ann Lee")},
                      AttributeCase{"Wrapped", Kind::Wrapped, latinParagraphs},
                      AttributeCase{"Unwrapped", Kind::Unwrapped, latinParagraphs},
                      AttributeCase{"LineBoxRightToLeft", Kind::Line, QStringLiteral(u"שלום עולם! abc")},
                      AttributeCase{"WrappedRightToLeft", Kind::Wrapped, mixedParagraphs},
                      AttributeCase{"UnwrappedRightToLeft", Kind::Unwrapped, mixedParagraphs}),
    [](const ::testing::TestParamInfo<AttributeCase> &paramInfo) { return paramInfo.param.name; });

struct Script {
    const char *name;
    QString text;
    // Whether a character is as wide as Qt's plain text box says: it
    // measures each alone, which joined Arabic letters are not.
    bool measuredAlone;
};

void PrintTo(const Script &row, std::ostream *out)
{
    *out << row.name;
}

// Where each character of a line is drawn, from its own layout of the same
// text in the same face, running the way its first strong character says:
// the left and right edges of the glyphs it is drawn with, measured from
// where the line starts.
std::vector<std::pair<qreal, qreal>> glyphEdges(const QString &text, const QFont &font)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setTextDirection(text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(1000);
    layout.endLayout();
    const qreal start = line.cursorToX(0);
    std::vector<std::pair<qreal, qreal>> edges;
    for (int i = 0; i < text.size(); ++i) {
        QRectF drawn;
        for (const QGlyphRun &run : layout.glyphRuns(i, 1))
            drawn |= run.boundingRect();
        edges.emplace_back(drawn.left() - start, drawn.right() - start);
    }
    return edges;
}

class CharacterBoxTest : public AccessibleTest, public ::testing::WithParamInterface<std::tuple<Kind, Script>> {
protected:
    void SetUp() override
    {
        AccessibleTest::SetUp();
        useFaceWithHebrewAndArabic();
    }

    // A character's box as a screen reader is told it, in the viewport.
    static QRect characterBox(TextBox *box, int offset)
    {
        const QRect global = textOf(box)->characterRect(offset);
        return QRect(box->viewport()->mapFromGlobal(global.topLeft()), global.size());
    }
};

// Each character's box is where its glyphs are drawn, as wide as Qt's plain
// text box says where it measures the character as drawn, with ink in it
// and none outside the boxes; on a line the boxes meet edge to edge in a
// row, whichever way each run of it goes, and the end of the text has a
// place beyond the last character but no width. Where the line stands in
// the box is the box's to say: the glyphs' places are held to the boxes
// all shifted by as much as most of them are, and the ink to the boxes.
TEST_P(CharacterBoxTest, CharacterRectsAreWhereTheCharactersAreDrawn)
{
    const auto &[kind, script] = GetParam();
    const QString &text = script.text;
    const auto pair = addBesidePlainText(kind);
    TextBox *box = pair.ours;
    show();
    pair.setText(text);
    // Without the focus, so no cursor is drawn.
    box->clearFocus();
    const QImage shown = box->viewport()->grab().toImage();
    const auto inked = [&shown](const QRect &area) {
        int dark = 0;
        for (int y = qMax(0, area.top()); y <= qMin(shown.height() - 1, area.bottom()); ++y)
            for (int x = qMax(0, area.left()); x <= qMin(shown.width() - 1, area.right()); ++x)
                dark += qGray(shown.pixel(x, y)) < 128 ? 1 : 0;
        return dark;
    };
    const auto edges = glyphEdges(text, box->font());
    std::vector<qreal> shifts;
    for (int offset = 0; offset < text.size(); ++offset)
        shifts.push_back(characterBox(box, offset).left() - edges[static_cast<std::size_t>(offset)].first);
    std::nth_element(shifts.begin(), shifts.begin() + text.size() / 2, shifts.end());
    const qreal start = shifts[static_cast<std::size_t>(text.size() / 2)];

    QRect covered;
    std::vector<QRect> boxes;
    for (int offset = 0; offset < text.size(); ++offset) {
        const QRect character = characterBox(box, offset);
        const auto [left, right] = edges[static_cast<std::size_t>(offset)];
        EXPECT_NEAR(character.left(), start + left, 1) << "left of " << offset;
        EXPECT_NEAR(character.left() + character.width(), start + right, 1) << "right of " << offset;
        if (script.measuredAlone) {
            EXPECT_NEAR(character.width(), textOf(pair.qt)->characterRect(offset).width(), 1) << offset;
        }
        if (!text.at(offset).isSpace()) {
            EXPECT_GT(inked(character), 0) << offset;
        }
        covered |= character;
        boxes.push_back(character);
    }
    std::sort(boxes.begin(), boxes.end(), [](const QRect &a, const QRect &b) { return a.left() < b.left(); });
    for (std::size_t i = 1; i < boxes.size(); ++i) {
        EXPECT_EQ(boxes[i].left(), boxes[i - 1].right() + 1) << "the boxes " << i - 1 << " and " << i << " from the left";
    }
    // Nothing is drawn outside the characters' boxes.
    EXPECT_EQ(inked(shown.rect()), inked(covered));
    const QRect end = characterBox(box, static_cast<int>(text.size()));
    EXPECT_EQ(end.width(), 0);
    EXPECT_EQ(end.left(), text.isRightToLeft() ? covered.left() : covered.right() + 1);
}

// The character under a point is the one whose box holds the point, not the
// nearest place between two characters: a quarter, half and three quarters
// of the way across each box, kept off its edges, which are whole pixels
// where the characters meet between two.
TEST_P(CharacterBoxTest, TheCharacterUnderAPointIsTheOneWhoseBoxHoldsIt)
{
    const auto &[kind, script] = GetParam();
    const QString &text = script.text;
    TextBox *box = addBox(kind);
    show();
    box->setText(text);
    QAccessibleTextInterface *reader = textOf(box);

    for (int offset = 0; offset < text.size(); ++offset) {
        const QRect global = reader->characterRect(offset);
        ASSERT_GE(global.width(), 3) << "the box of " << offset << " is too narrow to point into";
        for (const int quarter : {1, 2, 3}) {
            const int x = qBound(global.left() + 1, global.left() + global.width() * quarter / 4, global.right() - 1);
            const QPoint point(x, global.center().y());
            EXPECT_EQ(reader->offsetAtPoint(point), offset) << quarter << "/4 across the box of " << offset;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    TextBox, CharacterBoxTest,
    ::testing::Combine(
        ::testing::Values(Kind::Line, Kind::Wrapped, Kind::Unwrapped),
        ::testing::Values(Script{"Latin", QStringLiteral("Hi yo"), true},
                          Script{"Hebrew", QStringLiteral(u"שלום עולם"), true},
                          Script{"Arabic", QStringLiteral(u"مرحبا بالعالم"), false},
                          Script{"LatinTitleWithHebrew", QStringLiteral(u"abc אבג def"), true},
                          Script{"HebrewWithLatinAndDigits", QStringLiteral(u"שלום abc 123 עולם"), true})),
    [](const ::testing::TestParamInfo<std::tuple<Kind, Script>> &paramInfo) {
        return std::string(kindName(std::get<0>(paramInfo.param))) + "_" + std::get<1>(paramInfo.param).name;
    });

// What a screen reader is told of the box's kind and selection is what Qt's
// boxes tell it: a multi-line box is multi-line, and a selection a reader
// makes or is told of has its start and end.
TEST_P(KindTest, KindAndSelectionAreToldAsQtsBoxesTellThem)
{
    const Kind kind = GetParam();
    const QString text = QStringLiteral("Sailing boats north");
    const testing::AnyPair pair = addPair(kind);
    TextBox *box = pair.ours;
    QWidget *qt = pair.qt;
    show();
    pair.setText(text);
    QAccessibleInterface *ours = QAccessible::queryAccessibleInterface(box);
    QAccessibleInterface *theirs = QAccessible::queryAccessibleInterface(qt);

    EXPECT_EQ(ours->role(), QAccessible::EditableText);
    EXPECT_EQ(ours->state().multiLine, kind != Kind::Line);
    EXPECT_EQ(ours->state().multiLine, theirs->state().multiLine);

    ours->textInterface()->setSelection(0, 8, 13);
    theirs->textInterface()->setSelection(0, 8, 13);
    EXPECT_EQ(box->selectedText(), QStringLiteral("boats"));

    // The user selects backwards, from the end of "boats" to its start.
    pair.setCursorPosition(13);
    for (int i = 0; i < 5; ++i) {
        QTest::keyClick(box, Qt::Key_Left, Qt::ShiftModifier);
        QTest::keyClick(qt, Qt::Key_Left, Qt::ShiftModifier);
    }
    int start = -1;
    int end = -1;
    int qtStart = -1;
    int qtEnd = -1;
    ours->textInterface()->selection(0, &start, &end);
    theirs->textInterface()->selection(0, &qtStart, &qtEnd);
    EXPECT_EQ(std::make_pair(start, end), std::make_pair(8, 13));
    EXPECT_EQ(std::make_pair(start, end), std::make_pair(qtStart, qtEnd));
    EXPECT_EQ(ours->textInterface()->selectionCount(), 1);
    EXPECT_EQ(ours->textInterface()->cursorPosition(), theirs->textInterface()->cursorPosition());

    ours->textInterface()->removeSelection(0);
    EXPECT_EQ(ours->textInterface()->selectionCount(), 0);
}

// Undoing and redoing tell a screen reader what changed, as typing does:
// the copy of the text it keeps from what it is told stays the text, as it
// does beside Qt's plain text box.
TEST_P(KindTest, UndoAndRedoAreToldLikeAnyEdit)
{
    const Kind kind = GetParam();
    const QString text = QStringLiteral("Sailing boats");
    const auto pair = addBesidePlainText(kind);
    TextBox *box = pair.ours;
    QPlainTextEdit *qt = pair.qt;
    show();
    pair.setText(text);
    QApplication::clipboard()->setText(QStringLiteral("ships"));

    struct Step {
        const char *name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char *typed;
    };
    const Step steps[] = {{"type", Qt::Key_unknown, {}, " north"},     {"undo", Qt::Key_Z, Qt::ControlModifier, nullptr},
                          {"redo", Qt::Key_Y, Qt::ControlModifier, nullptr}, {"all", Qt::Key_A, Qt::ControlModifier, nullptr},
                          {"paste", Qt::Key_V, Qt::ControlModifier, nullptr}, {"undo", Qt::Key_Z, Qt::ControlModifier, nullptr},
                          {"undo", Qt::Key_Z, Qt::ControlModifier, nullptr}, {"redo", Qt::Key_Y, Qt::ControlModifier, nullptr}};
    for (QWidget *widget : {static_cast<QWidget *>(box), static_cast<QWidget *>(qt)}) {
        widget->setFocus();
        QTest::keyClick(widget, Qt::Key_End, Qt::ControlModifier);
        const auto shown = [widget] { return testing::textOf(widget); };
        const Reader reader(widget, shown());
        for (const Step &step : steps) {
            if (step.typed)
                QTest::keyClicks(widget, QString::fromLatin1(step.typed));
            else
                QTest::keyClick(widget, step.key, step.modifiers);
            EXPECT_EQ(reader.copy(), shown()) << widget->metaObject()->className() << " after " << step.name;
        }
        EXPECT_GT(reader.changes(), 0);
        EXPECT_EQ(reader.mismatches(), QStringList()) << widget->metaObject()->className();
    }
}

INSTANTIATE_TEST_SUITE_P(TextBox, KindTest, ::testing::Values(Kind::Line, Kind::Wrapped, Kind::Unwrapped),
                         kindTestName);

} // namespace
} // namespace quorvin
