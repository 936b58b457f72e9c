/*
 * Remembers the state that matched files had in a pair of folders and marks what has happened to
 * them since. rememberPass drives it: it builds a key from the comparison, reads the state file
 * named after that key, decodes it and hands the result to judgeAgainstMemory, which marks the
 * entries and builds the memory to keep. Both the search and the merge there rely on listings and
 * records standing in compnames order. encode and decode mirror each other field by field, so the
 * layout has to change in both together. Storing the result is left to the caller, through
 * writeMatchMemory.
 */
#include "MatchMemory.h"

#include "NameOrder.h"

#include <platform/FileSystem.h>
#include <platform/StateFiles.h>
#include <platform/UserFolders.h>
#include <util/StrUtil.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace engine
{

// ------------------------------------------------------------------ words

std::string_view sinceLastMatchNote(SinceLastMatch mark)
{
    switch (mark) {
    case SinceLastMatch::None:
        break;
    case SinceLastMatch::DeletedIn1:
        return "Deleted from Folder 1 since the folders last matched";
    case SinceLastMatch::DeletedIn2:
        return "Deleted from Folder 2 since the folders last matched";
    case SinceLastMatch::ChangedInBoth:
        return "Changed in both folders since they last matched";
    case SinceLastMatch::ChangedIn1DeletedIn2:
        return "Changed in Folder 1, deleted from Folder 2";
    case SinceLastMatch::ChangedIn2DeletedIn1:
        return "Changed in Folder 2, deleted from Folder 1";
    }
    // None ends up here, and so would a value outside the enum.
    return {};
}

std::string_view sinceLastMatchName(SinceLastMatch mark)
{
    switch (mark) {
    case SinceLastMatch::None:
        break;
    case SinceLastMatch::DeletedIn1:
        return "deleted_in_1";
    case SinceLastMatch::DeletedIn2:
        return "deleted_in_2";
    case SinceLastMatch::ChangedInBoth:
        return "changed_in_both";
    case SinceLastMatch::ChangedIn1DeletedIn2:
        return "changed_in_1_deleted_in_2";
    case SinceLastMatch::ChangedIn2DeletedIn1:
        return "changed_in_2_deleted_in_1";
    }
    return {};
}

// A plain deletion is no conflict: the file that remains is still as it was when the pair matched.
bool isConflict(SinceLastMatch mark)
{
    return mark == SinceLastMatch::ChangedInBoth || mark == SinceLastMatch::ChangedIn1DeletedIn2 ||
           mark == SinceLastMatch::ChangedIn2DeletedIn1;
}

// The order is deletions from Folder 2, deletions from Folder 1, changes in both, then the two
// mixed cases. With DeletedIn2 at 1 and ChangedIn2DeletedIn1 at 3 the result is "1 file was
// deleted from Folder 2 since the folders last matched." and "3 files changed in Folder 2 were
// deleted from Folder 1."
std::vector<std::string>
sinceLastMatchTexts(const std::array<std::int64_t, kSinceLastMatchCount>& counts)
{
    std::vector<std::string> texts;
    auto count = [&counts](SinceLastMatch m) { return counts[static_cast<std::size_t>(m)]; };
    for (int folder = 2; folder >= 1; --folder) {
        const std::int64_t n =
            count(folder == 2 ? SinceLastMatch::DeletedIn2 : SinceLastMatch::DeletedIn1);
        if (n > 0)
            texts.push_back(util::cat({std::to_string(n), n == 1 ? " file was" : " files were",
                                       " deleted from Folder ", std::to_string(folder),
                                       " since the folders last matched."}));
    }
    if (const std::int64_t n = count(SinceLastMatch::ChangedInBoth); n > 0)
        texts.push_back(util::cat(
            {std::to_string(n), n == 1 ? " file" : " files", " changed in both folders."}));
    // folder is the side with the change, and 3 - folder turns 1 into 2 and 2 into 1 for the side
    // with the deletion.
    for (int folder = 1; folder <= 2; ++folder) {
        const std::int64_t n = count(folder == 1 ? SinceLastMatch::ChangedIn1DeletedIn2
                                                 : SinceLastMatch::ChangedIn2DeletedIn1);
        if (n > 0)
            texts.push_back(
                util::cat({std::to_string(n), n == 1 ? " file" : " files", " changed in Folder ",
                           std::to_string(folder), n == 1 ? " was" : " were",
                           " deleted from Folder ", std::to_string(3 - folder), "."}));
    }
    return texts;
}

// -------------------------------------------------------------------- key

namespace
{

// A 64-bit digest of bytes, eight at a time: for the file name of a key
// and the checksum of a stored memory (not against tampering, only damage).
std::uint64_t digest(std::string_view bytes, std::uint64_t h = 0x243F6A8885A308D3ull)
{
    auto mix = [&h](std::uint64_t w) {
        h = (h ^ w) * 0x9E3779B97F4A7C15ull;
        h ^= h >> 29;
    };
    std::size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        // memcpy reads the eight bytes whatever their alignment. The word takes the machine's byte
        // order, so the digest of the same bytes depends on it too.
        std::uint64_t w;
        std::memcpy(&w, bytes.data() + i, 8);
        mix(w);
    }
    // The last word holds the number of leftover bytes, 0 to 7, in its lowest byte and the bytes
    // themselves above it. For 11 bytes, one whole word is mixed first, then a tail with 3 in the
    // low byte and the last three bytes at bits 8, 16 and 24.
    std::uint64_t tail = bytes.size() - i;
    for (std::size_t k = 0; i < bytes.size(); ++i, ++k)
        tail |= std::uint64_t(static_cast<unsigned char>(bytes[i])) << (8 * (k + 1));
    mix(tail);
    mix(bytes.size());
    return h;
}

// ---------------------------------------------------------------- numbers

void putVarint(std::string& out, std::uint64_t v)
{
    // Seven bits go into each byte, lowest first, and the top bit says that more follow. 300
    // becomes 0xAC 0x02: its low seven bits are 0x2C, marked with 0x80, and 300 >> 7 is 2. Zero
    // still takes one byte.
    while (v >= 0x80) {
        out.push_back(static_cast<char>((v & 0x7F) | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<char>(v));
}

// The difference a - b, folded so that small differences of either sign
// take one byte.
std::uint64_t zigzag(std::uint64_t a, std::uint64_t b)
{
    // The subtraction wraps modulo 2^64, and unzigzag adds with the same wrap, so no pair of
    // values is out of range.
    const std::uint64_t d = a - b;
    // The right shift spreads the sign bit over the whole word, which flips the bits of negative
    // differences. Differences 0, -1, 1, -2 become 0, 1, 2, 3, so anything from -64 to 63 fits one
    // varint byte.
    return (d << 1) ^ static_cast<std::uint64_t>(static_cast<std::int64_t>(d) >> 63);
}
std::uint64_t unzigzag(std::uint64_t z, std::uint64_t b)
{
    // The second operand is 0 for an even z and all ones for an odd one. For z = 5, 2 with all
    // bits flipped is -3, so the result is b - 3.
    return b + ((z >> 1) ^ (~(z & 1) + 1));
}

// The lowest byte goes first whatever the machine's own order. Nanoseconds are stored this way
// because they are spread over their range and a varint would seldom save anything.
void putFixed32(std::string& out, std::uint32_t v)
{
    for (int k = 0; k < 4; ++k)
        out.push_back(static_cast<char>((v >> (8 * k)) & 0xFF));
}

void putString(std::string& out, std::string_view s)
{
    putVarint(out, s.size());
    out.append(s);
}

// Reads what the put functions wrote; any read past the end or out of
// range leaves ok false.
struct Reader {
    std::string_view in;
    std::size_t at = 0;
    // Nothing sets this back to true, so a caller can make several reads and check once at the
    // end.
    bool ok = true;

    std::uint64_t varint()
    {
        std::uint64_t v = 0;
        // Ten groups of seven bits cover 64 bits, the last at shift 63. If the tenth byte still
        // says that more follow, the loop runs out and the read fails.
        for (int shift = 0; shift < 64; shift += 7) {
            if (at >= in.size()) {
                ok = false;
                return 0;
            }
            const auto b = static_cast<unsigned char>(in[at++]);
            v |= std::uint64_t(b & 0x7F) << shift;
            if (!(b & 0x80))
                return v;
        }
        ok = false;
        return 0;
    }
    std::uint32_t fixed32()
    {
        // at never passes in.size(), so the subtraction cannot wrap. A failed read moves at to the
        // end, so that nothing after it is taken from the middle of a field.
        if (in.size() - at < 4) {
            ok = false;
            at = in.size();
            return 0;
        }
        std::uint32_t v = 0;
        for (int k = 0; k < 4; ++k)
            v |= std::uint32_t(static_cast<unsigned char>(in[at++])) << (8 * k);
        return v;
    }
    std::string_view bytes(std::uint64_t n)
    {
        // Comparing n with what is left, instead of at + n with the size, keeps a huge damaged
        // length from overflowing the sum. The view returned points into in and lives only as long
        // as those bytes.
        if (n > in.size() - at) {
            ok = false;
            at = in.size();
            return {};
        }
        const std::string_view s = in.substr(at, static_cast<std::size_t>(n));
        at += static_cast<std::size_t>(n);
        return s;
    }
    // When the length itself cannot be read, varint gives 0 and the string is empty, with ok
    // already false.
    std::string string() { return std::string(bytes(varint())); }
};

constexpr std::string_view kMagic = "ZLVMATCH";
// A change to the layout needs a new number here: decode reads this one alone and reports others
// as OtherVersion.
constexpr std::uint32_t kVersion = 1;

// With identity the result is the stored header, without it the text that fileName digests. Each
// string has its length in front, so the exclude lists "ab", "c" and "a", "bc" give different
// bytes.
void putKey(std::string& out, const MemoryKey& key, bool identity)
{
    for (int s = 0; s < 2; ++s) {
        putString(out, key.folder[s]);
        putString(out, key.mask[s]);
        if (identity) {
            putVarint(out, key.device[s]);
            putVarint(out, key.inode[s]);
        }
    }
    out.push_back(key.subfolders ? 1 : 0);
    putVarint(out, static_cast<std::uint64_t>(key.filenameMode));
    putVarint(out, key.exclude.size());
    for (const std::string& e : key.exclude)
        putString(out, e);
}

// Reads the fields in the order putKey writes them with identity set. After a failed read the key
// is only partly filled, so the caller must check r.ok before using it.
MemoryKey readKey(Reader& r)
{
    MemoryKey key;
    for (int s = 0; s < 2; ++s) {
        key.folder[s] = r.string();
        key.mask[s] = r.string();
        key.device[s] = r.varint();
        key.inode[s] = r.varint();
    }
    key.subfolders = r.bytes(1) == std::string_view("\1", 1);
    key.filenameMode = static_cast<int>(r.varint());
    const std::uint64_t n = r.varint();
    // The count may be damaged, so nothing is reserved for it and the loop ends at the first
    // failed read.
    for (std::uint64_t k = 0; k < n && r.ok; ++k)
        key.exclude.push_back(r.string());
    return key;
}

} // namespace

// The digest is padded to 16 digits, which with the terminator fills hex exactly. Two keys could
// in principle share a digest; decode therefore compares the whole key stored inside the file.
std::string MemoryKey::fileName() const
{
    std::string text;
    putKey(text, *this, false);
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(digest(text)));
    return util::cat({"matched-", hex, ".memory"});
}

MemoryKey memoryKeyOf(const Comparison& cmp)
{
    MemoryKey key;
    for (int s = 0; s < 2; ++s) {
        platform::PatternParts parts = platform::splitPattern(cmp.pattern[s]);
        key.folder[s] = platform::absolutePath(parts.folder);
        key.mask[s] = std::move(parts.mask);
        key.device[s] = cmp.folderId[s].device;
        key.inode[s] = cmp.folderId[s].inode;
    }
    key.subfolders = cmp.scanOptions.subfolders;
    key.filenameMode = cmp.FilenameMode;
    // Order counts here: MemoryKey compares the lists element by element, so the same patterns in
    // another order are another key.
    key.exclude = cmp.scanOptions.exclude;
    return key;
}

// ----------------------------------------------------------------- memory

void MatchMemory::add(std::string_view name, std::int64_t size, const RememberedFile& one,
                      const RememberedFile& two)
{
    MemoryRecord& r = records.emplace_back();
    // The offset must be taken before the append. Records hold offsets and not views because names
    // may move in memory as it grows. Nothing is sorted here, so callers have to add names in
    // compnames order.
    r.nameAt = static_cast<std::uint32_t>(names.size());
    r.nameSize = static_cast<std::uint32_t>(name.size());
    names.append(name);
    r.size = size;
    r.file = {one, two};
}

// Names are compared as text and not by nameAt, so the layout of the names string plays no part.
// The size check comes first because the loop indexes both lists with one counter.
bool MatchMemory::sameContents(const MatchMemory& other) const
{
    if (!(key == other.key) || records.size() != other.records.size())
        return false;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const MemoryRecord &a = records[i], &b = other.records[i];
        if (a.size != b.size || a.file != b.file || name(a) != other.name(b))
            return false;
    }
    return true;
}

namespace
{

// Flags of a stored record: which numbers equal others and are left out.
enum RecordFlag : unsigned {
    // These bits are stored in one byte of each record, so giving them other values changes the
    // format. With all three set, a record holds only the name, the size, the flags and the
    // devices and inodes.
    SameTimes = 1,     // folder 2's modification time is folder 1's
    CtimeIsMtime1 = 2, // folder 1's change time is its modification time
    CtimeIsMtime2 = 4,
};

} // namespace

std::string MatchMemory::encode() const
{
    std::string out;
    out.reserve(64 + names.size() / 2 + records.size() * 40);
    out.append(kMagic);
    putFixed32(out, kVersion);
    putKey(out, key, true);
    putVarint(out, records.size());
    // A view into names, which stays valid because encode does not alter the memory.
    std::string_view prev;
    // Starts as zeros, as in decode, so the first record's numbers are differences from 0.
    std::array<RememberedFile, 2> last{};
    for (const MemoryRecord& r : records) {
        const std::string_view n = name(r);
        // After "docs/a.txt", the name "docs/b.txt" is stored as 5 shared bytes and the rest
        // "b.txt". The count is in bytes and may cut a multibyte character, which does no harm
        // since decode joins the bytes again.
        std::size_t shared = 0;
        while (shared < prev.size() && shared < n.size() && prev[shared] == n[shared])
            ++shared;
        putVarint(out, shared);
        putString(out, n.substr(shared));
        prev = n;
        putVarint(out, static_cast<std::uint64_t>(r.size));
        const RememberedFile &a = r.file[0], &b = r.file[1];
        unsigned flags = 0;
        if (a.mtimeSec == b.mtimeSec && a.mtimeNsec == b.mtimeNsec)
            flags |= SameTimes;
        if (a.ctimeSec == a.mtimeSec && a.ctimeNsec == a.mtimeNsec)
            flags |= CtimeIsMtime1;
        if (b.ctimeSec == b.mtimeSec && b.ctimeNsec == b.mtimeNsec)
            flags |= CtimeIsMtime2;
        out.push_back(static_cast<char>(flags));
        for (int s = 0; s < 2; ++s) {
            const RememberedFile& f = r.file[s];
            if (s == 0 || !(flags & SameTimes)) {
                // Folder 1's time follows the record before; folder 2's is
                // within a few seconds of folder 1's.
                putVarint(out, zigzag(static_cast<std::uint64_t>(f.mtimeSec),
                                      static_cast<std::uint64_t>(s == 0 ? last[0].mtimeSec
                                                                        : a.mtimeSec)));
                putFixed32(out, f.mtimeNsec);
            }
            // The change time is a difference from the same file's modification time, so decode
            // must have that one first.
            if (!(flags & (s == 0 ? CtimeIsMtime1 : CtimeIsMtime2))) {
                putVarint(out, zigzag(static_cast<std::uint64_t>(f.ctimeSec),
                                      static_cast<std::uint64_t>(f.mtimeSec)));
                putFixed32(out, f.ctimeNsec);
            }
            // Device and inode are differences from the same side of the record before. Files on
            // one device store 0 for it, and inode 1000 after 998 stores 4, each in one byte.
            putVarint(out, zigzag(f.device, last[s].device));
            putVarint(out, zigzag(f.inode, last[s].inode));
        }
        last = r.file;
    }
    // The digest covers everything from the magic to the last record and is taken before its own
    // eight bytes are appended.
    const std::uint64_t sum = digest(out);
    putFixed32(out, static_cast<std::uint32_t>(sum));
    putFixed32(out, static_cast<std::uint32_t>(sum >> 32));
    return out;
}

MatchMemory::Decoded MatchMemory::decode(std::string_view bytes, const MemoryKey& expected)
{
    // The memory is emptied and given the expected key before any check, and every result but Ok
    // leaves it empty. rememberPass relies on this to go on with it after a failure.
    names.clear();
    records.clear();
    key = expected;
    // The shortest input let through has 8 bytes of magic, 4 of version and 8 of checksum, 20 in
    // all. This also keeps the subtractions of 8 below from wrapping.
    if (bytes.size() < kMagic.size() + 4 + 8 || bytes.substr(0, kMagic.size()) != kMagic)
        return Decoded::Damaged;
    // The checksum is cut off, so r.in is exactly what encode digested and no record can read into
    // it.
    Reader r{bytes.substr(0, bytes.size() - 8)};
    r.at = kMagic.size();
    // The version first: another version may check itself another way.
    if (r.fixed32() != kVersion)
        return Decoded::OtherVersion;
    Reader tail{bytes.substr(bytes.size() - 8)};
    const std::uint64_t stored = tail.fixed32() | (std::uint64_t(tail.fixed32()) << 32);
    if (digest(r.in) != stored)
        return Decoded::Damaged;
    const MemoryKey found = readKey(r);
    if (!r.ok)
        return Decoded::Damaged;
    // The stored key includes device and inode, which the file name leaves out. A folder made anew
    // under the same path therefore leads to this file but is told apart here.
    if (!(found == expected))
        return Decoded::OtherFolders;
    const std::uint64_t count = r.varint();
    // Each record takes more than 8 bytes: a larger count is damage.
    if (!r.ok || count > r.in.size() / 8)
        return Decoded::Damaged;
    records.reserve(static_cast<std::size_t>(count));
    std::string prev;
    std::array<RememberedFile, 2> last{};
    for (std::uint64_t k = 0; k < count && r.ok; ++k) {
        const std::uint64_t shared = r.varint();
        // Without this check resize would lengthen the name with null characters. For the first
        // record prev is empty, so shared has to be 0.
        if (shared > prev.size()) {
            r.ok = false;
            break;
        }
        // Cuts the name before down to the shared part and adds the rest: "docs/a.txt" cut to 5
        // bytes plus "b.txt" gives "docs/b.txt".
        prev.resize(static_cast<std::size_t>(shared));
        prev.append(r.bytes(r.varint()));
        MemoryRecord& rec = records.emplace_back();
        rec.nameAt = static_cast<std::uint32_t>(names.size());
        rec.nameSize = static_cast<std::uint32_t>(prev.size());
        names.append(prev);
        rec.size = static_cast<std::int64_t>(r.varint());
        const std::string_view flagByte = r.bytes(1);
        // The view is empty only when the input has run out. ok is then false and the loop ends
        // after this record, but the rest of the body still runs and needs some value for flags.
        const unsigned flags = flagByte.empty() ? 0 : static_cast<unsigned char>(flagByte[0]);
        for (int s = 0; s < 2; ++s) {
            RememberedFile& f = rec.file[s];
            if (s == 0 || !(flags & SameTimes)) {
                // Folder 2's time is read relative to rec.file[0], which the first turn of this
                // loop has filled in.
                f.mtimeSec = static_cast<std::int64_t>(unzigzag(
                    r.varint(),
                    static_cast<std::uint64_t>(s == 0 ? last[0].mtimeSec : rec.file[0].mtimeSec)));
                f.mtimeNsec = r.fixed32();
            } else {
                f.mtimeSec = rec.file[0].mtimeSec;
                f.mtimeNsec = rec.file[0].mtimeNsec;
            }
            if (!(flags & (s == 0 ? CtimeIsMtime1 : CtimeIsMtime2))) {
                f.ctimeSec = static_cast<std::int64_t>(
                    unzigzag(r.varint(), static_cast<std::uint64_t>(f.mtimeSec)));
                f.ctimeNsec = r.fixed32();
            } else {
                f.ctimeSec = f.mtimeSec;
                f.ctimeNsec = f.mtimeNsec;
            }
            f.device = unzigzag(r.varint(), last[s].device);
            f.inode = unzigzag(r.varint(), last[s].inode);
        }
        last = rec.file;
    }
    // Bytes left over after the last record count as damage too. Records read before a failure are
    // dropped, so no half-read memory is judged against.
    if (!r.ok || r.at != r.in.size()) {
        names.clear();
        records.clear();
        return Decoded::Damaged;
    }
    return Decoded::Ok;
}

// ---------------------------------------------------------------- judging

namespace
{

// The size is not part of this state, as MemoryRecord holds one size for both files.
RememberedFile rememberedOf(const FileEntry& e)
{
    RememberedFile f;
    f.mtimeSec = e.id.mtimeSec;
    f.mtimeNsec = e.id.mtimeNsec;
    f.ctimeSec = e.id.ctimeSec;
    f.ctimeNsec = e.id.ctimeNsec;
    f.device = e.id.device;
    f.inode = e.id.inode;
    return f;
}

// Unknown leads to no mark at all, neither a deletion nor a change.
enum class Drift { Unchanged, Changed, Unknown };

// How a file now stands to its remembered state.  A device or inode the
// memory does not know says nothing: the name may lead to another copy.
Drift driftOf(const FileEntry& e, const MemoryRecord& r, int side)
{
    const RememberedFile& f = r.file[side];
    if (!e.id.known() || e.id.device != f.device || e.id.inode != f.inode)
        return Drift::Unknown;
    // The change time counts as well. On POSIX systems a write that restores size and modification
    // time still moves it, but so does a mere change of permissions.
    const bool same = e.Size == r.size && e.id.mtimeSec == f.mtimeSec &&
                      e.id.mtimeNsec == f.mtimeNsec && e.id.ctimeSec == f.ctimeSec &&
                      e.id.ctimeNsec == f.ctimeNsec;
    return same ? Drift::Unchanged : Drift::Changed;
}

// The entry of a listing for a remembered name: the one of exactly that name
// among those equal but for letter case, else the first of them; -1 when
// none.  cursor only moves forward, over names before this one.
std::ptrdiff_t locate(const FolderListing& l, std::size_t& cursor, std::string_view name)
{
    // Most remembered names are in the listing as they were: a plain
    // compare finds them, and only the names passed over take compnames.
    int order = -1;
    // Skips the entries that sort before name. They are not looked at again, so calls sharing a
    // cursor must come with names in rising compnames order.
    while (cursor < l.size()) {
        const std::string_view here = l[cursor].Name;
        if (here == name)
            return static_cast<std::ptrdiff_t>(cursor);
        order = compnames(here, name);
        if (order >= 0)
            break;
        ++cursor;
    }
    // order is still negative when the listing ran out and positive when a later name was met:
    // name is absent either way. At 0 the cursor stands on the first entry equal but for letter
    // case.
    if (order != 0)
        return -1;
    // If the cursor stands on "README" and "readme" is wanted, this looks on through the equal
    // names for the exact spelling and falls back to "README". The cursor itself stays, so a
    // following name that differs only in case can still find its entry.
    for (std::size_t k = cursor + 1; k < l.size() && sameName(l[k].Name, name); ++k)
        if (l[k].Name == name)
            return static_cast<std::ptrdiff_t>(k);
    return static_cast<std::ptrdiff_t>(cursor);
}

// Names below a folder the pass could not read, on either side: nothing is
// known of them there.
struct Unread {
    // Views of the strings in cmp's scan reports, which must stay unchanged while this is in use.
    std::vector<std::string_view> folders;
    explicit Unread(const Comparison& cmp)
    {
        for (const platform::ScanReport& r : cmp.scanReport)
            for (const std::string& f : r.unreadable)
                folders.push_back(f);
    }
    bool covers(std::string_view name) const
    {
        for (std::string_view f : folders)
            if (name.size() > f.size() && sameName(name.substr(0, f.size()), f))
                return true;
        return false;
    }
};

// Sizes must agree because a record keeps only one for the pair, and both identities must be known
// because driftOf can tell nothing without them.
bool rememberable(const FileEntry& a, const FileEntry& b)
{
    // A pair whose bytes were compared and differ never matched.
    return a.Code == ClassCode::Identical && a.Size == b.Size && !a.caseTwin && !b.caseTwin &&
           !a.contentDiffers && !b.contentDiffers &&
           a.id.known() && b.id.known();
}

} // namespace

bool judgeAgainstMemory(Comparison& cmp, const MatchMemory& before, MatchMemory& after)
{
    // classify left every entry unmarked.
    FolderListing &l1 = cmp.folder1Listing, &l2 = cmp.folder2Listing;
    const Unread unread(cmp);

    // The remembered pairs kept as they were, in order; a record whose pair
    // is identical now is replaced by the pair's state now (the same state
    // when nothing changed).
    std::vector<std::uint32_t> kept;
    std::size_t unchanged = 0;
    // c1 and c2 are the cursors locate moves through each listing; next1 is the place after the
    // last entry found in folder 1, where the next guess starts.
    std::size_t c1 = 0, c2 = 0, next1 = 0;
    for (std::size_t k = 0; k < before.records.size(); ++k) {
        const MemoryRecord& r = before.records[k];
        const std::string_view name = before.name(r);
        // Each remembered name usually has the next identical entry of
        // folder 1, and its pair the partner: no name is walked over.
        std::ptrdiff_t i = -1;
        // f is only a guess. c1 takes it over when the name fits exactly; otherwise c1 stays
        // behind, so that locate still sees the entries the guess ran past.
        std::size_t f = std::max(c1, next1);
        while (f < l1.size() && l1[f].Code != ClassCode::Identical)
            ++f;
        if (f < l1.size() && l1[f].Name == name) {
            i = static_cast<std::ptrdiff_t>(f);
            c1 = f;
        } else {
            i = locate(l1, c1, name);
        }
        next1 = i >= 0 ? static_cast<std::size_t>(i) + 1 : std::max(next1, c1);
        FileEntry* a = i >= 0 ? &l1[static_cast<std::size_t>(i)] : nullptr;
        std::ptrdiff_t j = -1;
        // An entry of folder 1 leads to its partner directly, and without one j stays -1. Folder 2
        // is searched by name only when folder 1 has no such entry.
        if (a && a->partner >= 0) {
            j = a->partner;
            c2 = std::max(c2, static_cast<std::size_t>(j));
        } else if (!a) {
            j = locate(l2, c2, name);
        }
        // A name found in neither folder is kept only if it lies below an unreadable folder, where
        // the files may still exist.
        if (i < 0 && j < 0) {
            if (unread.covers(name))
                kept.push_back(static_cast<std::uint32_t>(k));
            continue; // deleted in both folders: forgotten
        }
        FileEntry* b = j >= 0 ? &l2[static_cast<std::size_t>(j)] : nullptr;
        // Such a record is not kept, because the merge below adds the pair with its present state.
        // It counts as unchanged only if spelling, size and both files' states are exactly those
        // remembered.
        if (a && b && a->partner == j && rememberable(*a, *b)) {
            unchanged += a->Name == name && a->Size == r.size && rememberedOf(*a) == r.file[0] &&
                         rememberedOf(*b) == r.file[1];
            continue;
        }
        // From here on the old record stays in the memory whether or not a mark is set, so the
        // next pass can judge against the same state again.
        kept.push_back(static_cast<std::uint32_t>(k));
        if ((a && a->caseTwin) || (b && b->caseTwin) || unread.covers(name))
            continue;
        // If "a.txt" was remembered with size 10 and is now only in folder 1, it gets DeletedIn2
        // when size, times and identity are the same. With size 12 and the same identity it gets
        // ChangedIn1DeletedIn2, and with another inode no mark.
        if (a && !b && a->Code == ClassCode::Only) {
            const Drift d = driftOf(*a, r, 0);
            if (d != Drift::Unknown)
                a->sinceLastMatch = d == Drift::Unchanged ? SinceLastMatch::DeletedIn2
                                                          : SinceLastMatch::ChangedIn1DeletedIn2;
        } else if (b && !a && b->Code == ClassCode::Only) {
            const Drift d = driftOf(*b, r, 1);
            if (d != Drift::Unknown)
                b->sinceLastMatch = d == Drift::Unchanged ? SinceLastMatch::DeletedIn1
                                                          : SinceLastMatch::ChangedIn2DeletedIn1;
        } else if (a && b && a->partner == j &&
                   (a->Code == ClassCode::Newer || a->Code == ClassCode::Older)) {
            // Both files must have changed. If only one did, the pair is simply newer or older and
            // stays unmarked.
            if (driftOf(*a, r, 0) == Drift::Changed && driftOf(*b, r, 1) == Drift::Changed)
                a->sinceLastMatch = b->sinceLastMatch = SinceLastMatch::ChangedInBoth;
        }
    }

    // Nothing changed: every remembered pair is identical as it was, and
    // no other pair is identical now.
    const MemoryKey key = memoryKeyOf(cmp);
    if (kept.empty() && unchanged == before.records.size() && key == before.key) {
        // Looks for identical pairs the memory lacks. With 5 remembered pairs all unchanged, a
        // sixth identical pair makes the counts differ and a new memory is built. The loop can
        // stop as soon as the count passes unchanged.
        std::size_t identical = 0;
        for (std::size_t i = 0; i < l1.size() && identical <= unchanged; ++i)
            identical += l1[i].partner >= 0 &&
                         rememberable(l1[i], l2[static_cast<std::size_t>(l1[i].partner)]);
        if (identical == unchanged)
            return false;
    }

    // The kept records and the pairs identical now, merged in name order.
    after = MatchMemory{};
    after.key = key;
    after.records.reserve(kept.size() + l1.size() / 2);
    after.names.reserve(before.names.size());
    std::size_t k = 0;
    auto putKept = [&] {
        const MemoryRecord& r = before.records[kept[k++]];
        after.add(before.name(r), r.size, r.file[0], r.file[1]);
    };
    for (std::size_t i = 0; i < l1.size(); ++i) {
        const FileEntry& a = l1[i];
        if (a.partner < 0)
            continue;
        const FileEntry& b = l2[static_cast<std::size_t>(a.partner)];
        if (!rememberable(a, b))
            continue;
        // Puts in the kept records that sort before this pair. Names equal but for letter case are
        // ordered by their bytes, so a kept "Readme" goes before an identical "readme".
        while (k < kept.size()) {
            const std::string_view n = before.name(before.records[kept[k]]);
            const int c = compnames(n, a.Name);
            if (c > 0 || (c == 0 && n >= std::string_view(a.Name)))
                break;
            putKept();
        }
        after.add(a.Name, a.Size, rememberedOf(a), rememberedOf(b));
    }
    // What is left sorts after the last identical pair, or there was no such pair.
    while (k < kept.size())
        putKept();
    return true;
}

// ------------------------------------------------------------------ store

MemoryPass rememberPass(Comparison& cmp)
{
    MemoryPass pass;
    const MemoryKey key = memoryKeyOf(cmp);
    // A listing that is not whole would make files look deleted that are merely unlisted, so
    // nothing is marked or read and used stays false.
    if (cmp.stopped || !cmp.scanReport[0].folderRead || !cmp.scanReport[1].folderRead ||
        !key.usable())
        return pass;
    pass.used = true;
    const std::string file = key.fileName();
    std::string bytes;
    MatchMemory before;
    // Needed when there is no stored file: decode does not run then, and judgeAgainstMemory
    // compares this key with the comparison's.
    before.key = key;
    const int readError = platform::readStateFile(file, bytes);
    if (readError == 0) {
        const MatchMemory::Decoded d = before.decode(bytes, key);
        bytes = std::string();
        // decode has left before empty, so this pass sets no marks and starts a new memory from
        // the pairs identical now.
        if (d != MatchMemory::Decoded::Ok) {
            std::string aside;
            const char* why = d == MatchMemory::Decoded::Damaged        ? "was damaged"
                              : d == MatchMemory::Decoded::OtherVersion ? "is of another version"
                                                                        : "is of other folders";
            if (platform::setStateFileAside(file, aside) == 0)
                pass.notice = util::cat(
                    {"The memory of matched files ", why, "; it was set aside as ", aside, "."});
            else
                pass.notice = util::cat(
                    {"The memory of matched files ", why, " and could not be set aside."});
        }
    } else if (readError != ENOENT) {
        pass.notice = util::cat(
            {"The memory of matched files could not be read: ", std::strerror(readError), "."});
        // Left alone: a memory that may be whole is not replaced unread.
        pass.used = false;
        return pass;
    }
    // judgeAgainstMemory also returns true when it only carried old records over. A file deleted
    // from folder 2 keeps its record on each pass, and sameContents then spares writing an equal
    // memory again.
    pass.changed = judgeAgainstMemory(cmp, before, pass.updated) &&
                   (!pass.updated.sameContents(before) ||
                    (readError == ENOENT && !pass.updated.records.empty()));
    // Either way updated ends up holding the memory that is in force after this pass.
    if (!pass.changed)
        pass.updated = std::move(before);
    return pass;
}

int writeMatchMemory(const MatchMemory& memory)
{
    return platform::replaceStateFile(memory.key.fileName(), memory.encode());
}

// The file name comes from paths and options alone, so the memory is found even if the key's
// device and inode are out of date.
int forgetMatchMemory(const MemoryKey& key)
{
    return platform::removeStateFile(key.fileName());
}

} // namespace engine
