#include "common/CoreFixtures.h"

#include <engine/Comparison.h>
#include <engine/NameOrder.h>
#include <platform/Cores.h>
#include <platform/DosTime.h>

#include <QTest>

#include <random>
#ifdef _WIN32
#include <windows.h>
#else
#include <sched.h>
#endif

using namespace engine;

namespace {

using fixture::FedSource;
using fixture::file;

const std::string kOne = "/fed/one/*.*";
const std::string kTwo = "/fed/two/*.*";

// Runs f with this thread (and the threads it starts) on one core, so the
// pass takes its one-thread path; false where the mask cannot be set.
bool onOneCore(const std::function<void()>& f)
{
#ifdef _WIN32
    // The process's mask: the pass sizes its pools from it.
    const HANDLE self = ::GetCurrentProcess();
    DWORD_PTR saved = 0, system = 0;
    if (!::GetProcessAffinityMask(self, &saved, &system) || saved == 0)
        return false;
    if (!::SetProcessAffinityMask(self, saved & (~saved + 1)))
        return false;
    f();
    return ::SetProcessAffinityMask(self, saved) != 0;
#else
    cpu_set_t saved, one;
    if (::sched_getaffinity(0, sizeof saved, &saved) != 0)
        return false;
    int cpu = 0;
    while (cpu < CPU_SETSIZE && !CPU_ISSET(cpu, &saved))
        ++cpu;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    if (::sched_setaffinity(0, sizeof one, &one) != 0)
        return false;
    f();
    return ::sched_setaffinity(0, sizeof saved, &saved) == 0;
#endif
}

// Names of files: stems with letter case, digits, punctuation and UTF-8
// (one that folds to ASCII), some with a twin in another letter case.
struct Names {
    std::mt19937 random{2027};
    std::string next()
    {
        static const char* const stems[] = {"report", "Report", "file~1", "photo (1)", "Q&A", "r\xc3\xa9sum\xc3\xa9",
                                            "x-y",    "x:y",    "a_b",    "\xc3\x84" "BC", "\xe2\x84\xaa", "k",
                                            "stra\xc3\x9f" "e", "STRASSE", "\xff"};
        std::string s = stems[random() % std::size(stems)];
        s += ' ';
        s += std::to_string(random() % 200000);
        static const char* const ends[] = {".txt", ".TXT", "", ".dat"};
        return s + ends[random() % std::size(ends)];
    }
};

std::string otherCase(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        else if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Two folders of about n files each: shared names (some in another letter
// case, some with other times or sizes), twins within a folder, and files
// only in one.
void feed(FedSource& src, std::size_t n, bool twoShort)
{
    Names names;
    const std::uint32_t t0 = platform::packDosDateTime({2020, 1, 1, 12, 0, 0});
    auto& one = src.folders[kOne];
    auto& two = src.folders[kTwo];
    for (std::size_t i = 0; i < n; ++i) {
        const std::string name = names.next();
        const std::uint32_t t = t0 + static_cast<std::uint32_t>(names.random() % 4) * 2;
        const std::int64_t size = static_cast<std::int64_t>(names.random() % 3);
        const unsigned kind = names.random() % 10;
        one.push_back(file(name, size, t));
        if (twoShort && i % 8 != 0)
            continue;
        switch (kind) {
        case 0: break;                                                               // only in folder 1
        case 1: two.push_back(file(names.next(), size, t)); break;                   // only in folder 2
        case 2: two.push_back(file(otherCase(name), size, t)); break;                 // another case
        case 3: one.push_back(file(otherCase(name), size, t + 2)); [[fallthrough]];  // twins in folder 1
        default: two.push_back(file(name, size + (kind == 4), kind == 5 ? t + 4 : t));
        }
    }
}

// Everything a pass decides, as text, to compare in one QCOMPARE.
QByteArray outcome(const Comparison& c)
{
    QByteArray out;
    for (const FolderListing* l : {&c.folder1Listing, &c.folder2Listing}) {
        for (const FileEntry& e : l->entries) {
            out += QByteArray(e.Name.data(), qsizetype(e.Name.size()));
            out += ' ';
            out += char(e.Code);
            out += QByteArray::number(e.partner);
            out += e.caseTwin ? 't' : '-';
            out += e.sizeDiffers ? 's' : '-';
            out += '\n';
        }
    }
    for (int k = 0; k < kCategoryCount; ++k) {
        out += "list " + QByteArray::number(k) + ": " + QByteArray::number(c.panes.CategoryCount[k]) + " "
               + QByteArray::number(c.panes.CategoryTotal[k]) + "\n";
        for (std::uint32_t item : c.panes.lists[k].items)
            out += QByteArray::number(item) + ' ';
        for (std::int32_t partner : c.panes.lists[k].partners)
            out += QByteArray::number(partner) + ' ';
        out += '\n';
    }
    out += QByteArray::number(c.panes.sizeDiffersCount) + ' ' + char('0' + c.panes.caseTwins[0])
           + char('0' + c.panes.caseTwins[1]) + '\n';
    return out;
}

} // namespace

// The pass sorts, pairs and lists long listings in parts on several
// threads; whatever the parts, the result is the one-thread pass's.
class TestParallelPass : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (platform::usableCores() < 2)
            QSKIP("needs two cores to run in parts");
    }

    void sameAsOneThread_data()
    {
        QTest::addColumn<int>("files");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<bool>("twoShort");
        QTest::newRow("below the parts' size") << 5000 << false << false;
        QTest::newRow("many parts") << 120000 << false << false;
        QTest::newRow("case-sensitive") << 120000 << true << false;
        // Parts are cut by the longer listing's names.
        QTest::newRow("folder 2 far shorter") << 120000 << false << true;
    }
    void sameAsOneThread()
    {
        QFETCH(int, files);
        QFETCH(bool, caseSensitive);
        QFETCH(bool, twoShort);
        FedSource src;
        feed(src, static_cast<std::size_t>(files), twoShort);
        auto pass = [&] {
            Comparison c(src);
            c.pattern = {kOne, kTwo};
            c.CaseSensitive = caseSensitive;
            c.runPass(true, false);
            return outcome(c);
        };
        QByteArray serial;
        QVERIFY(onOneCore([&] { serial = pass(); }));
        const QByteArray parallel = pass();
        QVERIFY(parallel == serial);
        QVERIFY(serial.contains(" I")); // pairs were made
    }

    // A listing of many folders, nested and in other letter case, sorted
    // in parts against the one-thread sort.
    void treeSortSameAsOneThread()
    {
        Names names;
        std::vector<std::string> folders;
        for (char a = 'a'; a < 'm'; ++a) {
            const std::string lower{'d', a, '/'}, upper{'D', a, '/'};
            folders.push_back(lower);
            folders.push_back(upper);
            for (char b = '0'; b < '8'; ++b)
                folders.push_back(lower + std::string{'s', ' ', b, '/'});
        }
        auto fill = [&](FolderListing& l, std::vector<std::uint32_t>& folderOf) {
            Names again;
            for (std::size_t i = 0; i < 100000; ++i) {
                const auto f = static_cast<std::uint32_t>(again.random() % folders.size());
                l.add(folders[f], again.next());
                folderOf.push_back(f);
            }
        };
        auto sorted = [&] {
            FolderListing l;
            std::vector<std::uint32_t> folderOf;
            fill(l, folderOf);
            l.sort(folderOf, folders);
            std::vector<std::string> out;
            for (const FileEntry& e : l.entries)
                out.emplace_back(e.Name);
            return out;
        };
        std::vector<std::string> serial;
        QVERIFY(onOneCore([&] { serial = sorted(); }));
        const std::vector<std::string> parallel = sorted();
        QVERIFY(parallel == serial);
        for (std::size_t i = 1; i < serial.size(); ++i)
            QVERIFY(compnames(serial[i - 1], serial[i]) <= 0);
    }
};

QTEST_GUILESS_MAIN(TestParallelPass)
#include "tst_parallelpass.moc"
