// Colours under a light and a dark palette: the marked caption panels keep
// aqua and red, the reverse toggle keeps blue and red, each with text that
// reads at 4.5:1 at least; everything else follows the palette, also when
// it changes while the window is open.
#include "common/WindowFixture.h"

#include <ui/common/Contrast.h>

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>
#include <QToolButton>

#include <memory>

using namespace fixture;

namespace
{

// Each role is set without a colour group, so active, inactive and disabled widgets all get the
// same colour.
QPalette darkPalette()
{
    // Fusion with dark colours, as desktop themes set it.
    QPalette p;
    // The window grey also serves as the button face below, so unmarked panels and the toggle are
    // judged against 53, the same grey as in the dark rows of readableHue_data().
    const QColor window(53, 53, 53), base(35, 35, 35), text(230, 230, 230);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, window);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::Highlight, QColor(42, 130, 218));
    p.setColor(QPalette::HighlightedText, QColor(0, 0, 0));
    p.setColor(QPalette::ToolTipBase, base);
    p.setColor(QPalette::ToolTipText, text);
    return p;
}

// create() hands the style to its caller, so the unique_ptr deletes it on return. The palette is
// returned by value and does not depend on the style afterwards.
QPalette lightPalette()
{
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    return fusion->standardPalette();
}

// Same hue (HSV degrees), allowing for rounding.
bool sameHue(const QColor& a, const QColor& b)
{
    // Hue is a circle, so the shorter way round counts: 359 and 1 give d = 358, and min(358, 2) =
    // 2 still passes.
    const int d = std::abs(a.toHsv().hsvHue() - b.toHsv().hsvHue());
    return std::min(d, 360 - d) <= 2;
}

} // namespace

// ratios() and readableHue() call the colour functions directly. Only the other two tests open a
// window through start(), and both hand it to checkWindow() for the same set of checks.
class TestThemes : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void ratios_data();
    void ratios();
    void readableHue_data();
    void readableHue();
    void fixedColours_data();
    void fixedColours();
    void paletteChangedWhileOpen();

private:
    void start(const QPalette& palette);
    void checkWindow(const QString& what);
    std::unique_ptr<QTemporaryDir> m_dir;
    MainWindow* m_window = nullptr;
    QPalette m_original;
};

void TestThemes::initTestCase()
{
    // Taken before the style is set, because setting a style can change the application's palette.
    // cleanup() puts this one back after every data row.
    m_original = QApplication::palette();
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
}

void TestThemes::cleanup()
{
    // Runs after each data row, also after a failed one. The rows of ratios() and readableHue()
    // open no window, so the pointer may be null here.
    if (m_window)
        stopWindows();
    // Cleared so that the next cleanup() does not stop a window that is gone. The folder goes only
    // after the window that shows it.
    m_window = nullptr;
    m_dir.reset();
    QApplication::setPalette(m_original);
}

void TestThemes::ratios_data()
{
    QTest::addColumn<QColor>("a");
    QTest::addColumn<QColor>("b");
    QTest::addColumn<double>("ratio");
    // The ratio is (lighter + 0.05) / (darker + 0.05) over relative luminance: white is 1 and
    // black 0, so 1.05 / 0.05 = 21.
    QTest::newRow("black on white") << QColor(0, 0, 0) << QColor(255, 255, 255) << 21.0;
    QTest::newRow("same colour") << QColor(10, 200, 30) << QColor(10, 200, 30) << 1.0;
    QTest::newRow("order does not matter") << QColor(255, 255, 255) << QColor(0, 0, 0) << 21.0;
    // Pure red has luminance 0.2126, so black on it gives 0.2626 / 0.05 = 5.25 and white on it
    // 1.05 / 0.2626 = 3.998. Of the two, only black reaches 4.5.
    QTest::newRow("black on pure red") << QColor(0, 0, 0) << QColor(255, 0, 0) << 5.25;
    QTest::newRow("white on pure red") << QColor(255, 255, 255) << QColor(255, 0, 0) << 3.998;
    QTest::newRow("black on aqua") << QColor(0, 0, 0) << QColor(0, 255, 255) << 16.75;
}

void TestThemes::ratios()
{
    QFETCH(QColor, a);
    QFETCH(QColor, b);
    QFETCH(double, ratio);
    // The expected values are rounded, hence the tolerance: black on aqua comes to 16.748, the row
    // says 16.75.
    QVERIFY2(std::abs(ui::contrastRatio(a, b) - ratio) < 0.01,
             qPrintable(QString::number(ui::contrastRatio(a, b))));
}

void TestThemes::readableHue_data()
{
    QTest::addColumn<QColor>("hue");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<bool>("unchanged");
    // Blue on this grey has a ratio of about 7.5, enough as it is. Red on the same grey reaches
    // only about 3.5 and has to darken.
    QTest::newRow("blue on a light face stays")
        << QColor(0, 0, 255) << QColor(239, 239, 239) << true;
    QTest::newRow("red on a light face darkens")
        << QColor(255, 0, 0) << QColor(239, 239, 239) << false;
    // On the dark grey blue starts at about 1.4 and red at about 3.1, so both must move, and only
    // towards lighter.
    QTest::newRow("blue on a dark face lightens")
        << QColor(0, 0, 255) << QColor(53, 53, 53) << false;
    QTest::newRow("red on a dark face lightens")
        << QColor(255, 0, 0) << QColor(53, 53, 53) << false;
    // The nearest miss of the rows: 3.998 against the 4.5 needed.
    QTest::newRow("red on white") << QColor(255, 0, 0) << QColor(255, 255, 255) << false;
    QTest::newRow("blue on black") << QColor(0, 0, 255) << QColor(0, 0, 0) << false;
}

void TestThemes::readableHue()
{
    QFETCH(QColor, hue);
    QFETCH(QColor, background);
    QFETCH(bool, unchanged);
    const QColor text = ui::readableHue(hue, background);
    // Works both ways: a hue that reads already must come back exactly as given, and one that does
    // not must come back changed.
    QCOMPARE(text == hue, unchanged);
    QVERIFY2(ui::contrastRatio(text, background) >= ui::kMinTextContrast,
             qPrintable(text.name() + QStringLiteral(" on ") + background.name()));
    QVERIFY(sameHue(text, hue));
    // No further from the hue than needed: one step back would not read.
    if (!unchanged) {
        // The step back is taken in HSL lightness, towards the original hue. If red (lightness
        // 0.5) came back at 0.44, the colour tried here has 0.46 and must fall below the minimum.
        QColor back = text.toHsl();
        const bool darkened = text.lightnessF() < hue.toHsl().lightnessF();
        back = QColor::fromHslF(back.hslHueF(), back.hslSaturationF(),
                                back.lightnessF() + (darkened ? 0.02f : -0.02f));
        QVERIFY(ui::contrastRatio(back, background) < ui::kMinTextContrast);
    }
}

void TestThemes::fixedColours_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light palette") << false;
    QTest::newRow("dark palette") << true;
}

// Every fixed colour pair of the window, and the unmarked ones.
void TestThemes::checkWindow(const QString& what)
{
    // Read at each call, so after a palette change the expected colours are those of the new
    // palette.
    const QPalette app = QApplication::palette();
    auto* toggle = child<QToolButton>(m_window, "ReverseSpeedButton");
    auto* list = child<CategoryListView>(m_window, kLists[2]);
    // The click marks the third panel, which the loop below expects at i == 2. The list needs at
    // least one row for this; start() makes the file pair that provides it.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(0, 0)).center());
    for (bool reversed : {false, true}) {
        // Clicked only when the state differs, so the loop works whichever direction the window
        // starts in.
        if (m_window->reversed() != reversed)
            QTest::mouseClick(toggle, Qt::LeftButton);
        const QColor hue = reversed ? QColor(255, 0, 0) : QColor(0, 0, 255);
        const QColor caption = toggle->palette().color(QPalette::ButtonText);
        const QColor face = toggle->palette().color(QPalette::Button);
        // The button face follows the palette; only the caption on it keeps a fixed hue, shifted
        // in lightness where the face demands it.
        QCOMPARE(face, app.color(QPalette::Button));
        QVERIFY2(ui::contrastRatio(caption, face) >= ui::kMinTextContrast,
                 qPrintable(what + QStringLiteral(": toggle ") + caption.name()));
        QVERIFY(sameHue(caption, hue));

        for (int i = 0; i < 5; ++i) {
            auto* panel = child<CaptionPanel>(m_window, kPanels[i]);
            const QColor background = panel->palette().color(QPalette::Window);
            const QColor text = panel->palette().color(QPalette::WindowText);
            if (i == 2)
                QCOMPARE(background, reversed ? CaptionPanel::red() : CaptionPanel::active());
            else
                QCOMPARE(background, app.color(QPalette::Button));
            // Checked for marked and unmarked panels alike, since the text must suit a fixed
            // background as well as the palette's.
            QVERIFY2(ui::contrastRatio(text, background) >= ui::kMinTextContrast,
                     qPrintable(what + QStringLiteral(": ") + QLatin1String(kPanels[i]) +
                                QStringLiteral(" ") + text.name() + QStringLiteral(" on ") +
                                background.name()));
            // The counts and totals inside the panel read the same colour.
            for (QLabel* label : panel->findChildren<QLabel*>())
                QCOMPARE(label->palette().color(QPalette::WindowText), text);
        }
    }
    // Everything else is the palette's.
    QCOMPARE(list->palette().color(QPalette::Base), app.color(QPalette::Base));
    // Read from the widgets' own palettes, where a colour set on a single widget would show up as
    // a difference.
    QCOMPARE(list->palette().color(QPalette::Text), app.color(QPalette::Text));
    QCOMPARE(controls::folder1Edit(m_window)->palette().color(QPalette::Base),
             app.color(QPalette::Base));
    QCOMPARE(controls::selectionPanel(m_window)->palette().color(QPalette::WindowText),
             app.color(QPalette::WindowText));
}

// One file newer in folder 1, the window under the palette.
void TestThemes::start(const QPalette& palette)
{
    // Set before the window exists, so that it is built under this palette;
    // paletteChangedWhileOpen() covers the switch afterwards.
    QApplication::setPalette(palette);
    m_dir = std::make_unique<QTemporaryDir>();
    makeFiles(m_dir->path(), {{"one/n1.txt", 11, "2003-01-01 00:00:00"},
                              {"two/n1.txt", 12, "2001-01-01 00:00:00"}});
    const QByteArray root = QFile::encodeName(m_dir->path());
    // The two folders reach the window through the stored histories, so these must be written
    // before startWindows().
    storeHistories({root + "/one/*.*"}, {root + "/two/*.*"});
    m_window = startWindows(m_dir->path());
}

void TestThemes::fixedColours()
{
    QFETCH(bool, dark);
    start(dark ? darkPalette() : lightPalette());
    checkWindow(QLatin1String(QTest::currentDataTag()));
}

void TestThemes::paletteChangedWhileOpen()
{
    start(lightPalette());
    auto* list = child<CategoryListView>(m_window, kLists[2]);
    // Marked while the palette is still light, so the panel already holds colours worked out for
    // it and has to replace them after the switch.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(0, 0)).center());
    QApplication::setPalette(darkPalette());
    // Lets the pending change events reach the widgets before their colours are read.
    QCoreApplication::processEvents();
    checkWindow(QStringLiteral("changed to dark"));
}

// Supplies main() with a QApplication. The moc include has to follow, because the class is
// declared in this source file and not in a header.
QTEST_MAIN(TestThemes)
#include "tst_themes.moc"
