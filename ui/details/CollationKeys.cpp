#include "CollationKeys.h"

#include <unicode/ucol.h>
#include <unicode/uset.h>
#include <unicode/uversion.h>

#include <QStringList>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

namespace ui {

namespace {

constexpr char16_t kFirstPrintable = 0x20, kLastPrintable = 0x7E;
constexpr int kPrintables = kLastPrintable - kFirstPrintable + 1;

UCollator* cloneOf(const UCollator* c)
{
    UErrorCode status = U_ZERO_ERROR;
#if U_ICU_VERSION_MAJOR_NUM >= 71
    UCollator* copy = ucol_clone(c, &status);
#else
    UCollator* copy = ucol_safeClone(c, nullptr, nullptr, &status);
#endif
    if (U_FAILURE(status)) {
        if (copy)
            ucol_close(copy);
        return nullptr;
    }
    return copy;
}

int sign(int v) { return (v > 0) - (v < 0); }

bool printable(char16_t c) { return c >= kFirstPrintable && c <= kLastPrintable; }

// Whether a set holds a printable ASCII character, or a string of them only.
bool touchesPrintableAscii(const USet* set)
{
    const int32_t items = uset_getItemCount(set);
    std::vector<UChar> text(64);
    for (int32_t i = 0; i < items; ++i) {
        UChar32 start = 0, end = 0;
        UErrorCode status = U_ZERO_ERROR;
        int32_t length = uset_getItem(set, i, &start, &end, text.data(), static_cast<int32_t>(text.size()), &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            text.resize(static_cast<std::size_t>(length));
            status = U_ZERO_ERROR;
            length = uset_getItem(set, i, &start, &end, text.data(), static_cast<int32_t>(text.size()), &status);
        }
        if (U_FAILURE(status))
            return true; // unknown: assume the worst
        if (length == 0) {
            if (start <= kLastPrintable && end >= kFirstPrintable)
                return true;
        } else if (std::all_of(text.begin(), text.begin() + length, [](UChar c) { return printable(c); })) {
            return true;
        }
    }
    return false;
}

// Texts whose order tells collations apart: case, accents, punctuation,
// blanks, digits, contractions of some languages, scripts beyond Latin.
const char* const kSamples[] = {
    "", "a", "A", "b", "B", "z", "Z", "ab", "aB", "Ab", "AB", "a b", "a-b", "a_b", "a.b", "a~b", "a'b", "a(b",
    "a,b", "a;b", "a!b", "a#b", "a$b", "a%b", "a&b", "a+b", "a=b", "a@b", "a[b", "a^b", "a`b", "a{b", "0", "1", "2",
    "9", "10", "a1", "a10", "a2", "1a", " ", "-", "_", ".", "~", "c", "ch", "cs", "cz", "h", "d", "dz", "dzs", "l",
    "ll", "ly", "n", "ny", "o", "oe", "s", "ss", "sz", "t", "th", "u", "v", "w", "x", "y", "aa", "ae", "e",
    "\xc3\xa4", "\xc3\x84", "\xc3\xa5", "\xc3\xa6", "\xc3\xa9", "\xc3\xa8", "\xc3\xaa", "e\xcc\x81", "\xc3\xb1",
    "\xc3\xb6", "\xc3\xb8", "\xc3\xbc", "\xc3\x9f", "\xc4\x8d", "\xc5\x99", "\xc5\xa1", "\xc5\xbe", "\xc4\xb1",
    "\xc5\x82", "\xc3\xb0", "\xc3\xbe", "\xce\xb1", "\xd0\xb0", "\xd0\x90", "\xd7\x90", "\xd8\xa7", "\xe0\xa4\x85",
    "\xe3\x81\x82", "\xe3\x82\xa2", "\xe4\xb8\x80", "\xea\xb0\x80", "\xef\xbc\xa1", "\xf0\x9f\x98\x80", "a\xc3\xa4",
    "\xc3\xa4" "a", "IMG_0001.jpg", "img_0001.JPG", "Report 2.txt", "report-2.txt", "ReadMe", "README"};

} // namespace

CollationKeys::CollationKeys(const QCollator& like)
{
    if (like.locale().language() == QLocale::C)
        return; // the C collation is the plain order of code units
    QString name = like.locale().bcp47Name();
    name.replace(u'-', u'_');
    UErrorCode status = U_ZERO_ERROR;
    UCollator* c = ucol_open(name.toLatin1().constData(), &status);
    if (U_FAILURE(status) || !c) {
        if (c)
            ucol_close(c);
        return;
    }
    // The settings QCollator gives its ICU collator.
    ucol_setAttribute(c, UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
    ucol_setAttribute(c, UCOL_STRENGTH, like.caseSensitivity() == Qt::CaseSensitive ? UCOL_DEFAULT_STRENGTH : UCOL_SECONDARY,
                      &status);
    ucol_setAttribute(c, UCOL_NUMERIC_COLLATION, like.numericMode() ? UCOL_ON : UCOL_OFF, &status);
    ucol_setAttribute(c, UCOL_ALTERNATE_HANDLING, like.ignorePunctuation() ? UCOL_SHIFTED : UCOL_NON_IGNORABLE, &status);
    if (U_FAILURE(status)) {
        ucol_close(c);
        return;
    }
    m_collator = c;

    // Every pair of samples must order by its keys as the collator orders it.
    QStringList texts;
    std::vector<std::string> keys;
    Maker maker(*this);
    for (const char* s : kSamples) {
        texts.append(QString::fromUtf8(s));
        keys.emplace_back();
        maker.append(texts.back(), keys.back());
    }
    for (qsizetype i = 0; i < texts.size(); ++i)
        for (qsizetype j = 0; j < texts.size(); ++j)
            if (sign(like.compare(texts[i], texts[j])) != sign(keys[std::size_t(i)].compare(keys[std::size_t(j)]))) {
                ucol_close(m_collator);
                m_collator = nullptr;
                return;
            }
    makeTable();
}

CollationKeys::~CollationKeys()
{
    if (m_collator)
        ucol_close(m_collator);
}

void CollationKeys::makeTable()
{
    // The table orders printable ASCII texts as the collation does when each
    // of their characters has one collation element of its own, with a
    // primary weight, and the levels are compared forwards, primary,
    // secondary, tertiary, nothing more: then two such texts compare by
    // their characters' primary weights in turn, then (all equal) by their
    // secondary weights, then by their tertiary ones.
    UErrorCode status = U_ZERO_ERROR;
    if (ucol_getAttribute(m_collator, UCOL_STRENGTH, &status) != UCOL_TERTIARY
        || ucol_getAttribute(m_collator, UCOL_FRENCH_COLLATION, &status) != UCOL_OFF
        || ucol_getAttribute(m_collator, UCOL_CASE_LEVEL, &status) != UCOL_OFF
        || ucol_getAttribute(m_collator, UCOL_NUMERIC_COLLATION, &status) != UCOL_OFF
        || ucol_getAttribute(m_collator, UCOL_ALTERNATE_HANDLING, &status) != UCOL_NON_IGNORABLE || U_FAILURE(status))
        return;
    USet* contractions = uset_openEmpty();
    USet* expansions = uset_openEmpty();
    ucol_getContractionsAndExpansions(m_collator, contractions, expansions, true, &status);
    const bool plainElements =
        U_SUCCESS(status) && !touchesPrintableAscii(contractions) && !touchesPrintableAscii(expansions);
    uset_close(contractions);
    uset_close(expansions);
    if (!plainElements)
        return;

    // Ranks per level from comparisons of single characters at that
    // strength: at the secondary and tertiary levels only characters of
    // equal weights at the levels before meet, so ranks need to order only
    // within such groups.
    UCollator* level = cloneOf(m_collator);
    if (!level)
        return;
    std::vector<int> chars(kPrintables);
    std::iota(chars.begin(), chars.end(), 0);
    auto compareAt = [&](UColAttributeValue strength, int a, int b) {
        UErrorCode s = U_ZERO_ERROR;
        ucol_setAttribute(level, UCOL_STRENGTH, strength, &s);
        const UChar ca = static_cast<UChar>(kFirstPrintable + a), cb = static_cast<UChar>(kFirstPrintable + b);
        return static_cast<int>(ucol_strcoll(level, &ca, 1, &cb, 1));
    };
    bool ok = true;
    // No character may be ignorable at the primary level.
    for (int c : chars) {
        UErrorCode s = U_ZERO_ERROR;
        ucol_setAttribute(level, UCOL_STRENGTH, UCOL_PRIMARY, &s);
        const UChar u = static_cast<UChar>(kFirstPrintable + c);
        if (ucol_strcoll(level, &u, 1, nullptr, 0) == UCOL_EQUAL)
            ok = false;
    }
    const UColAttributeValue strengths[3] = {UCOL_PRIMARY, UCOL_SECONDARY, UCOL_TERTIARY};
    for (int l = 0; l < 3 && ok; ++l) {
        // Sorted by every level so far; ranks count from 2 (1 separates the
        // levels), starting again for every group of the levels before.
        std::stable_sort(chars.begin(), chars.end(), [&](int a, int b) {
            for (int k = 0; k <= l; ++k)
                if (const int c = compareAt(strengths[k], a, b); c != 0)
                    return c < 0;
            return false;
        });
        int rank = 2;
        for (std::size_t i = 0; i < chars.size(); ++i) {
            const int c = chars[i];
            if (i > 0) {
                const int prev = chars[i - 1];
                bool sameGroup = true;
                for (int k = 0; k < l && sameGroup; ++k)
                    sameGroup = compareAt(strengths[k], prev, c) == 0;
                if (!sameGroup)
                    rank = 2;
                else if (compareAt(strengths[l], prev, c) != 0)
                    ++rank;
            }
            if (rank > 255)
                ok = false;
            m_rank[static_cast<std::size_t>(l)][static_cast<std::size_t>(c)] = static_cast<unsigned char>(rank);
        }
    }
    ucol_close(level);
    m_table = ok && tableOrdersAsCollation();
}

bool CollationKeys::tableOrdersAsCollation() const
{
    // Texts of every kind of printable character, sorted by their table
    // keys: each must collate no later than the next, and equal exactly
    // where the keys are equal.
    std::mt19937 rng(20261222);
    const std::string alphabet = "aAbBcCeEiIlLoOsSzZ019 -_.~()'";
    std::vector<QString> texts;
    for (int i = 0; i < 2000; ++i) {
        const int length = static_cast<int>(rng() % 12);
        QString t;
        for (int k = 0; k < length; ++k)
            t += QChar(rng() % 4 == 0 ? static_cast<char16_t>(kFirstPrintable + rng() % kPrintables)
                                      : static_cast<char16_t>(alphabet[rng() % alphabet.size()]));
        texts.push_back(t);
        // The same text in another case, and with one more character.
        if (i % 4 == 0)
            texts.push_back(t.toUpper());
        if (i % 4 == 1)
            texts.push_back(t + QChar(static_cast<char16_t>(kFirstPrintable + rng() % kPrintables)));
    }
    for (int a = 0; a < kPrintables; ++a)
        for (int b = 0; b < kPrintables; ++b)
        {
            QString pair(2, QChar(kFirstPrintable));
            pair[0] = QChar(static_cast<char16_t>(kFirstPrintable + a));
            pair[1] = QChar(static_cast<char16_t>(kFirstPrintable + b));
            texts.push_back(pair);
        }
    std::vector<std::string> keys(texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i)
        appendTableKey(texts[i], keys[i]);
    std::vector<std::size_t> order(texts.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
    for (std::size_t i = 1; i < order.size(); ++i) {
        const QString& a = texts[order[i - 1]];
        const QString& b = texts[order[i]];
        const int c = ucol_strcoll(m_collator, reinterpret_cast<const UChar*>(a.utf16()), static_cast<int32_t>(a.size()),
                                   reinterpret_cast<const UChar*>(b.utf16()), static_cast<int32_t>(b.size()));
        if (c > 0 || (c == 0) != (keys[order[i - 1]] == keys[order[i]]))
            return false;
    }
    return true;
}

bool CollationKeys::hasTableKey(QStringView text) const
{
    if (!m_table)
        return false;
    for (QChar c : text)
        if (!printable(c.unicode()))
            return false;
    return true;
}

void CollationKeys::appendTableKey(QStringView text, std::string& out) const
{
    const qsizetype n = text.size();
    if (n == 0)
        return;
    const std::size_t at = out.size();
    out.resize(at + static_cast<std::size_t>(3 * n + 2));
    char* p = out.data() + at;
    const QChar* t = text.data();
    for (int l = 0; l < 3; ++l) {
        if (l > 0)
            *p++ = 1;
        const unsigned char* rank = m_rank[static_cast<std::size_t>(l)].data();
        for (qsizetype i = 0; i < n; ++i)
            *p++ = static_cast<char>(rank[t[i].unicode() - kFirstPrintable]);
    }
}

CollationKeys::Maker::Maker(const CollationKeys& keys)
    : m_own(keys.m_collator ? cloneOf(keys.m_collator) : nullptr), m_collator(m_own ? m_own : keys.m_collator)
{
}

CollationKeys::Maker::~Maker()
{
    if (m_own)
        ucol_close(m_own);
}

void CollationKeys::Maker::append(QStringView text, std::string& out)
{
    if (text.isEmpty() || !m_collator)
        return;
    const auto* units = reinterpret_cast<const UChar*>(text.utf16());
    const auto length = static_cast<int32_t>(text.size());
    const std::size_t at = out.size();
    // Room for most keys at the first try: about 1.5 bytes a character and
    // the level separators.
    std::size_t room = static_cast<std::size_t>(length) * 2 + 16;
    out.resize(at + room);
    int32_t made = ucol_getSortKey(m_collator, units, length, reinterpret_cast<uint8_t*>(out.data() + at),
                                   static_cast<int32_t>(room));
    if (static_cast<std::size_t>(made) > room) {
        room = static_cast<std::size_t>(made);
        out.resize(at + room);
        made = ucol_getSortKey(m_collator, units, length, reinterpret_cast<uint8_t*>(out.data() + at),
                               static_cast<int32_t>(room));
    }
    // Without the closing zero.
    out.resize(at + (made > 0 ? static_cast<std::size_t>(made) - 1 : 0));
}

int CollationKeys::Maker::compare(QStringView a, QStringView b) const
{
    // The empty text first, as QCollator has it.
    if (a.isEmpty() || b.isEmpty())
        return (a.isEmpty() ? 0 : 1) - (b.isEmpty() ? 0 : 1);
    return static_cast<int>(ucol_strcoll(m_collator, reinterpret_cast<const UChar*>(a.utf16()),
                                         static_cast<int32_t>(a.size()), reinterpret_cast<const UChar*>(b.utf16()),
                                         static_cast<int32_t>(b.size())));
}

} // namespace ui
