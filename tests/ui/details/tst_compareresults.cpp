// The comparison results panel: its grid rows, row count and widths, the
// verdicts of real file pairs, Close, and a run cut short by a read failure.

#include <ui/details/CompareResults.h>

#include <QFile>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using ui::CompareSource;

namespace {

// A failed check in here returns, by default, from this helper only: the test is marked failed,
// but the caller runs on with the file missing or short.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// The slash at the end is needed because run() gets a folder as a prefix, in the same form as the
// "/sys/class/net/lo/" used below, with the bare file name to follow. encodeName() gives the path
// in the bytes the file system uses.
std::string dirBytes(const QTemporaryDir& d, const char* sub)
{
    return QFile::encodeName(d.filePath(QString::fromLatin1(sub))).toStdString() + "/";
}

} // namespace

// The panel is driven directly here, without the main window: folders and pairs are built by hand,
// run() fills the grid, and the checks read it back cell by cell.
class TestCompareResults : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void rowsAndWidths_data()
    {
        QTest::addColumn<int>("pairs");
        QTest::addColumn<int>("source");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("width");
        // rows is pairs plus one for the heading. A long grid makes the panel 14 wider, 367 in
        // place of 353, and the limit depends on the source: twelve pairs from a list already
        // widen it, while twelve from a view do not and thirteen do.
        QTest::newRow("no pair: heading only") << 0 << int(CompareSource::DetailsView) << 1 << 353;
        QTest::newRow("list, eleven lines") << 11 << int(CompareSource::CategoryList) << 12 << 353;
        QTest::newRow("list, twelve lines") << 12 << int(CompareSource::CategoryList) << 13 << 367;
        QTest::newRow("view, twelve rows") << 12 << int(CompareSource::DetailsView) << 13 << 353;
        QTest::newRow("view, thirteen rows") << 13 << int(CompareSource::DetailsView) << 14 << 367;
    }

    void rowsAndWidths()
    {
        QFETCH(int, pairs);
        QFETCH(int, source);
        QFETCH(int, rows);
        QFETCH(int, width);
        QTemporaryDir dir;
        QDir(dir.path()).mkpath(QStringLiteral("one"));
        QDir(dir.path()).mkpath(QStringLiteral("two"));
        std::vector<ui::ComparePair> list;
        for (int i = 0; i < pairs; ++i) {
            const QString name = QStringLiteral("f%1.txt").arg(i);
            writeFile(dir.filePath(QStringLiteral("one/") + name), "same");
            writeFile(dir.filePath(QStringLiteral("two/") + name), "same");
            // The members are the name shown in the grid, then the file's name in the first folder
            // and its name in the second.
            list.push_back({name, name.toStdString(), name.toStdString()});
        }
        QWidget window;
        ui::CompareResults panel(&window);
        // An earlier, longer run leaves nothing behind.
        std::vector<ui::CompareRow> earlier(20, ui::CompareRow{QStringLiteral("old"), QStringLiteral("old")});
        panel.setRows(earlier, CompareSource::CategoryList);
        QVERIFY(panel.run(dirBytes(dir, "one"), dirBytes(dir, "two"), list, CompareSource(source), false));
        // The window itself is not shown, so isVisible() would be false whatever run() did.
        // isVisibleTo() tells whether the panel would appear along with its parent.
        QVERIFY(panel.isVisibleTo(&window));
        QCOMPARE(panel.gridRowCount(), rows);
        QCOMPARE(panel.width(), width);
        QCOMPARE(panel.cellText(0, 0), QStringLiteral(" FileName"));
        QCOMPARE(panel.cellText(0, 1), QStringLiteral(" Comparison"));
        // Row 0 is the heading, so grid row r holds pair r - 1: row 1 shows f0.txt.
        for (int r = 1; r < rows; ++r) {
            QCOMPARE(panel.cellText(r, 0), QStringLiteral("f%1.txt").arg(r - 1));
            QCOMPARE(panel.cellText(r, 1), QStringLiteral("Files are Identical"));
        }
        // The columns take 223 + 119 = 342 at either panel width; the extra 14 does not go to
        // them.
        QCOMPARE(panel.grid()->columnWidth(0), 223);
        QCOMPARE(panel.grid()->columnWidth(1), 119);
    }

    void verdictsOfRealPairs()
    {
        QTemporaryDir dir;
        QDir(dir.path()).mkpath(QStringLiteral("one"));
        QDir(dir.path()).mkpath(QStringLiteral("two"));
        auto put = [&](const char* rel, const QByteArray& b) { writeFile(dir.filePath(QString::fromLatin1(rel)), b); };
        put("one/ReadMe.txt", "hello");
        put("two/README.TXT", "hello");
        // Equal in length, so only the contents tell these two apart, at the fourth byte. The next
        // pair, 3 bytes against 4, already differs in length.
        put("one/diff", "abcd");
        put("two/diff", "abce");
        put("one/size", "abc");
        put("two/size", "abcd");
        put("one/ro", "xyz");
        put("two/ro", "xyz");
        ::chmod(QFile::encodeName(dir.filePath(QStringLiteral("one/ro"))).constData(), 0444);
        ::chmod(QFile::encodeName(dir.filePath(QStringLiteral("two/ro"))).constData(), 0444);
        // Folder two has no such file. The pair still gets a row, "Unable to compare", and run()
        // still returns true.
        put("one/lonely", "1");
        const std::vector<ui::ComparePair> pairs{
            {QStringLiteral("ReadMe.txt"), "ReadMe.txt", "README.TXT"},
            {QStringLiteral("diff"), "diff", "diff"},
            {QStringLiteral("size"), "size", "size"},
            {QStringLiteral("ro"), "ro", "ro"},
            {QStringLiteral("lonely"), "lonely", "lonely"},
        };
        QWidget window;
        ui::CompareResults panel(&window);
        QVERIFY(panel.run(dirBytes(dir, "one"), dirBytes(dir, "two"), pairs, CompareSource::CategoryList, true));
        const QStringList verdicts{QStringLiteral("Files are Identical"), QStringLiteral("Files are Different"),
                                   QStringLiteral("Files are Different Size"), QStringLiteral("Files are Identical"),
                                   QStringLiteral("Unable to compare")};
        QCOMPARE(panel.gridRowCount(), 6);
        for (int r = 0; r < 5; ++r) {
            QCOMPARE(panel.cellText(r + 1, 0), pairs[std::size_t(r)].shownName);
            QCOMPARE(panel.cellText(r + 1, 1), verdicts[r]);
        }
        // Close hides the panel and keeps its rows.
        QCOMPARE(panel.closeButton()->text(), QStringLiteral("&Close"));
        QCOMPARE(panel.closeButton()->objectName(), QStringLiteral("CloseButton"));
        QTest::mouseClick(panel.closeButton(), Qt::LeftButton);
        QVERIFY(!panel.isVisibleTo(&window));
        QCOMPARE(panel.gridRowCount(), 6);
    }

    void readFailureStopsTheRun()
    {
        const std::string attr = "/sys/class/net/lo/speed";
        struct stat st {};
        // The test needs a file that reports 4096 bytes but fails when read. Where the attribute
        // is absent or reports another size, the test is skipped instead of failing.
        if (::stat(attr.c_str(), &st) != 0 || st.st_size != 4096)
            QSKIP("no failing kernel attribute file");
        QTemporaryDir dir;
        QDir(dir.path()).mkpath(QStringLiteral("one"));
        QDir(dir.path()).mkpath(QStringLiteral("two"));
        writeFile(dir.filePath(QStringLiteral("one/a")), "same");
        writeFile(dir.filePath(QStringLiteral("two/a")), "same");
        // As long as the attribute claims to be, so the sizes agree and a verdict needs the
        // contents to be read.
        writeFile(dir.filePath(QStringLiteral("one/speed")), QByteArray(4096, 'x'));
        const std::vector<ui::ComparePair> pairs{{QStringLiteral("a"), "a", "a"},
                                                 {QStringLiteral("speed"), "speed", "speed"}};
        QWidget window;
        ui::CompareResults panel(&window);
        util::CompareError error;
        // The second folder is the kernel's own, so "speed" there is the attribute itself. Its
        // failing read makes run() return false, hands the errno back through the last argument
        // and leaves the panel hidden.
        QVERIFY(!panel.run(dirBytes(dir, "one"), "/sys/class/net/lo/", pairs, CompareSource::CategoryList, false,
                           &error));
        QVERIFY(error.errnoValue != 0);
        QVERIFY(!panel.isVisibleTo(&window));
    }
};

QTEST_MAIN(TestCompareResults)
#include "tst_compareresults.moc"
