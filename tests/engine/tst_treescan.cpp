#include "common/CoreFixtures.h"
#include "common/TestRoot.h"

#include <engine/Comparison.h>
#include <engine/NameOrder.h>
#include <platform/FindFiles.h>

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <map>
#include <random>
#ifdef _WIN32
#include <QFileInfo>
#include <windows.h>
#else
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace engine;
namespace fs = std::filesystem;

namespace {

using fixture::utc;
using fixture::writeFile;

const std::time_t kBase = utc(2021, 3, 1);

QByteArray bytes(std::string_view s) { return QByteArray(s.data(), qsizetype(s.size())); }

QByteArray asciiLower(QByteArray s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return s;
}

// A path of the tree as std::filesystem takes it (UTF-8 on Windows), and
// back as the bytes the scan lists, with "/" between names.
fs::path fsPath(const std::string& path)
{
#ifdef _WIN32
    return fs::path(std::u8string(path.begin(), path.end()));
#else
    return fs::path(path);
#endif
}
QByteArray pathBytes(const fs::path& path)
{
#ifdef _WIN32
    const std::u8string u = path.generic_u8string();
    return QByteArray(reinterpret_cast<const char*>(u.data()), qsizetype(u.size()));
#else
    return QByteArray::fromStdString(path.native());
#endif
}

// The modification time of a plain file (a link followed), false for
// anything else.
bool plainFileTime(const fs::path& path, std::time_t& mtime)
{
#ifdef _WIN32
    const QFileInfo info(QString::fromUtf8(pathBytes(path)));
    if (!info.isFile())
        return false;
    mtime = std::time_t(info.lastModified().toSecsSinceEpoch());
    return true;
#else
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    mtime = st.st_mtime;
    return true;
#endif
}

// A link named path to target, where this user may make one (Windows lets
// only some users, and Wine says it made one and makes nothing).
bool makeLink(const std::string& target, const std::string& path)
{
#ifdef _WIN32
    const fs::path at = fsPath(path);
    std::error_code ec;
    const bool folder = fs::is_directory(at.parent_path() / fsPath(target), ec);
    if (!::CreateSymbolicLinkW(at.c_str(), fsPath(target).make_preferred().c_str(),
                               (folder ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0) | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE))
        return false;
    return fs::is_symlink(at, ec);
#else
    return ::symlink(target.c_str(), path.c_str()) == 0;
#endif
}

bool makeFolders(const std::string& path)
{
    std::error_code ec;
    fs::create_directories(fsPath(path), ec);
    return !ec;
}

// Builds a tree from lines "f|path|hours" (a file stamped that many hours
// after the base time), "d|path" (a folder) and "l|path|target" (a link).
bool build(const std::string& root, const QByteArrayList& lines)
{
    for (const QByteArray& line : lines) {
        const QList<QByteArray> part = line.split('|');
        const std::string path = root + part[1].toStdString();
        const std::string parent = path.substr(0, path.rfind('/'));
        if (!makeFolders(parent))
            return false;
        if (part[0] == "f") {
            if (!writeFile(path, std::size_t(part[1].size()), kBase + part[2].toInt() * 3600))
                return false;
        } else if (part[0] == "d") {
            if (!makeFolders(path))
                return false;
        } else if (!makeLink(part[2].toStdString(), path)) {
            return false;
        }
    }
    return true;
}

// The test's own reading of masks: "*", "*.ext" or a whole name, letter case
// ignored.
bool nameMatches(const QByteArray& mask, const QByteArray& name)
{
    if (mask == "*")
        return true;
    if (mask.startsWith("*."))
        return asciiLower(name).endsWith(asciiLower(mask.mid(1)));
    return asciiLower(name) == asciiLower(mask);
}

QByteArrayList exclusions(const QByteArray& list)
{
    QByteArrayList out;
    for (const QByteArray& part : list.split(';'))
        if (!part.trimmed().isEmpty())
            out << part.trimmed();
    return out;
}

bool excluded(const QByteArrayList& masks, const QByteArray& name)
{
    return std::any_of(masks.begin(), masks.end(), [&](const QByteArray& m) { return nameMatches(m, name); });
}

// The files a scan should list, read with std::filesystem (which follows no
// link to a folder while walking): relative path and modification time.
std::map<QByteArray, std::time_t> readTree(const std::string& root, const QByteArray& mask,
                                           const QByteArrayList& exclude, bool subfolders)
{
    std::map<QByteArray, std::time_t> files;
    const fs::path top = fsPath(root);
    for (auto it = fs::recursive_directory_iterator(top); it != fs::recursive_directory_iterator(); ++it) {
        const QByteArray name = pathBytes(it->path().filename());
        const QByteArray rel = pathBytes(it->path().lexically_relative(top));
        std::error_code ec;
        if (it->is_directory(ec) && !it->is_symlink(ec)) {
            if (!subfolders || excluded(exclude, name))
                it.disable_recursion_pending();
            continue;
        }
        std::time_t mtime = 0;
        if (!plainFileTime(it->path(), mtime))
            continue;
        if (nameMatches(mask, name) && !excluded(exclude, name))
            files[rel] = mtime;
    }
    return files;
}

using CategoryNames = std::array<QByteArrayList, kCategoryCount>;

// Pairs two readings by path, letter case ignored, and sorts them into the
// five lists by time (the rows stamp files hours apart).
CategoryNames classify(const std::map<QByteArray, std::time_t>& one, const std::map<QByteArray, std::time_t>& two)
{
    std::map<QByteArray, std::pair<QByteArray, std::time_t>> byKey2;
    for (const auto& [path, time] : two)
        byKey2[asciiLower(path)] = {path, time};
    CategoryNames out;
    for (const auto& [path, time] : one) {
        auto it = byKey2.find(asciiLower(path));
        if (it == byKey2.end()) {
            out[categoryIndex(Category::OnlyIn1)] << path;
            continue;
        }
        const std::time_t other = it->second.second;
        const Category c = time == other ? Category::Identical
                           : time > other ? Category::NewerIn1
                                          : Category::NewerIn2;
        out[categoryIndex(c)] << path;
        byKey2.erase(it);
    }
    for (const auto& [key, entry] : byKey2)
        out[categoryIndex(Category::OnlyIn2)] << entry.first;
    for (auto& list : out)
        std::sort(list.begin(), list.end());
    return out;
}

CategoryNames listed(const Comparison& c)
{
    CategoryNames out;
    for (const auto& info : kCategories) {
        const int k = categoryIndex(info.category);
        for (std::size_t i = 0; i < c.panes.lists[k].items.size(); ++i)
            out[k] << bytes(c.itemEntry(info.category, i).Name);
        std::sort(out[k].begin(), out[k].end());
    }
    return out;
}

// Every folder's files, at any depth, stand together in a listing.
bool foldersTogether(const FolderListing& l)
{
    std::map<QByteArray, std::pair<std::size_t, std::size_t>> span; // first index, count
    for (std::size_t i = 0; i < l.size(); ++i) {
        const QByteArray path = asciiLower(bytes(l[i].Name));
        for (qsizetype slash = path.indexOf('/'); slash >= 0; slash = path.indexOf('/', slash + 1)) {
            auto [it, fresh] = span.try_emplace(path.left(slash + 1), i, 0);
            ++it->second.second;
            if (it->second.first + it->second.second != i + 1)
                return false;
        }
    }
    return true;
}

// Hands the real scan on, and asks it to stop after the first batch.
class StoppingFinder final : public platform::FindSource {
public:
    explicit StoppingFinder(std::atomic<bool>& stop) : m_stop(stop) {}
    std::vector<platform::FindResult> find(const std::string& pattern) override { return m_real.find(pattern); }
    void scan(const std::string& pattern, const platform::ScanOptions& options, platform::ScanReport& report,
              const platform::FindSink& sink) override
    {
        m_real.scan(pattern, options, report, [&](std::string_view folder, std::vector<platform::FindResult>& b) {
            sink(folder, b);
            m_stop = true;
        });
    }

private:
    platform::DirectoryFinder m_real;
    std::atomic<bool>& m_stop;
};

} // namespace

class TestTreeScan : public QObject {
    Q_OBJECT

    fixture::TestRoot m_tmp;
    std::string m_root;
    int m_made = 0;

    // A fresh folder holding one/ and two/.
    std::string freshPair()
    {
        const std::string dir = m_root + std::to_string(++m_made) + "/";
        makeFolders(dir + "one");
        makeFolders(dir + "two");
        return dir;
    }

    void setUpPass(Comparison& c, const std::string& dir, const QByteArray& mask, bool subfolders,
                   const QByteArray& exclude)
    {
        c.pattern = {dir + "one/" + mask.toStdString(), dir + "two/" + mask.toStdString()};
        c.scanOptions.subfolders = subfolders;
        c.scanOptions.exclude = platform::splitMaskList(exclude.toStdString());
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_tmp.isValid());
        m_root = m_tmp.path().toStdString() + "/";
    }
    // Names too long for whole paths and folders without permissions: the
    // checked removal walks by descriptors and opens up what it enters.
    void cleanupTestCase() { QVERIFY_REMOVED(m_tmp.clear()); }

    void trees_data()
    {
        QTest::addColumn<QByteArrayList>("one");
        QTest::addColumn<QByteArrayList>("two");
        QTest::addColumn<QByteArray>("mask");
        QTest::addColumn<QByteArray>("exclude");
        QTest::addColumn<bool>("subfolders");
        QTest::addColumn<int>("listedIn1"); // files the scan of folder 1 must find, a check on the reading

        QTest::newRow("folders differing in letter case")
            << QByteArrayList{"f|Photos/a.jpg|1", "f|Photos/b.jpg|2", "f|Photos/sub/D.JPG|4"}
            << QByteArrayList{"f|photos/A.JPG|1", "f|photos/c.jpg|3", "f|PHOTOS/Sub/d.jpg|1"} << QByteArray("*")
            << QByteArray() << true << 3;
        QTest::newRow("a file and a folder of one name")
            << QByteArrayList{"f|data|1", "f|data.txt|1"} << QByteArrayList{"f|data/x|1", "f|data.txt|2"}
            << QByteArray("*") << QByteArray() << true << 2;
        QTest::newRow("link to a folder is not followed")
            << QByteArrayList{"f|real/f.txt|1", "l|alias|real", "l|flink.txt|real/f.txt"}
            << QByteArrayList{"f|real/f.txt|1", "f|alias/f.txt|1"} << QByteArray("*") << QByteArray() << true << 2;
        QTest::newRow("excluded folder at depth 3")
            << QByteArrayList{"f|a/b/c/node_modules/x.js|1", "f|a/b/c/keep.js|1", "f|a/b/x.tmp|1",
                              "f|a/b/node_modules.txt|1", "f|node_modules/top.js|1"}
            << QByteArrayList{"f|a/b/c/node_modules/y.js|1", "f|A/B/C/KEEP.JS|2", "f|a/b/c/Node_Modules/z|1"}
            << QByteArray("*") << QByteArray("node_modules;*.tmp") << true << 2;
        QTest::newRow("empty folders") << QByteArrayList{"d|e1", "d|e2/e3/e4"}
                                       << QByteArrayList{"d|e1", "f|e2/file|1"} << QByteArray("*") << QByteArray()
                                       << true << 0;
        QTest::newRow("exclusion list with blanks and empty parts")
            << QByteArrayList{"f|.git/config|1", "f|src/main.o|1", "f|src/main.c|1", "f|src/.gitignore|1"}
            << QByteArrayList{"f|src/main.c|1", "f|src/.git/HEAD|1", "f|src/MAIN.O|1"} << QByteArray("*")
            << QByteArray(" ; .git ;;  *.o ; ") << true << 2;
        QTest::newRow("odd bytes in names at depth")
            << QByteArrayList{"f|\xff\xfe dir/new\nline.txt|1", "f|tab\tdir/x|1", "f|a:b/-c|2"}
            << QByteArrayList{"f|\xff\xfe DIR/NEW\nLINE.TXT|1", "f|a-b/-c|2"} << QByteArray("*") << QByteArray()
            << true << 3;
        QTest::newRow("the field's mask takes file names at any depth")
            << QByteArrayList{"f|dir.bin/x.txt|1", "f|dir.bin/y.bin|1", "f|top.txt|1"}
            << QByteArrayList{"f|DIR.BIN/X.TXT|2"} << QByteArray("*.txt") << QByteArray() << true << 2;
        QTest::newRow("link loop")
            << QByteArrayList{"f|loop/f.txt|1", "l|loop/again|..", "l|loop/self|self", "l|up|."}
            << QByteArrayList{"f|loop/f.txt|1"} << QByteArray("*") << QByteArray() << true << 1;
        QTest::newRow("one level: subfolders never listed")
            << QByteArrayList{"f|a|1", "f|sub/b|1"} << QByteArrayList{"f|A|1", "f|sub/b|1"} << QByteArray("*")
            << QByteArray() << false << 1;
        QTest::newRow("one level: only file names excluded")
            << QByteArrayList{"f|cache|1", "f|a.log|1", "f|keep|1"}
            << QByteArrayList{"f|keep|2", "f|cache/x|1", "f|b.LOG|1"} << QByteArray("*")
            << QByteArray("cache;*.log") << false << 1;
    }
    // Each tree's scan and pairing held against the test's own reading of
    // the two trees.
    void trees()
    {
        QFETCH(QByteArrayList, one);
        QFETCH(QByteArrayList, two);
        QFETCH(QByteArray, mask);
        QFETCH(QByteArray, exclude);
        QFETCH(bool, subfolders);
        QFETCH(int, listedIn1);
        const std::string dir = freshPair();
#ifdef _WIN32
        bool links = false;
        for (const QByteArray& line : one + two) {
            links = links || line.startsWith("l|");
            if (line.contains('\n') || line.contains('\t') || line.contains(':') || line.contains('\xff'))
                QSKIP("Windows takes no such bytes in a name (a newline, a tab, \":\", bytes that are not UTF-8)");
        }
        if (links && !makeLink(".", dir + "probe-link"))
            QSKIP("this user cannot make a symbolic link here");
#endif
        QVERIFY(build(dir + "one/", one));
        QVERIFY(build(dir + "two/", two));

        platform::DirectoryFinder finder;
        Comparison c(finder);
        setUpPass(c, dir, mask, subfolders, exclude);
        std::atomic<std::uint64_t> progress{0};
        c.scanOptions.progress = &progress;
        c.runPass(true, false);

        const QByteArrayList ex = exclusions(exclude);
        const auto read1 = readTree(dir + "one", mask, ex, subfolders);
        const auto read2 = readTree(dir + "two", mask, ex, subfolders);
        QCOMPARE(int(read1.size()), listedIn1);
        QCOMPARE(c.folder1Listing.size(), read1.size());
        QCOMPARE(c.folder2Listing.size(), read2.size());
        const CategoryNames want = classify(read1, read2), got = listed(c);
        for (int k = 0; k < kCategoryCount; ++k)
            QCOMPARE(got[k], want[k]);
        QVERIFY(foldersTogether(c.folder1Listing));
        QVERIFY(foldersTogether(c.folder2Listing));
        QCOMPARE(progress.load(), std::uint64_t(read1.size() + read2.size()));
        QVERIFY(c.scanReport[0].folderRead && c.scanReport[1].folderRead);
        QCOMPARE(c.unreadableCount(), std::size_t(0));
        QVERIFY(!c.stopped);
    }

    // Sorting with each entry's folder known gives exactly the order of the
    // whole paths, also for folders that differ in letter case only, folders
    // whose names run on ("a", "a b", "a.b") and files named as folders.
    void listingOrderWithFolders()
    {
        const char* const folderNames[] = {"", "a/", "A/", "a b/", "a.b/", "a/b/", "A/b/", "a/B/c/", "a b/a/",
                                           "Photos/", "photos/", "photos/2023/", "z/", "z/z/z/", "-/", "_/"};
        const char* const leaves[] = {"a", "A", "b", "a b", "a.b", "x.txt", "X.TXT", "z", "-", "_", "2023"};
        FolderListing listing;
        std::vector<std::uint32_t> folderOf;
        const std::vector<std::string> folders(std::begin(folderNames), std::end(folderNames));
        std::mt19937 random(7);
        std::vector<std::pair<std::uint32_t, std::string>> all;
        for (std::uint32_t f = 0; f < folders.size(); ++f)
            for (const char* leaf : leaves)
                if (random() % 3)
                    all.emplace_back(f, folders[f] + leaf);
        for (int round = 0; round < 20; ++round) {
            std::shuffle(all.begin(), all.end(), random);
            listing.clear();
            folderOf.clear();
            for (const auto& [f, name] : all) {
                listing.add({}, name);
                folderOf.push_back(f);
            }
            listing.sort(folderOf, folders);
            std::vector<std::string> want;
            for (const auto& entry : all)
                want.push_back(entry.second);
            std::sort(want.begin(), want.end(), [](const std::string& a, const std::string& b) {
                const int c = compnames(a, b);
                return c != 0 ? c < 0 : a < b;
            });
            for (std::size_t i = 0; i < want.size(); ++i)
                QCOMPARE(listing[i].Name, want[i]);
        }
    }

    // One folder gives the order of the names too where many share their
    // first characters (in any letter case, beyond ASCII, or are shorter
    // than four), and among case twins.
    void listingOrderOneFolder()
    {
        const char* const starts[] = {"repo", "Repo", "REPORT", "re", "r", "", "r\xc3\xa9su", "R\xc3\x89SU",
                                      "\xe2\x84\xaa" "elvin", "kelvin", "repo-", "repo_", "Q&A ", "\xff\xfe"};
        const char* const ends[] = {"", "1", "01", "a", "A", ".txt", " (1)", "~1", "\xc3\xa9", "-", "_"};
        std::mt19937 random(11);
        std::vector<std::string> all;
        for (const char* start : starts)
            for (const char* end : ends)
                for (const char* more : ends)
                    if (random() % 2)
                        all.push_back(std::string(start) + end + more);
        std::sort(all.begin(), all.end());
        all.erase(std::unique(all.begin(), all.end()), all.end());
        std::vector<std::string> want = all;
        std::sort(want.begin(), want.end(), [](const std::string& a, const std::string& b) {
            const int c = compnames(a, b);
            return c != 0 ? c < 0 : a < b;
        });
        for (int round = 0; round < 5; ++round) {
            std::shuffle(all.begin(), all.end(), random);
            FolderListing listing;
            for (const std::string& name : all)
                listing.add({}, name);
            listing.sort();
            QCOMPARE(listing.size(), want.size());
            for (std::size_t i = 0; i < want.size(); ++i)
                QCOMPARE(listing[i].Name, want[i]);
        }
    }

    // A folder that cannot be read deep in the tree is skipped and named;
    // the field's own folder unreadable gives an empty listing, as before.
    void unreadableFolders_data()
    {
        QTest::addColumn<bool>("typeless");
        QTest::newRow("entry types given") << false;
        // As on some network shares and older disks: every entry must be
        // asked what it is.
        QTest::newRow("a file system that gives no entry types") << true;
    }
    void unreadableFolders()
    {
#ifdef _WIN32
        QSKIP("a folder unreadable to its owner is made with permission bits, which Windows has not");
#else
        QFETCH(bool, typeless);
        const std::string dir = freshPair();
        const std::string one = dir + (typeless ? "src/" : "one/");
        // A link to a file in a folder that cannot be searched leads nowhere,
        // as a dangling link does: its own folder is read all the same.
        QVERIFY(build(one, {"f|a/ok.txt|1", "f|a/b/locked/hidden.txt|1", "f|a/b/locked/deeper/x|1",
                            "f|a/b/listonly/y|1", "f|a/b/z|1", "f|a/linked/sub/w|1",
                            "l|a/linked/in|../b/locked/hidden.txt"}));
        QCOMPARE(::chmod((one + "a/b/locked").c_str(), 0), 0);
        QCOMPARE(::chmod((one + "a/b/listonly").c_str(), 0444), 0);
        struct Unmount {
            std::string path;
            ~Unmount()
            {
                if (!path.empty())
                    ::umount2(path.c_str(), MNT_DETACH);
            }
        } unmount;
        if (typeless) {
            // An ext2 image without the entry-type feature, made from the
            // tree and mounted as folder 1.
            const QString image = QString::fromStdString(dir + "typeless.img");
            if (QProcess::execute(u"mke2fs"_qs, {u"-q"_qs, u"-t"_qs, u"ext2"_qs, u"-O"_qs, u"^filetype"_qs, u"-d"_qs,
                                                 QString::fromStdString(one), image, u"4M"_qs}) != 0)
                QSKIP("mke2fs cannot make the image here");
            if (QProcess::execute(u"mount"_qs, {u"-o"_qs, u"loop,ro"_qs, image, QString::fromStdString(dir + "one")}) != 0)
                QSKIP("loop mounts are not allowed here");
            unmount.path = dir + "one";
        }
        QCOMPARE(::chmod((dir + "two").c_str(), 0), 0);
        platform::DirectoryFinder finder;
        Comparison tree(finder), flat(finder);
        setUpPass(tree, dir, "*", true, {});
        setUpPass(flat, dir, "*", false, {});
        fixture::withoutAccessOverride([&] {
            tree.runPass(true, false);
            flat.runPass(true, false);
        });
        ::chmod((one + "a/b/locked").c_str(), 0755);
        ::chmod((one + "a/b/listonly").c_str(), 0755);
        ::chmod((dir + "two").c_str(), 0755);

        QByteArrayList names;
        for (const auto& e : tree.folder1Listing.entries)
            names << bytes(e.Name);
        QCOMPARE(names, (QByteArrayList{"a/b/z", "a/linked/sub/w", "a/ok.txt"}));
        std::vector<std::string> unreadable = tree.scanReport[0].unreadable;
        std::sort(unreadable.begin(), unreadable.end());
        QCOMPARE(unreadable, (std::vector<std::string>{"a/b/listonly/", "a/b/locked/"}));
        QVERIFY(tree.scanReport[0].folderRead);
        QVERIFY(!tree.scanReport[1].folderRead);
        QVERIFY(tree.folder2Listing.empty());
        QCOMPARE(tree.unreadableCount(), std::size_t(2));
        // One level never reaches the deep folders.
        QCOMPARE(flat.unreadableCount(), std::size_t(0));
        QVERIFY(!flat.scanReport[1].folderRead);
#endif
    }

    // Paths far longer than the system's path limit: the scan works below
    // each folder, never on whole paths.
    void longPaths()
    {
        const std::string dir = freshPair();
        const std::string part(200, 'n');
        std::string rel;
        for (const char* side : {"one", "two"}) {
#ifdef _WIN32
            // Deeper than MAX_PATH, within what Wine can map onto a path of the
            // system below it; made with whole long paths (\\?\).
            rel.clear();
            for (int level = 0; level < 12; ++level) {
                rel += part + std::to_string(level) + "/";
                QVERIFY(fixture::ensureFolder(dir + side + "/" + rel));
            }
            QVERIFY(fixture::writeFile(dir + side + "/" + rel + (side[0] == 'o' ? "deep.txt" : "DEEP.TXT"), 0));
        }
        QVERIFY(rel.size() > 260);
#else
            int fd = ::open((dir + side).c_str(), O_RDONLY | O_DIRECTORY);
            QVERIFY(fd >= 0);
            rel.clear();
            for (int level = 0; level < 25; ++level) {
                const std::string name = part + std::to_string(level);
                QCOMPARE(::mkdirat(fd, name.c_str(), 0755), 0);
                const int next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
                ::close(fd);
                QVERIFY(next >= 0);
                fd = next;
                rel += name + "/";
            }
            const int file = ::openat(fd, side[0] == 'o' ? "deep.txt" : "DEEP.TXT", O_WRONLY | O_CREAT, 0644);
            QVERIFY(file >= 0);
            ::close(file);
            ::close(fd);
        }
        QVERIFY(rel.size() > 4096);
#endif
        platform::DirectoryFinder finder;
        Comparison c(finder);
        setUpPass(c, dir, "*", true, {});
        c.runPass(true, false);
        QCOMPARE(c.folder1Listing.size(), std::size_t(1));
        QCOMPARE(c.folder1Listing[0].Name, rel + "deep.txt");
        QCOMPARE(c.folder2Listing.size(), std::size_t(1));
        QCOMPARE(c.folder1Listing[0].partner, 0);
        QCOMPARE(c.unreadableCount(), std::size_t(0));
    }

    // A bind mount of a folder inside itself, where the machine allows one:
    // the folder is entered once.
    void bindMountInsideItself()
    {
#ifdef _WIN32
        QSKIP("bind mounts are POSIX's");
#else
        const std::string dir = freshPair();
        QVERIFY(build(dir + "one/", {"f|a.txt|1", "d|b/inner"}));
        const std::string inner = dir + "one/b/inner";
        if (::mount((dir + "one").c_str(), inner.c_str(), nullptr, MS_BIND, nullptr) != 0)
            QSKIP("bind mounts are not allowed here");
        struct Unmount {
            std::string path;
            ~Unmount() { ::umount2(path.c_str(), MNT_DETACH); }
        } unmount{inner};
        platform::DirectoryFinder finder;
        Comparison c(finder);
        setUpPass(c, dir, "*", true, {});
        c.runPass(true, false);
        QCOMPARE(c.folder1Listing.size(), std::size_t(1));
        QCOMPARE(c.folder1Listing[0].Name, std::string("a.txt"));
#endif
    }

    // Bind mounts of one folder beside each other: the folder is listed
    // under one path, always the same one (the folder's own path before
    // any mount of it, then the first mount in path order), pass after pass.
    void bindMountsBesideEachOther()
    {
#ifdef _WIN32
        QSKIP("bind mounts are POSIX's");
#else
        const std::string dir = freshPair();
        QVERIFY(build(dir + "one/", {"f|a/x.txt|1", "f|a/deep/y.txt|1", "d|b", "d|m1", "d|z/m2"}));
        QVERIFY(build(dir + "outside/", {"f|o.txt|1", "f|sub/p.txt|1"}));
        struct Unmount {
            std::vector<std::string> paths;
            ~Unmount()
            {
                for (auto it = paths.rbegin(); it != paths.rend(); ++it)
                    ::umount2(it->c_str(), MNT_DETACH);
            }
        } unmount;
        for (const auto& [from, to] : {std::pair{"one/a", "one/b"}, {"outside", "one/z/m2"}, {"outside", "one/m1"}}) {
            if (::mount((dir + from).c_str(), (dir + to).c_str(), nullptr, MS_BIND, nullptr) != 0)
                QSKIP("bind mounts are not allowed here");
            unmount.paths.push_back(dir + to);
        }
        const std::vector<std::string> want{"a/deep/y.txt", "a/x.txt", "m1/o.txt", "m1/sub/p.txt"};
        platform::DirectoryFinder finder;
        for (int pass = 0; pass < 12; ++pass) {
            Comparison c(finder);
            setUpPass(c, dir, "*", true, {});
            c.runPass(true, false);
            std::vector<std::string> names;
            for (const auto& e : c.folder1Listing.entries)
                names.emplace_back(e.Name);
            QCOMPARE(names, want);
        }
#endif
    }

    // A tree full of mounts: the walk holds no more of them open at once
    // than the process may open, and lists every file.
    void manyMounts()
    {
#ifdef _WIN32
        QSKIP("many mounts and a low limit of open descriptors are POSIX's");
#else
        const std::string dir = freshPair();
        struct Unmount {
            std::vector<std::string> paths;
            ~Unmount()
            {
                for (const std::string& p : paths)
                    ::umount2(p.c_str(), MNT_DETACH);
            }
        } unmount;
        constexpr int kMounts = 150;
        for (int i = 0; i < kMounts; ++i) {
            const std::string at = dir + "one/m" + std::to_string(i);
            QVERIFY(makeFolders(at));
            if (::mount("zelvaran-test", at.c_str(), "tmpfs", 0, "size=64k") != 0)
                QSKIP("mounts are not allowed here");
            unmount.paths.push_back(at);
            QVERIFY(writeFile(at + "/f", 1, kBase));
        }
        struct rlimit saved {};
        QCOMPARE(::getrlimit(RLIMIT_NOFILE, &saved), 0);
        struct rlimit low = saved;
        low.rlim_cur = 128;
        QCOMPARE(::setrlimit(RLIMIT_NOFILE, &low), 0);
        platform::DirectoryFinder finder;
        Comparison c(finder);
        setUpPass(c, dir, "*", true, {});
        c.runPass(true, false);
        ::setrlimit(RLIMIT_NOFILE, &saved);
        QCOMPARE(c.scanReport[0].unreadable, std::vector<std::string>{});
        QCOMPARE(c.folder1Listing.size(), std::size_t(kMounts));
#endif
    }

    // A scan stopped half-way leaves both listings empty and says so; the
    // next pass reads everything again.
    void scanStoppedHalfWay()
    {
        const std::string dir = freshPair();
        QByteArrayList lines;
        for (int f = 0; f < 60; ++f)
            for (int i = 0; i < 10; ++i)
                lines << QByteArray("f|d") + QByteArray::number(f % 6) + "/e" + QByteArray::number(f) + "/x" +
                             QByteArray::number(i) + "|1";
        QVERIFY(build(dir + "one/", lines));
        QVERIFY(build(dir + "two/", lines));

        std::atomic<bool> stop{false};
        std::atomic<std::uint64_t> progress{0};
        StoppingFinder finder(stop);
        Comparison c(finder);
        setUpPass(c, dir, "*", true, {});
        c.scanOptions.cancel = &stop;
        c.scanOptions.progress = &progress;
        c.runPass(true, false);
        QVERIFY(c.stopped);
        QVERIFY(c.scanReport[0].cancelled || c.scanReport[1].cancelled);
        QVERIFY(c.folder1Listing.empty() && c.folder2Listing.empty());
        for (int k = 0; k < kCategoryCount; ++k)
            QCOMPARE(c.panes.CategoryCount[k], std::int64_t(0));
        QVERIFY(progress.load() > 0);
        QVERIFY(progress.load() < 1200);

        platform::DirectoryFinder plain;
        Comparison again(plain);
        setUpPass(again, dir, "*", true, {});
        stop = false;
        again.scanOptions.cancel = &stop;
        again.runPass(true, false);
        QVERIFY(!again.stopped);
        QCOMPARE(again.folder1Listing.size(), std::size_t(600));
        QCOMPARE(again.panes.CategoryCount[categoryIndex(Category::Identical)], std::int64_t(600));
    }

    // A scan slowed on purpose through its per-file pause still lists
    // everything.
    void slowedScanListsEverything()
    {
        const std::string dir = freshPair();
        QVERIFY(build(dir + "one/", {"f|a|1", "f|s/b|1", "f|s/t/c|1"}));
        platform::DirectoryFinder finder;
        Comparison c(finder);
        setUpPass(c, dir, "*", true, {});
        c.scanOptions.delayPerFile = std::chrono::microseconds(1000);
        c.runPass(true, false);
        QCOMPARE(c.folder1Listing.size(), std::size_t(3));
    }
};

QTEST_GUILESS_MAIN(TestTreeScan)
#include "tst_treescan.moc"
