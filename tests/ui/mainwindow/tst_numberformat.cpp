// One number format on screen: byte captions, the status bar, the sizes in
// the detail views and the free space all group and separate numbers as the
// numeric locale does, under en_US and de_DE (generated for the test).
#include "common/LocaleFixture.h"
#include "common/WindowFixture.h"

#include <ui/details/DetailListView.h>

#include <QAbstractItemModel>
#include <QPushButton>
#include <QRegularExpression>

#include <cstdlib>

using namespace fixture;

// Starts the window once per locale and compares the numbers it shows with texts written out by
// hand. The locales are generated once, then each row points the environment at one of them before
// it creates files and window, and cleanup() undoes this in the opposite order. Expected values
// are checked place by place first; a final sweep over labels and detail cells looks for the other
// locale's grouping.
class TestNumberFormat : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void oneFormatOnScreen_data();
    void oneFormatOnScreen();

private:
    QString m_locales;
    std::unique_ptr<QTemporaryDir> m_dir;
    MainWindow* m_window = nullptr;
};

void TestNumberFormat::initTestCase()
{
    const GeneratedLocales made =
        generateLocales({QStringLiteral("en_US.UTF-8"), QStringLiteral("de_DE.UTF-8")});
    // A skip in initTestCase() skips the test rows as well, so they can rely on m_locales being
    // set.
    if (made.path.isEmpty())
        QSKIP(qPrintable(QStringLiteral("locales cannot be generated here: ") + made.reason));
    m_locales = made.path;
}

void TestNumberFormat::cleanup()
{
    // Still null when a row fails before the window was started.
    if (m_window)
        stopWindows();
    m_window = nullptr;
    // The folder is deleted only after the window that lists it has gone.
    m_dir.reset();
    qputenv("LC_ALL", "C");
    qunsetenv("LOCPATH");
}

void TestNumberFormat::oneFormatOnScreen_data()
{
    QTest::addColumn<QByteArray>("locale");
    QTest::addColumn<QString>("total");     // of the two files
    QTest::addColumn<QString>("bigSize");   // of the larger one, as the view shows it
    QTest::addColumn<QString>("decimal");   // of the free space
    QTest::addColumn<QString>("forbidden"); // the other convention's grouping
    // 1,234,567 and 2,500 bytes add up to 1,237,067. The forbidden pattern wants exactly three
    // digits after the sign, so "1.234" is caught while "1.23" and "1.2345" pass.
    QTest::newRow("en_US") << QByteArray("en_US.UTF-8") << "1,237,067"
                           << "1,234,567"
                           << "."
                           << "[0-9]\\.[0-9]{3}([^0-9]|$)";
    QTest::newRow("de_DE") << QByteArray("de_DE.UTF-8") << "1.237.067"
                           << "1.234.567"
                           << ","
                           << "[0-9],[0-9]{3}([^0-9]|$)";
}

void TestNumberFormat::oneFormatOnScreen()
{
    QFETCH(QByteArray, locale);
    QFETCH(QString, total);
    QFETCH(QString, bigSize);
    QFETCH(QString, decimal);
    QFETCH(QString, forbidden);
    // Both variables must be set before the window starts; LOCPATH tells the C library where to
    // find the generated locales, and LC_ALL outranks the other locale variables.
    qputenv("LOCPATH", QFile::encodeName(m_locales).constData());
    qputenv("LC_ALL", locale.constData());
    m_dir = std::make_unique<QTemporaryDir>();
    makeFiles(m_dir->path(), {{"one/big.bin", 1234567, "2001-01-01 00:00:00"},
                              {"one/small.txt", 2500, "2001-01-01 00:00:00"}});
    // Folder 2 exists but is empty, so both files count as being only in folder 1.
    QDir().mkpath(m_dir->path() + QStringLiteral("/two"));
    const QByteArray root = QFile::encodeName(m_dir->path());
    storeHistories({root + "/one/*.*"}, {root + "/two/*.*"});
    m_window = startWindows(m_dir->path());

    QStringList shown;
    QCOMPARE(child<QLabel>(m_window, "FilesOnFolder1Label2")->text(),
             QStringLiteral(" ") + total + QStringLiteral(" Bytes"));
    auto* list = child<CategoryListView>(m_window, kLists[0]);
    list->setFocus(Qt::TabFocusReason);
    QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(m_window->selectionSummaryText(),
             QStringLiteral("2 selected  (") + total + QStringLiteral(" bytes)"));
    // Free space differs between machines, so only its form is tested. The backslash before %1
    // makes the decimal sign literal, as a bare "." would match any character: "12.5GB" fits
    // en_US, "12,5GB" does not.
    static const QRegularExpression freeSpace(QStringLiteral("^[0-9]+(\\%1[0-9]+)?(B|KB|MB|GB)$"));
    for (const char* name : {"Folder1FreeSpaceLabel", "Folder2FreeSpaceLabel"}) {
        const QString text = child<QLabel>(m_window, name)->text();
        QVERIFY2(QRegularExpression(freeSpace.pattern().arg(decimal)).match(text).hasMatch(),
                 qPrintable(text));
    }

    // The detail view of the same files.
    QTest::mouseClick(child<QPushButton>(m_window, "Folder1OnlyButton"), Qt::LeftButton);
    QVERIFY(controls::onlyDetailsPanel(m_window)->isVisible());
    QAbstractItemModel* rows = controls::onlyDetailsView(m_window)->model();
    QStringList cells;
    for (int r = 0; r < rows->rowCount(); ++r)
        for (int c = 0; c < rows->columnCount(); ++c)
            cells << rows->index(r, c).data().toString().trimmed();
    // The list's contains() compares whole cells, hence the trimming above; the caption below need
    // only include the total.
    QVERIFY2(cells.contains(bigSize), qPrintable(cells.join(QLatin1Char('|'))));
    QVERIFY(controls::onlyDetailsCaption(m_window)->text().contains(total));

    // Nothing on screen uses the other convention.
    const QRegularExpression other(forbidden);
    // Labels in hidden panels are passed over, as their text is not on screen.
    for (QLabel* label : m_window->findChildren<QLabel*>())
        if (label->isVisibleTo(m_window))
            QVERIFY2(!other.match(label->text()).hasMatch(), qPrintable(label->text()));
    for (const QString& cell : cells)
        QVERIFY2(!other.match(cell).hasMatch(), qPrintable(cell));
}

QTEST_MAIN(TestNumberFormat)
#include "tst_numberformat.moc"
