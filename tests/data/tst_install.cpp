// cmake --install into a temporary prefix and cpack -G DEB from this build
// folder: what lands where, that the desktop's own validators accept it, and
// that the package's programs run.

#include "common/ProgramRun.h"

#include <ui/common/ImageList.h>

#include <ZelvaranVersion.h>

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QMap>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

using fixture::runProgram;

namespace {

// This one id names the desktop entry, the metainfo file and the icons, and is the icon name the
// window must report, so changing it moves every path built from it below.
const QString kAppId = QStringLiteral(ZELVARAN_APP_ID);
// expectedFiles(), icons() and the theme index in windowUsesInstalledIcon() all walk this list, so
// a size added here must be installed, packaged and drawn at that size. Keep 64: it is the size
// icons() compares with the drawn picture.
const int kIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

// The files both the installed tree and the package hold, under the prefix.
QStringList expectedFiles()
{
    QStringList files{QStringLiteral("bin/zelvaran"),
                      QStringLiteral("bin/zelvaran-compare"),
                      QStringLiteral("share/applications/") + kAppId + QStringLiteral(".desktop"),
                      QStringLiteral("share/metainfo/") + kAppId + QStringLiteral(".metainfo.xml"),
                      QStringLiteral("share/icons/hicolor/scalable/apps/") + kAppId + QStringLiteral(".svg"),
                      QStringLiteral("share/man/man1/zelvaran.1.gz"),
                      QStringLiteral("share/man/man1/zelvaran-compare.1.gz"),
                      QStringLiteral("share/doc/zelvaran/copyright"),
                      QStringLiteral("share/doc/zelvaran/changelog.gz")};
    for (int size : kIconSizes)
        files << QStringLiteral("share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(kAppId);
    return files;
}

// Returns an empty string when the program is not found on PATH; the tests that need an optional
// validator or packaging tool use that to skip instead of failing.
QString tool(const char* name)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString sourceFile(const char* rel)
{
    return QStringLiteral(ZELVARAN_SOURCE_DIR "/") + QString::fromLatin1(rel);
}

// The releases of NEWS, newest first, as "VERSION DATE".
QStringList newsReleases()
{
    static const QRegularExpression heading(
        QStringLiteral("^Zelvaran ([0-9][0-9.]*) \\(([0-9]{4}-[0-9]{2}-[0-9]{2})\\)$"),
        QRegularExpression::MultilineOption);
    QStringList releases;
    for (const auto& m : heading.globalMatch(QString::fromUtf8(readFile(sourceFile("NEWS")))))
        releases << m.captured(1) + QLatin1Char(' ') + m.captured(2);
    return releases;
}

// Mean difference of the colour channels, weighted by coverage, of two
// pictures of one size (0: the same, 255: opposite).
double meanDifference(const QImage& a, const QImage& b)
{
    // In the premultiplied format a fully transparent pixel is 0 in every channel, so colour
    // hidden under zero alpha adds nothing to the difference.
    const QImage x = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    double sum = 0;
    // The bounds come from the first picture only, so the caller must make sure that both have the
    // same size, as icons() does before it calls this.
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row), q = y.pixel(col, row);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q)) +
                   std::abs(qAlpha(p) - qAlpha(q));
        }
    // Four channels per pixel are averaged, and 4.0 keeps the division in floating point. Opaque
    // white against full transparency gives 4 * 255 / 4 = 255; opaque black against opaque white
    // gives 3 * 255 / 4 = 191.25, since their alpha agrees.
    return sum / (4.0 * x.width() * x.height());
}

} // namespace

class TestInstall : public QObject {
    Q_OBJECT

    QTemporaryDir m_tmp;
    QString m_prefix;
    QString m_deb; // the package debianPackage made

    QString installed(const QString& rel) const { return m_prefix + QLatin1Char('/') + rel; }

private Q_SLOTS:
    // Qt Test calls this once before the other slots and runs none of them if it fails, so they
    // can take the installed tree for granted.
    void initTestCase()
    {
        QVERIFY(m_tmp.isValid());
        m_prefix = m_tmp.filePath(QStringLiteral("prefix"));
        // --prefix replaces the prefix chosen when the build was configured, which keeps the
        // install inside the temporary folder.
        const auto r =
            runProgram(QStringLiteral(ZELVARAN_CMAKE), {QStringLiteral("--install"), QStringLiteral(ZELVARAN_BUILD_DIR),
                                                        QStringLiteral("--prefix"), m_prefix});
        // A status of 0 also rules out a cmake that did not start, crashed or ran out of time,
        // because runProgram() reports those as -1.
        QVERIFY2(r.status == 0, r.err.constData());
    }

    // The bin folder is compared as a whole list, so an additional program there fails the test.
    // entryList() sorts by name, and the expected list has to keep that order.
    void installedTree()
    {
        for (const QString& rel : expectedFiles())
            QVERIFY2(QFile::exists(installed(rel)), qPrintable(rel));
        for (const char* program : {"bin/zelvaran", "bin/zelvaran-compare"})
            QVERIFY(QFileInfo(installed(QString::fromLatin1(program))).isExecutable());
        // Nothing of the tests or benchmarks is installed.
        QCOMPARE(QDir(installed(QStringLiteral("bin"))).entryList(QDir::Files),
                 (QStringList{QStringLiteral("zelvaran"), QStringLiteral("zelvaran-compare")}));
    }

    void installedProgramsRun()
    {
        for (const char* program : {"zelvaran", "zelvaran-compare"}) {
            const auto r = runProgram(installed(QStringLiteral("bin/") + QString::fromLatin1(program)),
                                      {QStringLiteral("--version")});
            QCOMPARE(r.status, 0);
            // The space before the version and the line end after it make the match exact: for
            // version 1.2, output ending in "11.2" or "1.2.1" does not pass.
            QVERIFY2(r.out.endsWith(" " ZELVARAN_VERSION "\n"), r.out.constData());
        }
    }

    void desktopEntry()
    {
        const QString entry = installed(QStringLiteral("share/applications/") + kAppId + QStringLiteral(".desktop"));
        if (tool("desktop-file-validate").isEmpty())
            QSKIP("desktop-file-validate is not installed (desktop-file-utils)");
        const auto r = runProgram(tool("desktop-file-validate"), {entry});
        QCOMPARE(r.status, 0);
        QVERIFY2(r.out.isEmpty() && r.err.isEmpty(), (r.out + r.err).constData());

        // The keys of the entry's one group, as the desktop reads them.
        QMap<QString, QString> keys;
        const QStringList lines = QString::fromUtf8(readFile(entry)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.value(0), QStringLiteral("[Desktop Entry]"));
        for (const QString& line : lines.mid(1)) {
            QVERIFY2(line.contains(QLatin1Char('=')) && !line.startsWith(QLatin1Char('[')), qPrintable(line));
            keys.insert(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1));
        }
        // Folders given by a file manager or dropped on the launcher reach the program.
        QCOMPARE(keys.value(QStringLiteral("Exec")), QStringLiteral("zelvaran %F"));
        QCOMPARE(keys.value(QStringLiteral("Icon")), kAppId);
        QCOMPARE(keys.value(QStringLiteral("StartupNotify")), QStringLiteral("true"));
        // No type of file or folder is claimed: installing must not make the
        // program the one that opens every folder.
        QVERIFY2(!keys.contains(QStringLiteral("MimeType")), qPrintable(keys.value(QStringLiteral("MimeType"))));
        // What users type into the desktop's search to find it.
        const QStringList words = keys.value(QStringLiteral("Keywords")).split(QLatin1Char(';'));
        for (const char* word : {"compare", "sync", "folder", "directory", "diff", "backup"})
            QVERIFY2(words.contains(QLatin1String(word)), word);
    }

    void metainfo()
    {
        const QString path = installed(QStringLiteral("share/metainfo/") + kAppId + QStringLiteral(".metainfo.xml"));
        if (tool("appstreamcli").isEmpty())
            QSKIP("appstreamcli is not installed (appstream)");
        const auto r = runProgram(tool("appstreamcli"), {QStringLiteral("validate"), QStringLiteral("--no-net"), path});
        QVERIFY2(r.status == 0, (r.out + r.err).constData());
        QVERIFY2(!r.out.contains("\nW:") && !r.out.startsWith("W:"), r.out.constData());

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(&file);
        QStringList seen, releases, images;
        bool inRelease = false;
        int releaseItems = 0;
        while (!xml.atEnd()) {
            const auto token = xml.readNext();
            if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("release"))
                inRelease = false;
            if (token != QXmlStreamReader::StartElement)
                continue;
            const QString name = xml.name().toString();
            if (name == QLatin1String("launchable"))
                QCOMPARE(xml.readElementText(), kAppId + QStringLiteral(".desktop"));
            else if (name == QLatin1String("project_license"))
                QCOMPARE(xml.readElementText(), QStringLiteral("GPL-3.0-or-later"));
            else if (name == QLatin1String("developer_name"))
                QVERIFY(!xml.readElementText().trimmed().isEmpty());
            else if (name == QLatin1String("release")) {
                releases << xml.attributes().value(QLatin1String("version")).toString() + QLatin1Char(' ') +
                                xml.attributes().value(QLatin1String("date")).toString();
                inRelease = true;
            }
            else if (name == QLatin1String("li") && inRelease)
                ++releaseItems;
            else if (name == QLatin1String("image"))
                images << xml.readElementText();
            seen << name;
        }
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        for (const char* element :
             {"description", "launchable", "screenshot", "image", "release", "project_license", "developer_name"})
            QVERIFY2(seen.contains(QString::fromLatin1(element)), element);
        // The releases are those of NEWS, the newest this version, each
        // with its changes.
        QCOMPARE(releases, newsReleases());
        QVERIFY(releases.value(0).startsWith(QStringLiteral(ZELVARAN_VERSION " ")));
        QVERIFY(releaseItems >= releases.size());
        // Every screenshot is a picture of docs/, published under its name.
        QVERIFY(images.contains(QStringLiteral(ZELVARAN_SCREENSHOTS_URL "/window.png")));
        for (const QString& url : images) {
            QVERIFY2(url.startsWith(QStringLiteral(ZELVARAN_SCREENSHOTS_URL "/")), qPrintable(url));
            const QImage shot(sourceFile("docs/") + url.section(QLatin1Char('/'), -1));
            QVERIFY2(!shot.isNull() && shot.width() >= 600, qPrintable(url));
        }
    }

    // Every PNG has its folder's size; the SVG is a picture; the PNGs show
    // what the window draws when no icon is installed.
    void icons()
    {
        const QImage drawn = ImageList1::programIcon().pixmap(64, 64).toImage();
        // pixmap() may return a picture of another size than requested, for example on a scaled
        // display, and meanDifference() needs equal sizes.
        QCOMPARE(drawn.size(), QSize(64, 64));
        for (int size : kIconSizes) {
            const QImage png(installed(QStringLiteral("share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(kAppId)));
            // A missing or unreadable PNG loads as a null image of size 0x0, so it fails here too.
            QCOMPARE(png.size(), QSize(size, size));
            QVERIFY(png.hasAlphaChannel());
            if (size == 64)
                QVERIFY2(meanDifference(png, drawn) < 8, qPrintable(QString::number(meanDifference(png, drawn))));
        }
        QFile svg(installed(QStringLiteral("share/icons/hicolor/scalable/apps/") + kAppId + QStringLiteral(".svg")));
        QVERIFY(svg.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(&svg);
        // This moves to the root element; only its name is checked, not the drawing inside it.
        QVERIFY(xml.readNextStartElement());
        QCOMPARE(xml.name().toString(), QStringLiteral("svg"));
    }

    // Once the icon is installed in a theme folder, the window shows it.
    void windowUsesInstalledIcon()
    {
        // The theme's index, which the desktop's hicolor-icon-theme provides.
        QDir index(m_tmp.filePath(QStringLiteral("theme")));
        QVERIFY(index.mkpath(QStringLiteral("hicolor")));
        QFile file(index.filePath(QStringLiteral("hicolor/index.theme")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The Directories line is left open on purpose: the loop appends to it while the sections
        // grow separately, and the line end is added when both are written. Size 16 adds
        // ",16x16/apps" to the list and a section [16x16/apps] with Size=16.
        QByteArray text = "[Icon Theme]\nName=Hicolor\nDirectories=scalable/apps";
        QByteArray sections = "\n[scalable/apps]\nSize=64\nMinSize=8\nMaxSize=512\nType=Scalable\n";
        for (int size : kIconSizes) {
            const QByteArray dir = QByteArray::number(size) + 'x' + QByteArray::number(size) + "/apps";
            text += ',' + dir;
            sections += "[" + dir + "]\nSize=" + QByteArray::number(size) + "\nType=Fixed\n";
        }
        file.write(text + '\n' + sections);
        // Closing flushes the buffered text, so the index is complete on disk before Qt looks up
        // the theme.
        file.close();

        // The search paths and the theme name are global to the process, so they are saved here
        // and put back for the tests that follow.
        const QStringList paths = QIcon::themeSearchPaths();
        const QString theme = QIcon::themeName();
        // Both folders have a hicolor subfolder: the first supplies index.theme, the second the
        // installed icons, and Qt searches them as one theme.
        QIcon::setThemeSearchPaths({index.path(), installed(QStringLiteral("share/icons"))});
        QIcon::setThemeName(QStringLiteral("hicolor"));
        // Read at once: the icon looks itself up again when the theme changes.
        const QString name = ImageList1::programIcon().name();
        QIcon::setThemeSearchPaths(paths);
        QIcon::setThemeName(theme);
        // Compared only after the theme is restored, because a failing QCOMPARE returns at once
        // and would leave the changed settings behind.
        QCOMPARE(name, kAppId);
    }

    // Debian's machine-readable copyright file: its header, and a files
    // paragraph whose licence has its text.
    void copyrightFile()
    {
        QFile file(installed(QStringLiteral("share/doc/zelvaran/copyright")));
        QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
        const QString text = QString::fromUtf8(file.readAll());
        QVERIFY(text.startsWith(
            QStringLiteral("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n")));
        QVERIFY(!text.contains(QRegularExpression(QStringLiteral("@[A-Z_]+@"))));
        QVERIFY(text.contains(QStringLiteral("\nFiles: *\n")));
        static const QRegularExpression field(QStringLiteral("^(Upstream-Name|Copyright|License): *(\\S.*)$"),
                                              QRegularExpression::MultilineOption);
        QStringList seen;
        QStringList licences;
        for (const auto& m : field.globalMatch(text)) {
            seen << m.captured(1);
            if (m.captured(1) == QLatin1String("License"))
                licences << m.captured(2);
        }
        for (const char* name : {"Upstream-Name", "Copyright", "License"})
            QVERIFY2(seen.contains(QLatin1String(name)), name);
        // A licence named by a short name alone has its own paragraph with the text.
        QCOMPARE(licences.size(), 2);
        QCOMPARE(licences[0], licences[1]);
        QVERIFY(text.contains(QStringLiteral("License: ") + licences[1] + QStringLiteral("\n ")));
        // GPL-3.0-or-later, by Debian's short name, pointing at the text
        // every Debian system has; the full text is the source's COPYING.
        QCOMPARE(licences[0], QStringLiteral("GPL-3+"));
        QVERIFY(
            text.contains(QStringLiteral("either version 3 of the License, or\n (at your option) any later version.")));
        QVERIFY(text.contains(QStringLiteral("\"/usr/share/common-licenses/GPL-3\"")));
        const QByteArray copying = readFile(sourceFile("COPYING"));
        QVERIFY(copying.startsWith("                    GNU GENERAL PUBLIC LICENSE\n               "
                                   "        Version 3, 29 June 2007\n"));
        QVERIFY(copying.contains("END OF TERMS AND CONDITIONS"));
    }

    // The changelog made from NEWS, in Debian's format: what dpkg reads of
    // it is this version and the newest release's date.
    void changelog()
    {
        if (tool("dpkg-parsechangelog").isEmpty())
            QSKIP("dpkg-parsechangelog is not installed (dpkg-dev)");
        const auto unpacked = runProgram(
            tool("gzip"), {QStringLiteral("-dc"), installed(QStringLiteral("share/doc/zelvaran/changelog.gz"))});
        QCOMPARE(unpacked.status, 0);
        const QString path = m_tmp.filePath(QStringLiteral("changelog"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(unpacked.out);
        file.close();
        const QStringList news = newsReleases();
        QVERIFY(!news.isEmpty());
        const auto all = runProgram(tool("dpkg-parsechangelog"), {QStringLiteral("-l"), path, QStringLiteral("--all"),
                                                                  QStringLiteral("-S"), QStringLiteral("Version")});
        QCOMPARE(all.status, 0);
        QStringList versions;
        for (const QString& release : news)
            versions << release.section(QLatin1Char(' '), 0, 0);
        QCOMPARE(QString::fromUtf8(all.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts), versions);
        const auto newest = runProgram(tool("dpkg-parsechangelog"),
                                       {QStringLiteral("-l"), path, QStringLiteral("-S"), QStringLiteral("Timestamp")});
        QCOMPARE(newest.status, 0);
        const QDate date = QDateTime::fromSecsSinceEpoch(newest.out.trimmed().toLongLong()).toUTC().date();
        QCOMPARE(date.toString(Qt::ISODate), news[0].section(QLatin1Char(' '), 1));
        QVERIFY(unpacked.out.startsWith("zelvaran (" ZELVARAN_VERSION ") "));
        for (const QByteArray& line : unpacked.out.split('\n'))
            QVERIFY2(line.size() <= 80, line.constData());
    }

    void manPages_data()
    {
        QTest::addColumn<QString>("page");
        QTest::newRow("zelvaran") << QStringLiteral("zelvaran");
        QTest::newRow("zelvaran-compare") << QStringLiteral("zelvaran-compare");
    }
    void manPages()
    {
        QFETCH(QString, page);
        if (tool("groff").isEmpty())
            QSKIP("groff is not installed (groff-base)");
        // Installed compressed; groff reads the page unpacked.
        const auto unpacked = runProgram(
            tool("gzip"), {QStringLiteral("-dc"), installed(QStringLiteral("share/man/man1/") + page + QStringLiteral(".1.gz"))});
        QCOMPARE(unpacked.status, 0);
        const QString path = m_tmp.filePath(page + QStringLiteral(".1"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(unpacked.out);
        file.close();
        // -ww: every warning; -z: format and discard.
        const auto check = runProgram(tool("groff"), {QStringLiteral("-man"), QStringLiteral("-Tutf8"),
                                                      QStringLiteral("-ww"), QStringLiteral("-z"), path});
        QCOMPARE(check.status, 0);
        QVERIFY2(check.err.isEmpty(), check.err.constData());
        // -P-cbu: plain text, without bold or underlining.
        const auto text = runProgram(
            tool("groff"), {QStringLiteral("-man"), QStringLiteral("-Tutf8"), QStringLiteral("-P-cbu"), path});
        QVERIFY(text.out.contains("NAME"));
        QVERIFY(text.out.contains("\nEXAMPLES\n"));
        QVERIFY(text.out.contains(page.toUtf8() + " -"));
        QVERIFY(text.out.contains(ZELVARAN_VERSION));
        // Every option of the program's --help is described, and its
        // synopsis names the same operands.
        const auto help = runProgram(fixture::builtProgram(page), {QStringLiteral("--help")});
        QCOMPARE(help.status, 0);
        const QString usage = QString::fromUtf8(help.out.left(help.out.indexOf('\n')));
        const QString synopsis = QString::fromUtf8(text.out).section(QStringLiteral("SYNOPSIS"), 1).section(
            QStringLiteral("DESCRIPTION"), 0, 0).simplified();
        QCOMPARE(synopsis, usage.section(QStringLiteral("Usage: "), 1));
        // The help fits a terminal of 80 columns.
        for (const QByteArray& line : help.out.split('\n'))
            QVERIFY2(QString::fromUtf8(line).size() <= 80, line.constData());
        static const QRegularExpression option(QStringLiteral("--[a-z][a-z-]*"));
        const QString manText = QString::fromUtf8(text.out);
        for (const auto& m : option.globalMatch(QString::fromUtf8(help.out)))
            QVERIFY2(manText.contains(m.captured()), qPrintable(m.captured()));
    }

    // cpack -G DEB: the package's files, its dependencies from the libraries
    // the programs link, and its programs running from the unpacked tree.
    void debianPackage()
    {
        for (const char* t : {"dpkg-deb", "dpkg-shlibdeps"})
            if (tool(t).isEmpty())
                QSKIP("dpkg-deb or dpkg-shlibdeps is not installed (dpkg-dev)");
        const QString out = m_tmp.filePath(QStringLiteral("package"));
        const auto pack =
            runProgram(QStringLiteral(ZELVARAN_CPACK),
                       {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("--config"),
                        QStringLiteral(ZELVARAN_BUILD_DIR "/CPackConfig.cmake"), QStringLiteral("-B"), out},
                       // Its archive library takes paths beyond ASCII only
                       // in a UTF-8 locale.
                       {QStringLiteral("LC_ALL=C.UTF-8")}, m_tmp.path());
        QVERIFY2(pack.status == 0, (pack.out + pack.err).constData());
        const QStringList debs = QDir(out).entryList({QStringLiteral("zelvaran_*.deb")}, QDir::Files);
        QCOMPARE(debs.size(), 1);
        const QString deb = out + QLatin1Char('/') + debs[0];
        QVERIFY2(debs[0].startsWith(QStringLiteral("zelvaran_" ZELVARAN_VERSION "_")), qPrintable(debs[0]));
        m_deb = deb;

        const auto fields = runProgram(tool("dpkg-deb"), {QStringLiteral("-f"), deb, QStringLiteral("Package"),
                                                          QStringLiteral("Version"), QStringLiteral("Depends")});
        QCOMPARE(fields.status, 0);
        QVERIFY2(fields.out.contains("Package: zelvaran\n"), fields.out.constData());
        QVERIFY2(fields.out.contains("Version: " ZELVARAN_VERSION "\n"), fields.out.constData());
        // From the linked libraries (with versions), and what is used unlinked.
        for (const char* dep : {"libc6 (>=", "libstdc++6 (>=", "libqt6core6", "libqt6gui6", "libqt6widgets6", "libicu",
                                "qt6-qpa-plugins", "hicolor-icon-theme"})
            QVERIFY2(fields.out.contains(dep), dep);

        const auto list = runProgram(tool("dpkg-deb"), {QStringLiteral("-c"), deb});
        QCOMPARE(list.status, 0);
        for (const QString& rel : expectedFiles())
            QVERIFY2(list.out.contains(" ./usr/" + rel.toUtf8() + '\n'), qPrintable(rel));
        QVERIFY(!list.out.contains("tests/"));
        QVERIFY(!list.out.contains("bench"));

        const QString root = m_tmp.filePath(QStringLiteral("unpacked"));
        QCOMPARE(runProgram(tool("dpkg-deb"), {QStringLiteral("-x"), deb, root}).status, 0);
        for (const char* program : {"zelvaran", "zelvaran-compare"}) {
            const auto r = runProgram(root + QStringLiteral("/usr/bin/") + QString::fromLatin1(program),
                                      {QStringLiteral("--version")});
            QCOMPARE(r.status, 0);
            QVERIFY2(r.out.startsWith(program), r.out.constData());
        }
    }

    // Debian's package checker finds no error or warning in the package, nor,
    // where this build takes the hardening flags (not the sanitized one), a
    // program built without them (tags it tells as information).
    void lintianClean()
    {
        if (tool("lintian").isEmpty())
            QSKIP("lintian is not installed");
        if (m_deb.isEmpty())
            QSKIP("no package was made (see debianPackage)");
        // lintian encodes such a path twice and then cannot open its own
        // unpacked files.
        for (const QChar c : m_deb)
            if (c.unicode() >= 0x80)
                QSKIP("lintian cannot check a package under a path with letters beyond ASCII");
        const auto lint = runProgram(tool("lintian"), {QStringLiteral("--display-info"), QStringLiteral("--pedantic"),
                                                       QStringLiteral("--no-cfg"), m_deb});
        QVERIFY2(lint.status == 0, (lint.out + lint.err).constData());
        static const QRegularExpression tag(QStringLiteral("^[A-Z]: .*$"), QRegularExpression::MultilineOption);
        for (const auto& m : tag.globalMatch(QString::fromUtf8(lint.out)))
            QVERIFY2(!m.captured().startsWith(QLatin1String("E:")) && !m.captured().startsWith(QLatin1String("W:")) &&
                         !(ZELVARAN_HARDENED && m.captured().contains(QLatin1String("hardening"))),
                     qPrintable(m.captured()));
    }
};

// Creates the application object before the tests run, which the pixmaps in icons() need. The moc
// include has to follow because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestInstall)
#include "tst_install.moc"
