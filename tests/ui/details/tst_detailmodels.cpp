// The rows, columns, captions, widths, sorting and selection sums of the two
// detail views' models, over comparisons of fed folders.

#include "common/CoreFixtures.h"

#include <ui/details/CollationKeys.h>
#include <ui/details/DetailModels.h>

#include <engine/Comparison.h>
#include <platform/DosTime.h>

#include <QItemSelectionModel>
#include <QTest>
#include <QTableView>
#include <QTemporaryDir>

#include <QMap>

#include <map>
#include <random>

using engine::Category;
using engine::Side;
using platform::FindResult;

namespace {

// Packs a calendar time into the 32-bit DOS form that the fed files carry. That form counts
// seconds in steps of two and years from 1980 to 2107, so callers here pass even seconds and years
// in that range; otherwise the text shown later would differ from the time given. Leaving out the
// time of day means midnight.
std::uint32_t dos(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return platform::packDosDateTime(platform::DosDateTime{y, mo, d, h, mi, s});
}

// The earlier of the two stock times; US texts show it as 3/9/01 2:22:06 PM. Giving kOld to one
// copy of a file and kNew to the other makes a pair "newer" in a chosen folder, and giving both
// copies kOld makes it identical.
const std::uint32_t kOld = dos(2001, 3, 9, 14, 22, 6);
const std::uint32_t kNew = dos(2003, 7, 1, 9, 5, 0);

using fixture::FedSource;
using fixture::file;

// prefix followed by the number (built by append: GCC 12 warns wrongly
// about "literal" + std::string).
std::string numbered(const char* prefix, int i)
{
    std::string s(prefix);
    s.append(std::to_string(i));
    return s;
}

// These serve both as the comparison's patterns and as the keys under which the fed source holds
// its files. The two uses must stay the same string, or the pass would look for folders that were
// never fed.
const std::string kOne = "/fed/one/*.*";
const std::string kTwo = "/fed/two/*.*";

// Two fed folders and a comparison pass over them.
struct Fixture {
    // Declared before comparison because members are built in declaration order and comparison is
    // constructed from source.
    FedSource source;
    engine::Comparison comparison{source};
    explicit Fixture(int mode = engine::LongNames)
    {
        comparison.pattern = {kOne, kTwo};
        comparison.FilenameMode = mode;
    }
    // Reads the folders as they stand at the call, so a test first fills one() and two() and then
    // runs. Changing them afterwards needs another run() before the comparison knows of it, as
    // rowsStayAfterAnotherPass does.
    void run() { comparison.runPass(true, false); }
    // Returned by reference, so that tests can assign a whole folder or push files into it in
    // place.
    std::vector<FindResult>& one() { return source.folders[kOne]; }
    std::vector<FindResult>& two() { return source.folders[kTwo]; }
};

// A fixed locale keeps expected texts such as "1,234,567" and "2:22:06 PM" independent of the
// machine's own settings.
QLocale us() { return QLocale(QLocale::English, QLocale::UnitedStates); }

// Reads one column from top to bottom in the current row order, so comparing the result with a
// list checks the order of the rows as well as their texts.
QStringList column(const ui::DetailModel& m, int c)
{
    QStringList out;
    for (int r = 0; r < m.rowCount(); ++r)
        out << m.text(r, c);
    return out;
}

QStringList headers(const ui::DetailModel& m)
{
    QStringList out;
    for (int c = 0; c < m.columnCount(); ++c)
        out << m.headerData(c, Qt::Horizontal).toString();
    return out;
}

// Matches the text shown in column 0 exactly and returns indexes in row order. A name that is not
// shown is skipped without an error, so the result can be shorter than names. The indexes describe
// the rows as they stand now; fetch them before sorting only to hand them on at once.
QModelIndexList rowsNamed(const ui::DetailModel& m, const QStringList& names)
{
    QModelIndexList out;
    for (int r = 0; r < m.rowCount(); ++r)
        if (names.contains(m.text(r, 0)))
            out << m.index(r, 0);
    return out;
}

} // namespace

// The tests share one path: feed two folders, run a pass, build a DetailSort, build one or both
// models on it, fill them from the comparison and check what they show. The DetailSort is declared
// before the models because they refer to its column and direction, which is also how two views
// come to share one order. Qt runs a test once for each row that its _data slot adds.
class TestDetailModels : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // DOS mode puts the long name in a column of its own, which moves Size from column 1 to column
    // 2. The widths sum to 424 in both modes: 200 + 100 + 124 and 100 + 140 + 60 + 124.
    void onlyViewColumnsAndTexts_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QList<int>>("widths");
        QTest::addColumn<QStringList>("firstRow");
        QTest::newRow("long names") << int(engine::LongNames)
                                    << QStringList{QStringLiteral("Filename"), QStringLiteral("Size"), QStringLiteral("Modified")} << QList<int>{200, 100, 124}
                                    << QStringList{QStringLiteral("alpha.txt"), QStringLiteral("1,234,567"), QStringLiteral("3/9/01 2:22:06 PM")};
        QTest::newRow("DOS names") << int(engine::DosNames)
                                   << QStringList{QStringLiteral("DOS Filename"), QStringLiteral("Long Filename"), QStringLiteral("Size"), QStringLiteral("Modified")}
                                   << QList<int>{100, 140, 60, 124}
                                   << QStringList{QStringLiteral("ALPHA.TXT"), QStringLiteral("alpha.txt"), QStringLiteral("1,234,567"), QStringLiteral("3/9/01 2:22:06 PM")};
    }

    // The file both.txt has the same name, size and time in each folder, so it must be in neither
    // single-folder list. That leaves two rows for folder 1 and one for folder 2.
    void onlyViewColumnsAndTexts()
    {
        QFETCH(int, mode);
        QFETCH(QStringList, captions);
        QFETCH(QList<int>, widths);
        QFETCH(QStringList, firstRow);
        Fixture f(mode);
        f.one() = {file("alpha.txt", 1234567, kOld, "ALPHA.TXT"), file("beta.txt", 12, kNew, "BETA.TXT"),
                   file("both.txt", 5, kOld)};
        f.two() = {file("both.txt", 5, kOld), file("gamma.txt", 7, kOld)};
        f.run();
        ui::DetailSort sort(us(), 1956);
        ui::OnlyDetailsModel m(sort);
        m.fill(f.comparison, Side::One);
        QCOMPARE(headers(m), captions);
        for (int c = 0; c < widths.size(); ++c)
            QCOMPARE(ui::DetailModel::columnWidth(ui::DetailView::Only, mode, c), widths[c]);
        QCOMPARE(m.rowCount(), 2);
        // Row 0 is alpha.txt because a new DetailSort orders by column 0, ascending.
        QCOMPARE(m.rowTexts(0), firstRow);
        // Sizes stand right-aligned.
        const int sizeColumn = captions.indexOf(QStringLiteral("Size"));
        QVERIFY(m.data(m.index(0, sizeColumn), Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight);
        // The caption sums the listed files only: 1,234,567 + 12 = 1,234,579. The 5 bytes of
        // both.txt stay out.
        QCOMPARE(m.caption(), QStringLiteral("  Details of 2 Files in Folder 1 NOT in Folder 2   (1,234,579 bytes)"));
        QCOMPARE(m.openSelectionSource(), 12);
        QCOMPARE(m.selectionSource(), 112);

        // Filling the same model again for the other side must replace rows, caption and both
        // source codes. With one file left the caption also has to switch to the singular "1
        // File".
        m.fill(f.comparison, Side::Two);
        QCOMPARE(m.caption(), QStringLiteral("  Details of 1 File in Folder 2 NOT in Folder 1   (7 bytes)"));
        QCOMPARE(m.openSelectionSource(), 21);
        QCOMPARE(m.selectionSource(), 221);
    }

    // The widths depend on the number of rows, and the step lies between nine and ten: one row
    // gives the same figures as nine, while ten rows add 14 to each panel width. The group header
    // grows by 5 characters there, all of them trailing blanks (44 to 49), because its visible
    // part stays 19 + 45 + 19 = 83 characters long.
    void widthsAndHeadersByRowCount_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("onlyWidth");
        QTest::addColumn<int>("bothWidth");
        QTest::addColumn<int>("headerLength");
        QTest::addColumn<int>("trailingBlanks");
        QTest::newRow("nine rows") << 9 << 432 << 656 << 127 << 44;
        QTest::newRow("ten rows") << 10 << 446 << 670 << 132 << 49;
        QTest::newRow("one row") << 1 << 432 << 656 << 127 << 44;
    }

    // Each turn of the loop adds one file found only in folder 1 and one found in both with equal
    // times. A single pass therefore gives both views exactly the wanted number of rows.
    void widthsAndHeadersByRowCount()
    {
        QFETCH(int, rows);
        QFETCH(int, onlyWidth);
        QFETCH(int, bothWidth);
        QFETCH(int, headerLength);
        QFETCH(int, trailingBlanks);
        Fixture f;
        for (int i = 0; i < rows; ++i) {
            const std::string n = numbered("f", i);
            f.one().push_back(file(n + ".only", 1, kOld));
            f.one().push_back(file(n + ".same", 1, kOld));
            f.two().push_back(file(n + ".same", 1, kOld));
        }
        f.run();
        ui::DetailSort sort(us());
        ui::OnlyDetailsModel only(sort);
        only.fill(f.comparison, Side::One);
        QCOMPARE(only.rowCount(), rows);
        QCOMPARE(only.panelWidth(), onlyWidth);
        ui::BothDetailsModel both(sort);
        both.fill(f.comparison, Category::Identical);
        QCOMPARE(both.rowCount(), rows);
        QCOMPARE(both.panelWidth(), bothWidth);
        const QString header = both.groupHeaderText();
        QCOMPARE(header.size(), headerLength);
        QVERIFY(header.startsWith(QStringLiteral("Folder 1 Properties") + QString(45, u' ')
                                  + QStringLiteral("Folder 2 Properties")));
        // The header starts with a letter, as the check above proves, so trimmed() can remove
        // blanks only at the end and the difference in length counts the trailing ones.
        QCOMPARE(header.size() - header.trimmed().size(), trailingBlanks);
    }

    // A folder 1 ReadMe.txt paired with a folder 2 README.TXT stands in one
    // row of each view, reaches each file by its own name, and counts in
    // the byte sums: in the newer-in-folder-2 view by folder 2's copy.
    void caseDifferentPartner_data()
    {
        // QTest checks each value against the type of its column, hence the casts to int and uint
        // and the LL on the byte counts. The "identical" row pairs files of 100 and 2,000 bytes
        // with the same time: here the time decides the category, not the size, and both caption
        // and selection count folder 1's 100 bytes.
        QTest::addColumn<int>("category");
        QTest::addColumn<uint>("time1");
        QTest::addColumn<uint>("time2");
        QTest::addColumn<qint64>("selectedBytes");
        QTest::addColumn<int>("source");
        QTest::addColumn<QString>("caption");
        QTest::newRow("newer in folder 1") << int(Category::NewerIn1) << uint(kNew) << uint(kOld) << 100LL << 1121
                                           << "  Details of 1 File Newer in Folder 1 than in Folder 2   (Folder 1: "
                                              "100 bytes,  Folder 2: 2,000 bytes)";
        QTest::newRow("newer in folder 2") << int(Category::NewerIn2) << uint(kOld) << uint(kNew) << 2000LL << 2212
                                           << "  Details of 1 File Newer in Folder 2 than in Folder 1   (Folder 1: "
                                              "100 bytes,  Folder 2: 2,000 bytes)";
        QTest::newRow("identical") << int(Category::Identical) << uint(kOld) << uint(kOld) << 100LL << 32
                                   << "  Details of 1 File Identical in Folder 1 and Folder 2   (100 bytes)";
    }

    void caseDifferentPartner()
    {
        QFETCH(int, category);
        QFETCH(uint, time1);
        QFETCH(uint, time2);
        QFETCH(qint64, selectedBytes);
        QFETCH(int, source);
        QFETCH(QString, caption);
        Fixture f;
        f.one() = {file("ReadMe.txt", 100, time1)};
        f.two() = {file("README.TXT", 2000, time2)};
        f.run();
        ui::DetailSort sort(us(), 1956);
        ui::BothDetailsModel m(sort);
        m.fill(f.comparison, Category(category));
        QCOMPARE(m.rowCount(), 1);
        QCOMPARE(m.columnCount(), 5);
        QCOMPARE(m.text(0, 0), QStringLiteral("ReadMe.txt"));
        QCOMPARE(m.text(0, 1), QStringLiteral("100"));
        QCOMPARE(m.text(0, 3), QStringLiteral("2,000"));
        // The expected text comes from the formatter that belongs to sort, so this checks that
        // column 4 shows folder 2's time; the wording of dates is tested elsewhere.
        QCOMPARE(m.text(0, 4), sort.dates().modifiedText(time2));
        // Column 0 shows only folder 1's spelling. The two roles give the name bytes of each copy,
        // which is what reaches the right file when the spellings differ in case.
        QCOMPARE(m.data(m.index(0, 0), ui::NameBytesRole).toByteArray(), QByteArray("ReadMe.txt"));
        QCOMPARE(m.data(m.index(0, 0), ui::Folder2NameBytesRole).toByteArray(), QByteArray("README.TXT"));
        QCOMPARE(m.caption(), caption);
        QCOMPARE(m.BLVselsize(f.comparison, {m.index(0, 0)}), selectedBytes);
        // An empty selection sums to zero; it does not stand for the whole list.
        QCOMPARE(m.BLVselsize(f.comparison, {}), 0LL);
        QCOMPARE(m.selectionSource(), source);
        // The model's code for a list without a selection must agree with the free function, whose
        // values emptyListLeavesItsSource pins down. It differs from selectionSource() above, for
        // instance 121 against 1121 for the files newer in folder 1.
        QCOMPARE(m.openSelectionSource(), ui::openSelectionSourceFor(Category(category)));

        // Each pair carries the name as its own folder spells it, and an empty selection gives no
        // pairs.
        const std::vector<ui::ComparePair> pairs = m.comparePairs({m.index(0, 0)});
        QCOMPARE(pairs.size(), std::size_t(1));
        QCOMPARE(pairs[0].name1, std::string("ReadMe.txt"));
        QCOMPARE(pairs[0].name2, std::string("README.TXT"));
        QVERIFY(m.comparePairs({}).empty());
    }

    void caseTwinsPairAsClassified()
    {
        // Names equal but for case pair by exact name first, then in order:
        // the rows show each copy beside the one it was classified with.
        Fixture f;
        // Every file has the same time, so each pair formed here lands in the identical list
        // whatever its size.
        f.one() = {file("Ab", 1, kOld), file("aB", 2, kOld), file("c", 3, kOld)};
        // "Ab" finds its exact twin first, which leaves "AB" with 10 bytes for "aB". Pairing by
        // order alone would have put "Ab" beside "AB". The file b-only has no partner in folder 1,
        // so three rows remain.
        f.two() = {file("AB", 10, kOld), file("Ab", 20, kOld), file("b-only", 5, kOld), file("c", 30, kOld)};
        f.run();
        ui::DetailSort sort(us());
        ui::BothDetailsModel m(sort);
        m.fill(f.comparison, Category::Identical);
        QCOMPARE(m.rowCount(), 3);
        // Keyed by folder 1's spelling, and QString keys are case-sensitive, so "Ab" and "aB" stay
        // apart. Using maps leaves the order of the rows out of this test.
        QMap<QString, QString> partner;
        QMap<QString, QString> size2;
        for (int r = 0; r < m.rowCount(); ++r) {
            partner[m.text(r, 0)] = QString::fromLatin1(m.data(m.index(r, 0), ui::Folder2NameBytesRole).toByteArray());
            size2[m.text(r, 0)] = m.text(r, 3);
        }
        QCOMPARE(partner.value(QStringLiteral("Ab")), QStringLiteral("Ab"));
        QCOMPARE(partner.value(QStringLiteral("aB")), QStringLiteral("AB"));
        QCOMPARE(partner.value(QStringLiteral("c")), QStringLiteral("c"));
        QCOMPARE(size2.value(QStringLiteral("aB")), QStringLiteral("10"));
        QCOMPARE(size2.value(QStringLiteral("c")), QStringLiteral("30"));
    }

    // In DOS mode files pair by their short name: the long names differ, yet both files are
    // LONGRE~1.DOC and so form one row. Each side then needs its own long name column, which makes
    // seven columns.
    void dosModeShowsBothLongNames()
    {
        Fixture f(engine::DosNames);
        f.one() = {file("Long Report.doc", 10, kNew, "LONGRE~1.DOC")};
        f.two() = {file("Long report (old).doc", 20, kOld, "LONGRE~1.DOC")};
        f.run();
        ui::DetailSort sort(us(), 1956);
        ui::BothDetailsModel m(sort);
        m.fill(f.comparison, Category::NewerIn1);
        // The extra parentheses are needed because the preprocessor would take the commas inside
        // the braces for separate macro arguments.
        QCOMPARE(headers(m), (QStringList{QStringLiteral("DOS Filename"), QStringLiteral("Long Filename"), QStringLiteral("Size"), QStringLiteral("Modified"), QStringLiteral("Long Filename"), QStringLiteral("Size"),
                                          QStringLiteral("Modified")}));
        QCOMPARE(m.rowTexts(0), (QStringList{QStringLiteral("LONGRE~1.DOC"), QStringLiteral("Long Report.doc"), QStringLiteral("10"), sort.dates().modifiedText(kNew),
                                             QStringLiteral("Long report (old).doc"), QStringLiteral("20"), sort.dates().modifiedText(kOld)}));
        const QList<int> widths{100, 144, 60, 70, 144, 60, 70};
        for (int c = 0; c < widths.size(); ++c)
            QCOMPARE(ui::DetailModel::columnWidth(ui::DetailView::Both, engine::DosNames, c), widths[c]);
    }

    // These are sizes whose order as text differs from their order as numbers, such as "10,000"
    // before "9,999", or that exceed what 32 bits hold. Each list is fed largest first, so rows
    // left in listing order would fail the ascending check.
    void sortBySize_data()
    {
        QTest::addColumn<QList<qint64>>("sizes");
        QTest::addColumn<QStringList>("ascending");
        QTest::newRow("9,999 before 10,000") << QList<qint64>{10000, 9999} << QStringList{QStringLiteral("9,999"), QStringLiteral("10,000")};
        QTest::newRow("99,999,999 before 100,000,000")
            << QList<qint64>{100000000, 99999999} << QStringList{QStringLiteral("99,999,999"), QStringLiteral("100,000,000")};
        QTest::newRow("sizes past 10^12") << QList<qint64>{123456789012345LL, 1000000000000LL, 999999999999LL}
                                          << QStringList{QStringLiteral("999,999,999,999"), QStringLiteral("1,000,000,000,000"),
                                                         QStringLiteral("123,456,789,012,345")};
        QTest::newRow("sizes past 2 GiB") << QList<qint64>{3000000000LL, 2147483648LL, 5}
                                          << QStringList{QStringLiteral("5"), QStringLiteral("2,147,483,648"), QStringLiteral("3,000,000,000")};
    }

    // Folder 2 stays empty, so every fed file is in the list of folder 1.
    void sortBySize()
    {
        QFETCH(QList<qint64>, sizes);
        QFETCH(QStringList, ascending);
        Fixture f;
        for (int i = 0; i < sizes.size(); ++i)
            f.one().push_back(file(numbered("f", i), sizes[i], kOld));
        f.run();
        ui::DetailSort sort(us(), 1956);
        ui::OnlyDetailsModel m(sort);
        m.fill(f.comparison, Side::One);
        // Clicking a column other than the current one sorts it ascending, and clicking the same
        // one again turns the direction round. A new DetailSort starts on column 0, so the first
        // click here is a change of column.
        m.columnClicked(1);
        QVERIFY(sort.SortAscending);
        QCOMPARE(column(m, 1), ascending);
        m.columnClicked(1);
        QStringList descending = ascending;
        // A plain reversal is the right expectation only because the sizes within each row of data
        // are distinct; equal sizes would bring in the rule for ties.
        std::reverse(descending.begin(), descending.end());
        QCOMPARE(column(m, 1), descending);
    }

    // However the rows are ordered, each next row must not sort before the
    // one above it by the views' compare routine on the texts they show.
    void orderAgreesWithTheCompareRoutine_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<int>("mode");
        QTest::newRow("C, long names") << QLocale::c() << int(engine::LongNames);
        QTest::newRow("C, DOS names") << QLocale::c() << int(engine::DosNames);
        QTest::newRow("en_US, long names") << us() << int(engine::LongNames);
        QTest::newRow("de_DE, DOS names") << QLocale(QLocale::German, QLocale::Germany) << int(engine::DosNames);
        QTest::newRow("sv_SE, long names") << QLocale(QLocale::Swedish, QLocale::Sweden) << int(engine::LongNames);
    }

    void orderAgreesWithTheCompareRoutine()
    {
        QFETCH(QLocale, locale);
        QFETCH(int, mode);
        // The names mix case variants, punctuation, digits, a long shared prefix, accents, a
        // full-width letter and a byte that is not valid UTF-8. The last two differ in order by
        // encoding: the emoji's surrogates sort before U+E000 in UTF-16 units, while its code
        // point sorts after it.
        const std::vector<std::string> names{"readme.txt", "README.TXT", "ReadMe.txt", "b", "B", "a b", "a-b", "ab",
                                             "_x", "10.txt", "9.txt", "\xc3\xa9t\xc3\xa9.txt", "zz", "Z\xef\xbc\xa1",
                                             "bad\xff.bin", "same-prefix-0123456789-a", "same-prefix-0123456789-B",
                                             "same-prefix-0123456789", "x\xf0\x9f\x98\x80y", "x\xee\x80\x80y"};
        // The first ten sizes stay below 10^12, and the last two are used only when withHuge is
        // set. Running both ways covers lists of folder 1 files with and without sizes of 13
        // digits and more.
        const std::int64_t sizes[] = {0, 5, 999, 1000, 9999, 10000, 99999999, 100000000, 2147483648LL,
                                      999999999999LL, 1000000000000LL, 123456789012345LL};
        for (bool withHuge : {false, true}) {
            Fixture f(mode);
            for (std::size_t i = 0; i < names.size(); ++i) {
                std::int64_t size = sizes[i % (withHuge ? 12 : 10)];
                // Years run from 1980 to 2107, the whole span of DOS dates, so two-digit years
                // repeat across centuries. Days stop at 28 to be valid in every month. For i = 1
                // this gives 1987-02-06 05:07:02; for i = 0 it gives midnight on 1980-01-01.
                const std::uint32_t t = dos(1980 + int(i * 7) % 128, 1 + int(i % 12), 1 + int(i * 5) % 28,
                                            int(i % 3) ? int(i * 5) % 24 : 0, int(i * 7) % 60, int(i % 2) * 2);
                const std::string shortName = mode == engine::DosNames ? numbered("S", int(i)) : std::string();
                f.one().push_back(file(names[i], size, t, shortName));
                // Of every three files, the first is missing from folder 2, the second has the
                // same time there and the third has a time in 2000. They end up in the only-in-1
                // list, the identical list and the newer lists.
                if (i % 3 != 0)
                    f.two().push_back(file(names[i], size * 3 + 1, i % 3 == 1 ? t : dos(2000, 1, 1, 1, 1, 2 * int(i % 30)),
                                           shortName));
            }
            f.run();
            ui::DetailSort sort(locale, 1956);
            ui::OnlyDetailsModel only(sort);
            ui::BothDetailsModel both(sort);
            only.fill(f.comparison, Side::One);
            both.fill(f.comparison, Category::Identical);
            // Seven of the twenty names have i % 3 == 1 and so belong here. The check keeps the
            // loop below from passing merely because there were hardly any rows to compare.
            QVERIFY(both.rowCount() > 5);
            // The casts give both pointers the base type; a braced list in a range-for must have
            // elements of one type.
            for (ui::DetailModel* m : {static_cast<ui::DetailModel*>(&only), static_cast<ui::DetailModel*>(&both)}) {
                for (int c = 0; c < m->columnCount(); ++c)
                    for (bool ascending : {true, false}) {
                        // Setting the fields directly and calling sortRows() picks each direction
                        // outright, whereas columnClicked() would depend on the column left by the
                        // turn before.
                        sort.SortColumn = c;
                        sort.SortAscending = ascending;
                        m->sortRows();
                        // Neighbours must compare as <= 0 in both directions, because compareRows
                        // takes the direction from sort as well. Equal rows give 0 and are
                        // accepted. On failure the message shows the column, the direction and
                        // both rows.
                        for (int r = 0; r + 1 < m->rowCount(); ++r)
                            QVERIFY2(sort.compareRows(m->view(), mode, m->rowTexts(r), m->rowTexts(r + 1)) <= 0,
                                     qPrintable(QStringLiteral("column %1 %2: %3 | %4")
                                                    .arg(c)
                                                    .arg(ascending ? QStringLiteral("up") : QStringLiteral("down"))
                                                    .arg(m->rowTexts(r).join(u'|'), m->rowTexts(r + 1).join(u'|'))));
                    }
            }
        }
    }

    // Long lists by name under real collations, as both views are filled
    // sorted by name and re-sorted: the order is the collator's, ties in
    // listing order, whether the names take keys from the table of
    // character weights, ICU's keys, or both (a few names beyond ASCII
    // merged in among the others, or so many that all take ICU's keys).
    // Names hold contractions of some languages ("ch", "aa", "lj", "dzs"),
    // and a zero-width space the collation ignores (a tie with the name
    // without it).
    void longListsSortAsTheCollator_data()
    {
        // The number is the share of names in a hundred that begin with an entry of others, and
        // table says whether the sort should have built its table of character weights. The Czech,
        // Danish and Canadian French collations are expected to do without the table.
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<int>("othersPerHundred");
        QTest::addColumn<bool>("table");
        QTest::newRow("en_US, ASCII only") << us() << 0 << true;
        QTest::newRow("en_US, a few others") << us() << 1 << true;
        QTest::newRow("en_US, many others") << us() << 40 << true;
        QTest::newRow("de_DE, a few others") << QLocale(QLocale::German, QLocale::Germany) << 1 << true;
        QTest::newRow("tr_TR, a few others") << QLocale(QLocale::Turkish, QLocale::Turkey) << 1 << true;
        QTest::newRow("cs_CZ (ch)") << QLocale(QLocale::Czech, QLocale::CzechRepublic) << 1 << false;
        QTest::newRow("da_DK (aa, upper first)") << QLocale(QLocale::Danish, QLocale::Denmark) << 0 << false;
        QTest::newRow("fr_CA (accents backwards)") << QLocale(QLocale::French, QLocale::Canada) << 1 << false;
    }

    void longListsSortAsTheCollator()
    {
        QFETCH(QLocale, locale);
        QFETCH(int, othersPerHundred);
        QFETCH(bool, table);
        // The 17 stems here and the 8 entries of others are picked by fixed moduli in the loop
        // below, so adding or removing an entry means changing those numbers too.
        const char* const stems[] = {"Chapter", "chapter", "Haus", "haus", "Aal", "aal", "Lj", "lj", "dzs", "IMG_",
                                     "img_", "a-b", "a b", "a_b", "~x", "Report.", "report"};
        // "Stra\xc3\x9f" is split from "e" because e is a hex digit and would otherwise be read as
        // part of the escape.
        const char* const others[] = {"\xc3\xa9t\xc3\xa9", "\xc3\x84rger", "Stra\xc3\x9f" "e", "\xc3\x98re",
                                      "\xe6\x97\xa5\xe6\x9c\xac", "x\xf0\x9f\x98\x80", "bad\xff", "ab\xe2\x80\x8b"};
        // The seed is fixed and the standard defines the generator's output, so every run and
        // platform gets the same names.
        std::mt19937 rng(5);
        Fixture f;
        for (int i = 0; i < 10000; ++i) {
            std::string name = static_cast<int>(rng() % 100) < othersPerHundred ? others[rng() % 8] : stems[rng() % 17];
            name += std::to_string(rng() % 50);
            if (rng() % 4 == 0)
                name += stems[rng() % 17];
            // The suffix repeats after 5000 files, so at most two names share one. It keeps the
            // random names apart without putting them in order, since it comes last.
            name.append("_").append(std::to_string(i % 5000));
            if (i % 5000 == 0)
                name = i == 0 ? "ab" : "ab\xe2\x80\x8b"; // collate equal
            const FindResult r = file(name, 1, kOld);
            // Every file goes to folder 1 and every second one also to folder 2, which gives 5000
            // rows in each view. The two names that collate equal, at i = 0 and i = 5000, both
            // have an even index and so meet in the two-folder view.
            f.one().push_back(r);
            if (i % 2 == 0)
                f.two().push_back(r);
        }
        f.run();
        ui::DetailSort sort(locale, 1956);
        // Checked before sorting, so that a row of data cannot pass while exercising a different
        // kind of key from the one it was written for.
        QCOMPARE(sort.collationKeys().usable(), true);
        QCOMPARE(sort.collationKeys().hasTable(), table);
        ui::OnlyDetailsModel only(sort);
        ui::BothDetailsModel both(sort);
        for (ui::DetailModel* m : {static_cast<ui::DetailModel*>(&only), static_cast<ui::DetailModel*>(&both)}) {
            auto fill = [&] {
                if (m == &only)
                    only.fill(f.comparison, Side::One);
                else
                    both.fill(f.comparison, Category::Identical);
            };
            // A column the view lacks leaves the rows in listing order.
            sort.SortColumn = 9;
            fill();
            QCOMPARE(m->rowCount(), 5000);
            // The expectation starts from the listing order and uses a stable sort with the
            // collator itself, so names that collate equal keep their listing order. An unstable
            // sort would leave the expected order of such ties open.
            QStringList expected = column(*m, 0);
            std::stable_sort(expected.begin(), expected.end(),
                             [&](const QString& a, const QString& b) { return sort.collator().compare(a, b) < 0; });
            sort.SortColumn = 0;
            sort.SortAscending = true;
            // Two ways must lead to the same order: sorting rows that already stand in the model,
            // and then filling the model anew while the sort state already names column 0.
            m->sortRows();
            QCOMPARE(column(*m, 0), expected);
            fill();
            QCOMPARE(column(*m, 0), expected);
        }
    }

    void sortByDate()
    {
        // Two-digit years: 1999 before 2020 though "1/1/20" leads as text;
        // to the second; midnight texts among them.
        Fixture f;
        // The order by time is d (2 January 1999), b (5 December 1999), c and a (2020). The last
        // two are two seconds apart, the smallest step a DOS time holds, and are fed with the
        // later one first.
        f.one() = {file("a", 1, dos(2020, 1, 1, 9, 0, 2)), file("b", 1, dos(1999, 12, 5)),
                   file("c", 1, dos(2020, 1, 1, 9, 0, 0)), file("d", 1, dos(1999, 1, 2, 10))};
        f.run();
        ui::DetailSort sort(us(), 1956);
        ui::OnlyDetailsModel m(sort);
        m.fill(f.comparison, Side::One);
        m.columnClicked(2);
        QCOMPARE(column(m, 0), (QStringList{QStringLiteral("d"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("a")}));
        // Row 1 is b, whose midnight is written out in full.
        QCOMPARE(m.text(1, 2), QStringLiteral("12/5/99 12:00:00 AM"));
    }

    void sortStateSharedAndKept()
    {
        Fixture f;
        // The files x and y are in both folders and newer in folder 2, so the single-folder view
        // shows a, b and c while the two-folder view has rows of its own.
        f.one() = {file("b", 1, kOld), file("a", 2, kNew), file("c", 3, kOld), file("x", 1, kOld),
                   file("y", 1, kOld)};
        f.two() = {file("x", 1, kNew), file("y", 1, kNew)};
        f.run();
        ui::DetailSort sort(us(), 1956);
        ui::OnlyDetailsModel only(sort);
        ui::BothDetailsModel both(sort);
        // A view opened in the start state is ordered by name, ascending.
        only.fill(f.comparison, Side::One);
        QCOMPARE(column(only, 0), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
        // Column 2 in one view, then column 2 in the other: descending.
        only.columnClicked(2);
        both.fill(f.comparison, Category::NewerIn2);
        // The first click, in the other view, made column 2 current and ascending. This one finds
        // the same column already current in the shared state and so turns the direction round.
        both.columnClicked(2);
        QCOMPARE(sort.SortColumn, 2);
        QVERIFY(!sort.SortAscending);
        // Column 4 left by the two-folder view decides nothing in the
        // single-folder view: its rows stay in listing order.
        both.columnClicked(4);
        only.fill(f.comparison, Side::One);
        // Fed as b, a, c, yet listed as a, b, c: the listing order is that of the pass's list, not
        // the order in which the files were fed.
        QCOMPARE(column(only, 0), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
        // The first click on the name column after start sorts descending.
        ui::DetailSort fresh(us());
        // A new DetailSort is needed because the other one now stands on column 4.
        ui::OnlyDetailsModel m(fresh);
        m.fill(f.comparison, Side::One);
        // The start state already is column 0, ascending, so this click counts as a second one on
        // the same column.
        m.columnClicked(0);
        QCOMPARE(column(m, 0), (QStringList{QStringLiteral("c"), QStringLiteral("b"), QStringLiteral("a")}));
    }

    void dosLongNameDescendingReversesAscending()
    {
        Fixture f(engine::DosNames);
        // Distinct short names let Alpha.txt and alpha.txt stand in one folder. They differ only
        // in case, so they show whether descending order also reverses names that are nearly
        // equal; the collation puts the lower-case one first.
        f.one() = {file("zeta file.txt", 1, kOld, "ZETAFI~1.TXT"), file("Alpha.txt", 1, kOld, "ALPHA.TXT"),
                   file("alpha.txt", 1, kOld, "ALPHA~1.TXT"), file("mid.txt", 1, kOld, "MID.TXT")};
        f.run();
        ui::DetailSort sort(us());
        ui::OnlyDetailsModel m(sort);
        m.fill(f.comparison, Side::One);
        m.columnClicked(1);
        const QStringList up = column(m, 1);
        QCOMPARE(up, (QStringList{QStringLiteral("alpha.txt"), QStringLiteral("Alpha.txt"), QStringLiteral("mid.txt"), QStringLiteral("zeta file.txt")}));
        m.columnClicked(1);
        QStringList down = column(m, 1);
        std::reverse(down.begin(), down.end());
        QCOMPARE(down, up);
    }

    void selectionFollowsSortAndSums()
    {
        // After sorting by size descending, two selected rows sum both sizes,
        // past the 32-bit range.
        Fixture f;
        f.one() = {file("big", 3000000000LL, kOld), file("huge", 4000000000LL, kOld), file("small", 10, kOld)};
        f.run();
        ui::DetailSort sort(us());
        ui::OnlyDetailsModel m(sort);
        QTableView view;
        // The view is attached before the fill, and the width check after the fill confirms that
        // the view's columns got the model's widths.
        m.attach(&view);
        m.fill(f.comparison, Side::One);
        QCOMPARE(view.columnWidth(0), 200);
        QItemSelectionModel* sel = view.selectionModel();
        // The selection goes through the view's own selection model, so the sorts that follow have
        // to carry it along with the rows.
        for (const QModelIndex& i : rowsNamed(m, {QStringLiteral("big"), QStringLiteral("huge")}))
            sel->select(i, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        m.columnClicked(1);
        m.columnClicked(1);
        QCOMPARE(column(m, 0), (QStringList{QStringLiteral("huge"), QStringLiteral("big"), QStringLiteral("small")}));
        QCOMPARE(sel->selectedRows().size(), 2);
        // 3,000,000,000 + 4,000,000,000 = 7,000,000,000, which is more than an unsigned 32-bit
        // number can hold.
        QCOMPARE(m.OLVselsize(f.comparison, sel->selectedRows()), 7000000000LL);
        for (const QModelIndex& i : sel->selectedRows())
            QVERIFY(m.text(i.row(), 0) != QStringLiteral("small"));
    }

    void rowsStayAfterAnotherPass()
    {
        Fixture f;
        f.one() = {file("a", 5, kOld), file("b", 6, kOld)};
        f.run();
        ui::DetailSort sort(us());
        ui::OnlyDetailsModel m(sort);
        m.fill(f.comparison, Side::One);
        const QString caption = m.caption();
        // The folder changes under a filled model: a disappears, b grows from 6 to 60 bytes and c
        // is new. No fill() follows, so the model must go on showing the rows and caption of the
        // first pass.
        f.one() = {file("b", 60, kOld), file("c", 7, kOld)};
        f.run();
        QCOMPARE(column(m, 0), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
        QCOMPARE(m.caption(), caption);
        // The sum reads the current listing: "a" is gone, "b" has grown.
        QCOMPARE(m.OLVselsize(f.comparison, {m.index(0, 0), m.index(1, 0)}), 60LL);
    }

    void invertByNames_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("selectedFirst"); // rows 0..n-1 selected before
        QTest::addColumn<int>("expected");
        QTest::newRow("nothing selected selects all") << 5 << 0 << 5;
        QTest::newRow("all selected clears") << 5 << 5 << 0;
        QTest::newRow("more than 4096 names") << 5000 << 4500 << 500;
    }

    // Inverting must select exactly the rows that were not selected, and inverting twice must
    // restore the count. It works on a selection model alone, without a view.
    void invertByNames()
    {
        QFETCH(int, rows);
        QFETCH(int, selectedFirst);
        QFETCH(int, expected);
        Fixture f;
        // Starting at 100000 gives every number six digits, so the order by name is also the order
        // by number and row i holds file i.
        for (int i = 0; i < rows; ++i)
            f.one().push_back(file(numbered("n", 100000 + i), 1, kOld));
        f.run();
        ui::DetailSort sort(us());
        ui::OnlyDetailsModel m(sort);
        m.fill(f.comparison, Side::One);
        QItemSelectionModel sel(&m);
        // With nothing to select, the end of the range would be row -1, which is not a valid
        // index.
        if (selectedFirst > 0)
            sel.select(QItemSelection(m.index(0, 0), m.index(selectedFirst - 1, 0)),
                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
        ui::invertRowsByName(sel);
        const QModelIndexList now = sel.selectedRows();
        QCOMPARE(now.size(), expected);
        // Rows 0 to selectedFirst - 1 were selected before, so none of them may remain. For 5000
        // rows with 4500 selected, just rows 4500 to 4999 are left.
        for (const QModelIndex& i : now)
            QVERIFY(i.row() >= selectedFirst);
        ui::invertRowsByName(sel);
        QCOMPARE(sel.selectedRows().size(), selectedFirst);
        ui::selectAllRows(sel);
        QCOMPARE(sel.selectedRows().size(), rows);
        ui::clearRows(sel);
        QVERIFY(!sel.hasSelection());
    }

    // Real files (the dated files of the core's fixtures, read in
    // Europe/Prague): each file's own local time to the second, the year in
    // full, in the list the pass put it in; the two-folder view names the
    // zone where the pair's times lie in different offsets.
    void datesAsTheyAre_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<int>("category");
        QTest::addColumn<QString>("one"); // the folder 1 (or only) copy
        QTest::addColumn<QString>("two"); // the folder 2 copy of a pair
        // An empty fourth argument marks a file that is in one folder only; the test uses that to
        // choose the model it reads.
        auto row = [](const char* name, Category c, const char* one, const char* two) {
            QTest::newRow(name) << QByteArray(name) << int(c) << QString::fromUtf8(one) << QString::fromUtf8(two);
        };
        row("1910.txt", Category::Identical, "5/1/1910 12:00:00 PM", "5/1/1910 12:00:00 PM");
        row("1975.txt", Category::NewerIn1, "1/1/1975 11:00:00 AM", "1/1/1970 11:00:00 AM");
        row("2150.txt", Category::NewerIn2, "6/1/2150 12:00:00 PM", "6/1/2150 12:00:10 PM");
        // Both copies read 2:30 on the night the clocks go back. The CET one is an hour later than
        // the CEST one, so it is newer, and only the zone names tell the two texts apart.
        row("autumn.txt", Category::NewerIn2, "10/27/2024 2:30:00 AM CEST", "10/27/2024 2:30:00 AM CET");
        // The copies show neighbouring seconds and still count as identical, whereas the ten
        // seconds in 2150.txt make that pair differ.
        row("ns.txt", Category::Identical, "3/4/2021 6:06:09 AM", "3/4/2021 6:06:10 AM");
        // Prague is an hour ahead of UTC at that date, so this is 23:59:58 UTC on 31 December
        // 1969, two seconds before the Unix epoch and hence a negative file time.
        row("before 1970.txt", Category::OnlyIn1, "1/1/1970 12:59:58 AM", "");
        row("tick-a.txt", Category::OnlyIn1, "3/4/2021 6:06:09 AM", "");
        row("fall-a.txt", Category::OnlyIn2, "10/27/2024 2:40:00 AM", "");
        row("fall-b.txt", Category::OnlyIn2, "10/27/2024 2:10:00 AM", "");
    }
    void datesAsTheyAre()
    {
        QFETCH(QByteArray, name);
        QFETCH(int, category);
        QFETCH(QString, one);
        QFETCH(QString, two);
        // The expected texts are Prague local times, so this object must live until the last
        // check.
        const fixture::ZoneSetting prague("Europe/Prague");
        QTemporaryDir tmp;
        const std::string root = tmp.path().toStdString();
        // A file system that cannot store such times fails here with a clear message, not later
        // with a puzzling difference in the texts.
        QVERIFY2(fixture::makeDatedFolders(root), "the file system does not hold the times");
        platform::DirectoryFinder finder;
        engine::Comparison comparison(finder);
        comparison.pattern = {root + "/one/*.*", root + "/two/*.*"};
        comparison.runPass(true, false);
        // The list the pass put it in.
        const Category c = Category(category);
        // Looks the file up in the comparison's own list first, so a wrong category is told apart
        // from a wrong text in the model.
        const auto& items = comparison.panes.lists[engine::categoryIndex(c)].items;
        bool listed = false;
        for (std::size_t i = 0; i < items.size(); ++i)
            listed = listed || comparison.itemEntry(c, i).Name == name.toStdString();
        QVERIFY(listed);

        ui::DetailSort sort(us(), 1956);
        ui::OnlyDetailsModel only(sort);
        ui::BothDetailsModel both(sort);
        ui::DetailModel* m = &both;
        if (c == Category::OnlyIn1 || c == Category::OnlyIn2)
            only.fill(comparison, c == Category::OnlyIn1 ? Side::One : Side::Two);
        else
            both.fill(comparison, c);
        if (two.isEmpty())
            m = &only;
        int r = 0;
        // If the name is not found, r ends equal to rowCount() and the check below stops the test
        // before a row that does not exist is read.
        while (r < m->rowCount() && m->name(r) != name.toStdString())
            ++r;
        QVERIFY(r < m->rowCount());
        // Column 2 holds the time of the folder 1 or only copy, and column 4 that of folder 2.
        QCOMPARE(m->text(r, 2), one);
        if (!two.isEmpty())
            QCOMPARE(m->text(r, 4), two);
    }

    // The date columns sort by the instant: nanoseconds within one second,
    // and 02:40 CEST before 02:10 CET; DOS 8.3 mode shows the packed times.
    void datesSortByTheInstant()
    {
        const fixture::ZoneSetting prague("Europe/Prague");
        QTemporaryDir tmp;
        const std::string root = tmp.path().toStdString();
        QVERIFY(fixture::makeDatedFolders(root));
        platform::DirectoryFinder finder;
        engine::Comparison comparison(finder);
        comparison.pattern = {root + "/one/*.*", root + "/two/*.*"};
        comparison.runPass(true, false);
        ui::DetailSort sort(us(), 1956);
        ui::OnlyDetailsModel only(sort);
        auto names = [&] {
            QByteArrayList out;
            for (int r = 0; r < only.rowCount(); ++r)
                out << QByteArray::fromStdString(std::string(only.name(r)));
            return out;
        };
        // Set before the fills below, because fill() orders the rows by the state it finds.
        sort.SortColumn = 2;
        for (bool ascending : {true, false}) {
            sort.SortAscending = ascending;
            only.fill(comparison, Side::One);
            // The tick files differ by less than a second. Expecting tick-b before tick-a, against
            // the order of their names, shows that the finer part of the time decides.
            QByteArrayList expected{"before 1970.txt", "tick-b.txt", "tick-a.txt"};
            if (!ascending)
                std::reverse(expected.begin(), expected.end());
            QCOMPARE(names(), expected);
            only.fill(comparison, Side::Two);
            // 02:40 CEST is 00:40 UTC and 02:10 CET is 01:10 UTC, so fall-a comes first although
            // its text shows the later hour.
            expected = {"fall-a.txt", "fall-b.txt"};
            if (!ascending)
                std::reverse(expected.begin(), expected.end());
            QCOMPARE(names(), expected);
        }
        ui::BothDetailsModel both(sort);
        // Column 4 is folder 2's time, so the file of 2024 precedes the one of 2150, while their
        // names would sort the other way.
        sort.SortColumn = 4;
        sort.SortAscending = true;
        both.fill(comparison, Category::NewerIn2);
        QCOMPARE(both.name(0), std::string_view("autumn.txt"));
        QCOMPARE(both.name(1), std::string_view("2150.txt"));

        // The mode takes effect in the models through a new pass and a new fill. The date of
        // folder 1's copy then moves to column 3, behind the DOS name, long name and size.
        comparison.FilenameMode = engine::DosNames;
        comparison.runPass(true, false);
        sort.SortColumn = 0;
        both.fill(comparison, Category::Identical);
        QCOMPARE(both.text(0, 0), QStringLiteral("1910.txt"));
        // A packed DOS date cannot go below 1980, so the file from 1910 shows the earliest date
        // there is.
        QCOMPARE(both.text(0, 3), QStringLiteral("1/1/80"));
        // The seconds are even because a packed time counts in steps of two: 6:06:09 becomes
        // 6:06:08.
        QCOMPARE(both.text(1, 3), QStringLiteral("3/4/21 6:06:08 AM"));
    }

    void emptyListLeavesItsSource_data()
    {
        QTest::addColumn<int>("category");
        QTest::addColumn<int>("source");
        QTest::newRow("newer in 1") << int(Category::NewerIn1) << 121;
        QTest::newRow("newer in 2") << int(Category::NewerIn2) << 212;
        QTest::newRow("identical") << int(Category::Identical) << 31;
        QTest::newRow("only in 1") << int(Category::OnlyIn1) << 12;
        QTest::newRow("only in 2") << int(Category::OnlyIn2) << 21;
    }

    // The code follows from the category alone, without a model or a comparison. For the
    // single-folder lists it matches the 12 and 21 that filled models report in
    // onlyViewColumnsAndTexts.
    void emptyListLeavesItsSource()
    {
        QFETCH(int, category);
        QFETCH(int, source);
        QCOMPARE(ui::openSelectionSourceFor(Category(category)), source);
    }
};

// Builds the application object that the QTableView in selectionFollowsSortAndSums needs, then
// runs the slots. The moc include after it supplies the meta-object code, because the Q_OBJECT
// class is declared in a source file and not in a header.
QTEST_MAIN(TestDetailModels)
#include "tst_detailmodels.moc"
