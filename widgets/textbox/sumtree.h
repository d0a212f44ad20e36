#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace quorvin {

// A sequence of items that answers "where does a running total pass this
// value" and "what do the items before this one add up to" in a logarithmic
// number of steps, and takes the replacement of a stretch of items in the
// same: the text's leaves and the lines laid out of it are each kept in one.
//
// It is a treap keyed by position: every node carries the summary of its
// subtree, and a random priority keeps the tree balanced whatever order the
// items come and go in.
//
// `Summary` is a value with an identity (its default) and an associative +;
// `Summary::of(item)` is an item's own.
template <class Item, class Summary>
class SumTree {
public:
    SumTree() = default;
    explicit SumTree(std::vector<Item> items) { m_root = build(std::move(items)); }
    SumTree(SumTree &&) noexcept = default;
    SumTree &operator=(SumTree &&) noexcept = default;
    ~SumTree() { destroy(std::move(m_root)); }

    std::size_t size() const { return m_root ? m_root->count : 0; }
    bool empty() const { return !m_root; }
    Summary summary() const { return m_root ? m_root->sum : Summary{}; }

    // The first item whose running summary, through it, `reached` says yes
    // to (reached must turn from no to yes once along the sequence): its
    // index and what the items before it add up to. size() and the whole
    // summary when none does.
    struct Found {
        std::size_t index = 0;
        Summary before;
    };
    template <class Reached>
    Found seek(Reached reached) const
    {
        Found found;
        const Node *node = m_root.get();
        while (node) {
            const Summary throughLeft = node->left ? found.before + node->left->sum : found.before;
            if (node->left && reached(throughLeft)) {
                node = node->left.get();
                continue;
            }
            const Summary throughItem = throughLeft + Summary::of(node->item);
            const std::size_t leftCount = node->left ? node->left->count : 0;
            if (reached(throughItem)) {
                found.index += leftCount;
                found.before = throughLeft;
                return found;
            }
            found.index += leftCount + 1;
            found.before = throughItem;
            node = node->right.get();
        }
        return found;
    }

    // As seek, but the last item when none is reached: the one a position at
    // or past the end belongs to. The tree must not be empty.
    template <class Reached>
    Found seekOrLast(Reached reached) const
    {
        Found found = seek(reached);
        if (found.index == size()) {
            found.index = size() - 1;
            found.before = before(found.index);
        }
        return found;
    }

    const Item &at(std::size_t index) const { return nodeAt(index)->item; }

    // What the first `index` items add up to.
    Summary before(std::size_t index) const
    {
        Summary sum;
        const Node *node = m_root.get();
        while (node) {
            const std::size_t leftCount = node->left ? node->left->count : 0;
            if (index <= leftCount) {
                node = node->left.get();
                continue;
            }
            if (node->left)
                sum = sum + node->left->sum;
            sum = sum + Summary::of(node->item);
            index -= leftCount + 1;
            node = node->right.get();
        }
        return sum;
    }

    // Items [from, to) give way to `items`; the ones taken out are returned.
    // Whatever memory it needs is taken before the tree is touched, so a
    // replacement memory cannot hold leaves the tree as it was.
    std::vector<Item> replace(std::size_t from, std::size_t to, std::vector<Item> items)
    {
        Link built = build(std::move(items));
        std::vector<Item> removed;
        removed.reserve(to - from);
        auto [head, rest] = split(std::move(m_root), from);
        auto [middle, tail] = split(std::move(rest), to - from);
        drain(std::move(middle), removed);
        m_root = merge(merge(std::move(head), std::move(built)), std::move(tail));
        return removed;
    }

    // Changes one item in place; the summaries above it follow.
    template <class Change>
    void modify(std::size_t index, Change change)
    {
        modifyIn(m_root.get(), index, change);
    }

    // Calls `visit(item)` on items [from, to) in order; it returns false to stop.
    template <class Visit>
    void forEach(std::size_t from, std::size_t to, Visit visit) const
    {
        if (from < to)
            visitRange(m_root.get(), 0, from, to, visit);
    }

    // Calls `visit(item)` from item `from` backwards to the first; it returns
    // false to stop.
    template <class Visit>
    void forEachBackward(std::size_t from, Visit visit) const
    {
        visitBackward(m_root.get(), 0, from, visit);
    }

private:
    struct Node {
        explicit Node(Item value, std::uint32_t rank) : item(std::move(value)), priority(rank) {}
        Item item;
        Summary sum;
        std::size_t count = 1;
        std::uint32_t priority;
        std::unique_ptr<Node> left;
        std::unique_ptr<Node> right;
    };
    using Link = std::unique_ptr<Node>;

    static std::uint32_t nextPriority()
    {
        // Priorities only need to be unrelated to positions; a xorshift is enough.
        static thread_local std::uint32_t state = 0x9E3779B9u;
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }

    static void refresh(Node *node)
    {
        Summary sum = node->left ? node->left->sum : Summary{};
        sum = sum + Summary::of(node->item);
        if (node->right)
            sum = sum + node->right->sum;
        node->sum = sum;
        node->count = 1 + (node->left ? node->left->count : 0) + (node->right ? node->right->count : 0);
    }

    // The first `count` items, and the rest.
    static std::pair<Link, Link> split(Link node, std::size_t count)
    {
        if (!node)
            return {};
        const std::size_t leftCount = node->left ? node->left->count : 0;
        if (count <= leftCount) {
            auto [head, tail] = split(std::move(node->left), count);
            node->left = std::move(tail);
            refresh(node.get());
            return {std::move(head), std::move(node)};
        }
        auto [head, tail] = split(std::move(node->right), count - leftCount - 1);
        node->right = std::move(head);
        refresh(node.get());
        return {std::move(node), std::move(tail)};
    }

    static Link merge(Link left, Link right)
    {
        if (!left)
            return right;
        if (!right)
            return left;
        if (left->priority > right->priority) {
            left->right = merge(std::move(left->right), std::move(right));
            refresh(left.get());
            return left;
        }
        right->left = merge(std::move(left), std::move(right->left));
        refresh(right.get());
        return right;
    }

    // A treap of the items in order, in linear time: each new node goes
    // on the right spine, below the last node of higher priority.
    static Link build(std::vector<Item> items)
    {
        std::vector<Link> spine;
        for (Item &item : items) {
            auto node = std::make_unique<Node>(std::move(item), nextPriority());
            Link lower;
            while (!spine.empty() && spine.back()->priority < node->priority) {
                Link popped = std::move(spine.back());
                spine.pop_back();
                popped->right = std::move(lower);
                lower = std::move(popped);
            }
            node->left = std::move(lower);
            spine.push_back(std::move(node));
        }
        Link root;
        while (!spine.empty()) {
            Link top = std::move(spine.back());
            spine.pop_back();
            top->right = std::move(root);
            root = std::move(top);
        }
        refreshAll(root.get());
        return root;
    }

    static void refreshAll(Node *node)
    {
        if (!node)
            return;
        refreshAll(node->left.get());
        refreshAll(node->right.get());
        refresh(node);
    }

    static void drain(Link node, std::vector<Item> &out)
    {
        if (!node)
            return;
        drain(std::move(node->left), out);
        out.push_back(std::move(node->item));
        drain(std::move(node->right), out);
    }

    // Freed from the leaves up, so a long right spine never recurses deeply.
    static void destroy(Link node)
    {
        std::vector<Link> pending;
        if (node)
            pending.push_back(std::move(node));
        while (!pending.empty()) {
            Link current = std::move(pending.back());
            pending.pop_back();
            if (current->left)
                pending.push_back(std::move(current->left));
            if (current->right)
                pending.push_back(std::move(current->right));
        }
    }

    const Node *nodeAt(std::size_t index) const
    {
        const Node *node = m_root.get();
        for (;;) {
            const std::size_t leftCount = node->left ? node->left->count : 0;
            if (index < leftCount) {
                node = node->left.get();
            } else if (index == leftCount) {
                return node;
            } else {
                index -= leftCount + 1;
                node = node->right.get();
            }
        }
    }

    template <class Change>
    static void modifyIn(Node *node, std::size_t index, Change &change)
    {
        const std::size_t leftCount = node->left ? node->left->count : 0;
        if (index < leftCount)
            modifyIn(node->left.get(), index, change);
        else if (index == leftCount)
            change(node->item);
        else
            modifyIn(node->right.get(), index - leftCount - 1, change);
        refresh(node);
    }

    // Visits the items of `node`'s subtree, which starts at item `first`,
    // that lie in [from, to); false once a visit asked to stop.
    template <class Visit>
    static bool visitRange(const Node *node, std::size_t first, std::size_t from, std::size_t to, Visit &visit)
    {
        if (!node || first >= to || first + node->count <= from)
            return true;
        const std::size_t own = first + (node->left ? node->left->count : 0);
        if (!visitRange(node->left.get(), first, from, to, visit))
            return false;
        if (own >= from && own < to && !visit(node->item))
            return false;
        return visitRange(node->right.get(), own + 1, from, to, visit);
    }

    template <class Visit>
    static bool visitBackward(const Node *node, std::size_t first, std::size_t from, Visit &visit)
    {
        if (!node || first > from)
            return true;
        const std::size_t own = first + (node->left ? node->left->count : 0);
        if (!visitBackward(node->right.get(), own + 1, from, visit))
            return false;
        if (own <= from && !visit(node->item))
            return false;
        return visitBackward(node->left.get(), first, from, visit);
    }

    Link m_root;
};

} // namespace quorvin
