// The text of a box as the store keeps it: the line rule, leaves and their
// summaries, paragraphs, directions, and strings held without a copy.
#include "widgets/textbox/linebreaks.h"
#include "widgets/textbox/sumtree.h"
#include "widgets/textbox/textstore.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <random>
#include <vector>

namespace quorvin {
namespace {

// One table row: the pasted text and what each of the two rules must make of it; name labels the
// generated test.
struct RuleCase {
    const char *name;
    QString pasted;
    QString oneLine;
    QString lines;
};

// Prints only the row's name when a parameterised test fails.
void PrintTo(const RuleCase &row, std::ostream *out)
{
    *out << row.name;
}

class LineRuleTest : public ::testing::TestWithParam<RuleCase> {};

TEST_P(LineRuleTest, EachLineBreakBecomesOneBlankOrOneLineFeed)
{
    EXPECT_EQ(applyLineRule(GetParam().pasted, LineRule::OneLine), GetParam().oneLine);
    EXPECT_EQ(applyLineRule(GetParam().pasted, LineRule::Lines), GetParam().lines);
}

// The last argument names each generated test after its row, so names must be unique. In
// "BreakAfterALongRun" the CR sits at index 100, after 100 'k' units.
INSTANTIATE_TEST_SUITE_P(
    LineBreaks, LineRuleTest,
    ::testing::Values(RuleCase{"CrLfIsOneBreak", "line one\r\nline two", "line one line two", "line one\nline two"},
                      RuleCase{"Lf", "a\nb", "a b", "a\nb"}, RuleCase{"Cr", "a\rb", "a b", "a\nb"},
                      RuleCase{"CrCrLfIsTwo", "a\r\r\nb", "a  b", "a\n\nb"},
                      RuleCase{"LfCrIsTwo", "a\n\rb", "a  b", "a\n\nb"},
                      RuleCase{"VerticalTab", "a\vb", "a b", "a\nb"}, RuleCase{"FormFeed", "a\fb", "a b", "a\nb"},
                      RuleCase{"NextLine", QStringLiteral("a\u0085b"), "a b", "a\nb"},
                      RuleCase{"LineSeparator", QStringLiteral("a\u2028b"), "a b", "a\nb"},
                      RuleCase{"ParagraphSeparator", QStringLiteral("a\u2029b"), "a b", "a\nb"},
                      RuleCase{"TrailingCrLf", "a\r\n", "a ", "a\n"},
                      // Far into a long text, past the blocks tested at once.
                      RuleCase{"BreakAfterALongRun", QString(100, u'k') + u'\r' + u'x',
                               QString(100, u'k') + u' ' + u'x', QString(100, u'k') + u'\n' + u'x'},
                      // Not line breaks: kept as they are.
                      RuleCase{"TabAndQtMarkers", QStringLiteral("a\tb\uFDD0c\uFDD1d"),
                               QStringLiteral("a\tb\uFDD0c\uFDD1d"), QStringLiteral("a\tb\uFDD0c\uFDD1d")}),
    [](const ::testing::TestParamInfo<RuleCase> &paramInfo) { return paramInfo.param.name; });

TEST(LineBreaks, TextWithoutBreaksIsNotCopied)
{
    const QString text(100'000, QLatin1Char('k'));
    // A text with no breaks comes back in the same storage, not in a copy.
    EXPECT_EQ(applyLineRule(text, LineRule::OneLine).constData(), text.constData());
}

// Builds a store from text with a single insertion into an empty store.
TextStore storeOf(const QString &text)
{
    TextStore store;
    store.replace(0, 0, TextFragment(text));
    return store;
}

TEST(TextStore, CrLfBetweenLinesOnTheWayOutLfOnTheWayIn)
{
    // crLfText puts a carriage return before each line feed, including the last ones; text without
    // a break comes back unchanged.
    EXPECT_EQ(storeOf(QStringLiteral("boat,\nsail\n\n")).crLfText(), u"boat,\r\nsail\r\n\r\n");
    EXPECT_EQ(storeOf(QStringLiteral("no break")).crLfText(), u"no break");
    // fromCrLf makes a fragment with one line feed per CR LF pair, per lone CR or per paragraph
    // separator.
    EXPECT_EQ(TextFragment::fromCrLf(u"<HTML>\r\n<HEAD>\r\n</HTML>").toString(), QStringLiteral("<HTML>\n<HEAD>\n</HTML>"));
    EXPECT_EQ(TextFragment::fromCrLf(u"a\rb\u2029c\r\n").toString(), QStringLiteral("a\nb\nc\n"));
    // Long lines, stepped over where they break rather than copied.
    const std::u16string line(10'000, u'k');
    const TextFragment block = TextFragment::fromCrLf(line + u"\r\n" + line);
    // 10'000 + 1 + 10'000 = 20'001: the CR LF pair in the middle shrinks to a single line feed.
    EXPECT_EQ(block.length(), 20'001);
    EXPECT_EQ(block.toString(), QString::fromStdU16String(line + u"\n" + line));
}

// What the summaries answer, checked against the plain string after every
// one of many random edits, some across line breaks, some long, some
// splitting a character outside the Basic Multilingual Plane.
TEST(TextStore, ParagraphsPositionsAndCopiesAgreeWithTheTextAfterEveryEdit)
{
    // A fixed seed makes every run repeat the same edits.
    std::mt19937 random(20261213);
    // The rocket is a surrogate pair, so a random cut can split it; the 5000- and 9000-unit runs
    // and the 13'001-unit piece with a break inside make edits span long stretches of text.
    const QStringList pieces = {"", "a", "word ", "\n", "two\nlines", "\n\n", "ü", QStringLiteral(u"\U0001F680"),
                                QString(5000, u'x'), QStringLiteral("long run of text without breaks"),
                                QString(9000, u'y') + u'\n' + QString(3000, u'z')};
    TextStore store;
    QString model;
    for (int i = 0; i < 300; ++i) {
        const auto from = static_cast<qsizetype>(random() % static_cast<unsigned>(model.size() + 1));
        // Every tenth edit may remove up to 8999 units; the others remove at most 11.
        const qsizetype to = qMin(model.size(), from + static_cast<qsizetype>(random() % (i % 10 == 0 ? 9000 : 12)));
        const QString piece = pieces.at(static_cast<int>(random() % static_cast<unsigned>(pieces.size())));
        // replace returns what it took out, which must match the same range of the plain string
        // before the model is edited.
        const QString removed = store.replace(from, to, TextFragment(piece)).toString();
        ASSERT_EQ(removed, model.mid(from, to - from)) << "edit " << i;
        model.replace(from, to - from, piece);
        ASSERT_EQ(store.length(), model.size());

        qsizetype paragraph = 0;
        qsizetype start = 0;
        qsizetype longest = 0;
        // The loop also stops at model.size(), so the last paragraph ends at the text's end, and
        // an empty text has one paragraph from 0 to 0.
        for (qsizetype at = 0; at <= model.size(); ++at) {
            if (at == model.size() || model.at(at) == u'\n') {
                ASSERT_EQ(store.paragraphStart(paragraph), start) << "edit " << i << ", paragraph " << paragraph;
                ASSERT_EQ(store.paragraphEnd(paragraph), at) << "edit " << i << ", paragraph " << paragraph;
                // The longest paragraph is measured without its line feed.
                longest = qMax(longest, at - start);
                ++paragraph;
                start = at + 1;
            }
        }
        ASSERT_EQ(store.paragraphCount(), paragraph);
        ASSERT_EQ(store.longestParagraph(), longest);
        for (int probe = 0; probe < 20; ++probe) {
            const auto at = static_cast<qsizetype>(random() % static_cast<unsigned>(model.size() + 1));
            // The paragraph holding a position equals the number of line feeds before it: in
            // "a\nb", position 2 is in paragraph 1.
            ASSERT_EQ(store.paragraphAt(at), model.left(at).count(u'\n'));
            if (at < model.size()) {
                ASSERT_EQ(store.at(at), model.at(at).unicode());
            }
            // Reads of up to 9999 units check copying across many leaves at once.
            const qsizetype end = qMin(model.size(), at + static_cast<qsizetype>(random() % 10'000));
            ASSERT_EQ(store.text(at, end), model.mid(at, end - at));
        }
    }
    EXPECT_EQ(store.text(), model);
    std::u16string crLf = model.toStdU16String();
    // Each carriage return is inserted in front of a line feed, which moves that line feed to at +
    // 1, so the next search starts at at + 2.
    for (std::size_t at = crLf.find(u'\n'); at != std::u16string::npos; at = crLf.find(u'\n', at + 2))
        crLf.insert(at, 1, u'\r');
    EXPECT_EQ(store.crLfText(), crLf);
}

// A paste is held as it came, and so is what an edit takes out: an edit
// copies at most the leaf it falls in.
TEST(TextStore, APasteIsHeldWithoutACopy)
{
    const QString pasted(1'000'000, QLatin1Char('k'));
    // Bounds of the pasted string's own buffer, to tell its units apart from copies.
    const auto *begin = reinterpret_cast<const char16_t *>(pasted.constData());
    const auto *end = begin + pasted.size();
    // Counts the units the store hands out that lie inside the paste's buffer, that is, units it
    // holds without a copy.
    const auto sharedUnits = [&](const TextStore &store) {
        qsizetype shared = 0;
        store.read(0, store.length(), [&](QStringView piece) {
            const auto *data = reinterpret_cast<const char16_t *>(piece.data());
            if (data >= begin && data + piece.size() <= end)
                shared += piece.size();
            return true;
        });
        return shared;
    };
    TextStore store;
    store.replace(0, 0, TextFragment(pasted));
    // A single insertion keeps the whole million units shared.
    EXPECT_EQ(sharedUnits(store), pasted.size());

    store.replace(500'000, 500'000, TextFragment(QStringLiteral("x")));
    // Inserting in the middle may copy at most 8192 units around 500'000; the rest of the paste
    // must stay shared.
    EXPECT_GE(sharedUnits(store), pasted.size() - 8192);
    // The removed fragment holds all 400'000 units, leaving 1'000'000 + 1 - 400'000 = 600'001.
    const TextFragment removed = store.replace(0, 400'000, TextFragment());
    EXPECT_EQ(removed.length(), 400'000);
    EXPECT_EQ(store.length(), 600'001);
}

// The layout direction of each paragraph in order, for comparing with a whole expected list.
std::vector<Qt::LayoutDirection> directions(const TextStore &store)
{
    std::vector<Qt::LayoutDirection> all;
    for (qsizetype i = 0; i < store.paragraphCount(); ++i)
        all.push_back(store.paragraphDirection(i));
    return all;
}

// A paragraph's direction comes from its first strong character wherever
// it is: in a leaf of its own far into the paragraph, behind a leaf that
// holds the paragraph before, or after an isolate that hides the first.
TEST(TextStore, TheFirstStrongCharacterDecidesWhereverItIs)
{
    constexpr auto L = Qt::LeftToRight;
    constexpr auto R = Qt::RightToLeft;
    const QString digits(20'000, u'7');
    // Digits have no strong direction, so the Hebrew word after 20'000 of them decides: right to
    // left.
    EXPECT_EQ(directions(storeOf(digits + QStringLiteral(u" שלום"))), (std::vector{R}));
    // With no strong character at all, the paragraph is left to right.
    EXPECT_EQ(directions(storeOf(digits)), (std::vector{L}));
    EXPECT_EQ(directions(storeOf(QStringLiteral(u"boats\n") + digits + QStringLiteral(u"שלום\nboats"))),
              (std::vector{L, R, L}));
    // The second paragraph starts with digits and then "boats", so it is left to right even though
    // the paragraph before it is right to left.
    EXPECT_EQ(directions(storeOf(QStringLiteral(u"שלום ") + digits + QStringLiteral("\n12 boats"))),
              (std::vector{R, L}));
    // The Latin letters sit between an isolate opening and its closing mark, so they are passed
    // over and the Hebrew after them decides.
    EXPECT_EQ(directions(storeOf(digits + QStringLiteral(u"\u2067boats\u2069") + digits + QStringLiteral(u"שלום"))),
              (std::vector{R}));
}

// The item the tree stores.
struct Count {
    int value;
};

// The summary combined over runs of items: of gives one item's summary, and + joins two adjacent
// runs.
struct Sum {
    long long total = 0;
    static Sum of(const Count &count) { return {count.value}; }
    friend Sum operator+(const Sum &a, const Sum &b) { return {a.total + b.total}; }
};

// The tree of items against a vector given the same replacements: its
// order, its running totals and what each replacement took out.
TEST(SumTree, AnswersAsAVectorWould)
{
    // A fixed seed makes the 2000 rounds repeat.
    std::mt19937 random(7);
    SumTree<Count, Sum> tree;
    std::vector<int> model;
    for (int round = 0; round < 2000; ++round) {
        const std::size_t from = random() % (model.size() + 1);
        const std::size_t to = qMin(model.size(), from + random() % 5);
        std::vector<Count> items;
        std::vector<int> values;
        // Between zero and five new items; zero makes the round a pure removal.
        for (auto n = random() % 6; n > 0; --n) {
            values.push_back(static_cast<int>(random() % 100));
            items.push_back({values.back()});
        }
        // replace returns the items it took out, which must equal the model's items from from to
        // to.
        const std::vector<Count> removed = tree.replace(from, to, std::move(items));
        ASSERT_EQ(removed.size(), to - from);
        for (std::size_t i = 0; i < removed.size(); ++i)
            ASSERT_EQ(removed[i].value, model[from + i]);
        model.erase(model.begin() + static_cast<std::ptrdiff_t>(from), model.begin() + static_cast<std::ptrdiff_t>(to));
        model.insert(model.begin() + static_cast<std::ptrdiff_t>(from), values.begin(), values.end());
        ASSERT_EQ(tree.size(), model.size());
        if (model.empty())
            continue;
        const std::size_t probe = random() % model.size();
        ASSERT_EQ(tree.at(probe).value, model[probe]);
        long long before = 0;
        for (std::size_t i = 0; i < probe; ++i)
            before += model[i];
        // before(probe) is the sum of all items ahead of probe.
        ASSERT_EQ(tree.before(probe).total, before);
        const long long target = before + model[probe] / 2;
        // seek finds the first index at which the running total passes target. With values {3, 0,
        // 4} and probe 2, target is 3 + 2 = 5; 3 and then 0 keep the total at 3, and adding 4
        // gives 7, so the index is 2 with 3 before it.
        const auto found = tree.seek([target](const Sum &s) { return s.total > target; });
        std::size_t expected = 0;
        long long running = 0;
        // The model walks the same way: an item is passed while the total with it does not exceed
        // target, so zero values are skipped over.
        while (expected < model.size() && running + model[expected] <= target)
            running += model[expected++];
        ASSERT_EQ(found.index, expected);
        ASSERT_EQ(found.before.total, running);
    }
    std::vector<int> visited;
    // Visiting every item in order must give the model's sequence.
    tree.forEach(0, tree.size(), [&visited](const Count &count) {
        visited.push_back(count.value);
        return true;
    });
    EXPECT_EQ(visited, model);
}

} // namespace
} // namespace quorvin
