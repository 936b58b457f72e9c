// No text of the main window is cut off: under the user's font and one half
// as large again, in a window of the designed width and in a narrow one,
// every panel of the status bar, every caption and every long name shows
// its whole text, or a text shortened in the middle whose tooltip and
// accessible name hold the whole of it.
#include "common/WindowFixture.h"

#include <ui/common/ElidedLabel.h>
#include <ui/details/DetailListView.h>
#include <ui/options/StoredOptions.h>

#include <QAccessible>
#include <QApplication>
#include <QHeaderView>
#include <QStatusTipEvent>

#include <memory>

using namespace fixture;

namespace
{

// Two photos of one folder whose paths differ near their end only.
const QString kDeep = QStringLiteral("Photos/2023/Summer holiday in the mountains above the lake/"
                                     "IMG_20230714_101010_holiday_in_the_mountains_");

} // namespace

class TestTextFit : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void everyTextWhole_data();
    void everyTextWhole();

private:
    void checkLabel(ui::ElidedLabel* label);

    std::unique_ptr<QTemporaryDir> m_dir;
    MainWindow* m_window = nullptr;
    QFont m_font;
};

void TestTextFit::init()
{
    m_font = QApplication::font();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    const QByteArray a = ("one/" + kDeep + "0001.jpg").toUtf8(),
                     b = ("one/" + kDeep + "0002.jpg").toUtf8();
    makeFiles(m_dir->path(), {{a.constData(), 5000023, "2003-01-01 00:00:00"},
                              {b.constData(), 1, "2003-01-01 00:00:00"},
                              {"one/grown.txt", 10, "2005-03-01 12:00:00"},
                              {"two/grown.txt", 20, "2005-03-01 12:00:00"},
                              {"two/n.txt", 20, "2005-03-01 12:00:00"},
                              {"one/n.txt", 20, "2001-03-01 12:00:00"},
                              {"one/c.txt", 1, "2005-03-01 12:00:00"},
                              {"one/C.TXT", 2, "2005-03-01 12:00:00"}});
    const QByteArray root = QFile::encodeName(m_dir->path());
    storeHistories({root + "/one/*.*"}, {root + "/two/*.*"});
    ui::HistoryStore(kHistoryKey)
        .setOption(ui::StoredOptions::settingName(ui::StoredOption::IncludeSubfolders), true);
}

void TestTextFit::cleanup()
{
    if (m_window)
        stopWindows();
    m_window = nullptr;
    QApplication::setFont(m_font);
    m_dir.reset();
}

// The label shows its whole text or a shortening of it that fits; the
// tooltip and the accessible name hold the whole text.
void TestTextFit::checkLabel(ui::ElidedLabel* label)
{
    QVERIFY(label);
    const QString name =
        label->objectName().isEmpty() ? label->parent()->objectName() : label->objectName();
    const QString whole = label->text();
    const QString shown = label->shownText();
    QVERIFY2(label->fontMetrics().horizontalAdvance(shown) <= label->contentsRect().width() ||
                 whole.isEmpty(),
             qPrintable(name + QStringLiteral(": ") + shown));
    if (shown != whole) {
        QVERIFY2(shown.contains(QChar(0x2026)), qPrintable(name));
        // Shortened in the middle: its start and its end are the text's.
        const QStringList parts = shown.split(QChar(0x2026));
        QVERIFY2(whole.startsWith(parts.first()) && whole.endsWith(parts.last()), qPrintable(name));
        // (Several notices take a line each there.)
        QString tip = label->toolTip();
        tip.replace(u'\n', u' ');
        QVERIFY2(tip.contains(whole.trimmed()),
                 qPrintable(name + QStringLiteral(": ") + label->toolTip()));
    }
    QCOMPARE(QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name), whole);
    // In the user's font, not a fixed small one.
    QCOMPARE(label->font().pointSizeF(), QApplication::font().pointSizeF());
}

void TestTextFit::everyTextWhole_data()
{
    QTest::addColumn<qreal>("scale");
    QTest::addColumn<int>("width"); // of the window; 0: as it opens
    QTest::newRow("1x, as it opens") << 1.0 << 0;
    QTest::newRow("1x, narrow") << 1.0 << 520;
    QTest::newRow("1.5x, as it opens") << 1.5 << 0;
    QTest::newRow("1.5x, narrow") << 1.5 << 520;
}

void TestTextFit::everyTextWhole()
{
    QFETCH(qreal, scale);
    QFETCH(int, width);
    QFont f = m_font;
    f.setPointSizeF(m_font.pointSizeF() * scale);
    QApplication::setFont(f);
    m_window = startWindows(m_dir->path());
    if (width > 0)
        m_window->resize(width, m_window->height());
    QCoreApplication::processEvents();

    // The hint, the selection summary and the notices at once.
    auto* only1 = child<CategoryListView>(m_window, "FilesOnFolder1ListBox");
    QCOMPARE(rows(only1).size(), 4);
    only1->setFocus();
    QTest::keyClick(only1, Qt::Key_A, Qt::ControlModifier);
    QStatusTipEvent tip(controls::menuCopyAction(m_window)->statusTip());
    QCoreApplication::sendEvent(m_window, &tip);
    QCoreApplication::processEvents();
    QCOMPARE(controls::hintPanel(m_window)->text(),
             QStringLiteral("Copy files from one folder to the other"));
    QCOMPARE(controls::selectionPanel(m_window)->text(),
             QStringLiteral("4 selected  (5,000,027 bytes)"));
    QVERIFY(controls::noticePanel(m_window)->text().contains(
        QStringLiteral("1 identical file differs in size.")));
    QVERIFY(controls::noticePanel(m_window)->text().contains(QStringLiteral("letter case")));
    for (ui::ElidedLabel* l : {controls::hintPanel(m_window), controls::selectionPanel(m_window),
                               controls::noticePanel(m_window)})
        checkLabel(l);
    // Where the window has room, the hint and the summary are whole.
    if (width == 0) {
        QCOMPARE(controls::hintPanel(m_window)->shownText(), controls::hintPanel(m_window)->text());
        QCOMPARE(controls::selectionPanel(m_window)->shownText(),
                 controls::selectionPanel(m_window)->text());
    }

    // The captions of the five lists and of the detail views.
    for (const char* caption : {"FilesOnFolder1Label1", "FilesOnFolder1Label2",
                                "FilesOnFolder2Label1", "FilesOnFolder2Label2"})
        checkLabel(child<ui::ElidedLabel>(m_window, caption));
    for (int i = 0; i < 5; ++i) {
        auto* panel = child<CaptionPanel>(m_window, kPanels[i]);
        if (!panel->text().isEmpty())
            checkLabel(panel->captionLabel());
    }

    // Long names: each entry ends at the list's edge, and what it shows is
    // shortened in the middle, so the two photos still read apart; the
    // tooltip and the accessible text are whole.
    QCOMPARE(only1->textElideMode(), Qt::ElideMiddle);
    QStringList shown;
    for (int r = 0; r < only1->model()->rowCount(); ++r) {
        const QModelIndex i = only1->model()->index(r, 0);
        const QString name = i.data().toString();
        if (!name.startsWith(QStringLiteral("Photos/")))
            continue;
        const QRect rect = only1->visualRect(i);
        QVERIFY(rect.right() <= only1->viewport()->width());
        QVERIFY(i.data(Qt::ToolTipRole).toString().startsWith(name));
        QCOMPARE(i.data(Qt::AccessibleTextRole).toString(), name);
        shown << only1->fontMetrics().elidedText(name, Qt::ElideMiddle, rect.width() - 8);
    }
    QCOMPARE(shown.size(), 2);
    QVERIFY2(shown[0] != shown[1], qPrintable(shown.join(u'|')));

    QTest::mouseClick(child<QPushButton>(m_window, "Folder1OnlyButton"), Qt::LeftButton);
    auto* view = child<DetailListView>(m_window, "OnlyDetailsListView");
    QVERIFY(view->isVisible());
    QCOMPARE(view->textElideMode(), Qt::ElideMiddle);
    QVERIFY(view->verticalHeader()->defaultSectionSize() >= view->fontMetrics().height());
    checkLabel(child<CaptionPanel>(m_window, "OnlyDetailsCaptionPanel")->captionLabel());
    auto* back = child<QPushButton>(m_window, "OnlyDetailsClearButton");
    QVERIFY(back->width() >= back->fontMetrics().horizontalAdvance(QStringLiteral("Back")));
    QVERIFY(back->height() >= back->fontMetrics().height());
    for (int r = 0; r < view->model()->rowCount(); ++r) {
        const QModelIndex i = view->model()->index(r, 0);
        QVERIFY(i.data(Qt::ToolTipRole).toString().startsWith(i.data().toString()));
    }
}

QTEST_MAIN(TestTextFit)
#include "tst_textfit.moc"
