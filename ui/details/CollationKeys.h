#pragma once
// Sort keys of the collation a QCollator applies: byte strings that compare
// as the collator compares their texts.  Sorting by keys made once per row
// costs far less than calling the collator for every pair.
//
// Two kinds of keys, which do not compare with each other:
// - ICU's own sort keys, for every text;
// - table keys, for texts of printable ASCII only, made from a table of the
//   collation's weights for each such character.  They are many times
//   quicker to make, and exist only where the collation gives each of those
//   characters a single collation element of its own (no contraction,
//   expansion or context among them), which is checked once.

#include <QCollator>
#include <QStringView>

#include <array>
#include <cstdint>
#include <string>

struct UCollator;

namespace ui {

class CollationKeys {
public:
    // Opens the collation `like` uses, with its settings, and checks on a set
    // of sample texts that the keys order them exactly as `like` does; when
    // they do not (or ICU lacks the locale), usable() is false and callers
    // compare with `like` itself.
    explicit CollationKeys(const QCollator& like);
    ~CollationKeys();
    CollationKeys(const CollationKeys&) = delete;
    CollationKeys& operator=(const CollationKeys&) = delete;

    bool usable() const { return m_collator != nullptr; }

    // Whether there are table keys.
    bool hasTable() const { return m_table; }
    // Whether `text` takes a table key: printable ASCII only, with a table.
    bool hasTableKey(QStringView text) const;
    // Appends the table key of such a text: its characters' primary ranks,
    // 1, their secondary ranks, 1, their tertiary ranks.  The empty text
    // has the empty key.
    void appendTableKey(QStringView text, std::string& out) const;

    // Makes keys and comparisons on one thread, on a copy of the collator of
    // its own (ICU's const calls may share one, the copy keeps its caches
    // apart).
    class Maker {
    public:
        explicit Maker(const CollationKeys& keys);
        ~Maker();
        Maker(const Maker&) = delete;
        Maker& operator=(const Maker&) = delete;
        // Appends ICU's key of `text` to `out`, without its closing zero
        // byte (no key holds another zero).  The empty text has the empty
        // key, which sorts first, as the collator sorts the empty text.
        void append(QStringView text, std::string& out);
        // The collation's order of two texts: negative, 0 or positive.
        int compare(QStringView a, QStringView b) const;

    private:
        UCollator* m_own = nullptr;
        const UCollator* m_collator = nullptr;
    };

private:
    void makeTable();
    bool tableOrdersAsCollation() const;

    UCollator* m_collator = nullptr;
    bool m_table = false;
    // Ranks by character - 0x20; 0 for none.
    std::array<std::array<unsigned char, 95>, 3> m_rank{};
};

} // namespace ui
