/*
 * Shows the manual by the first of three ways that works: the desktop's handler for man: links, a
 * dialog with text formatted by man, or a message box. openUserManual() tries them in that order.
 * The helper programs run through runHelper(), which turns every failure into empty output, so the
 * callers only test for blank text. The helpers are waited for in the calling thread, which is
 * blocked meanwhile.
 */
#include "UserManual.h"

#include "MessageService.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>

namespace ui
{

namespace
{

const QString kPage = QStringLiteral("zelvaran");

// Output of a short-lived helper program; empty when it could not run or
// failed.
QByteArray runHelper(const QString& program, const QStringList& arguments,
                     const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    // Three limits bound the wait: 3 seconds to start, 15 to finish and 1 more after a kill.
    // Standard input is the null device, so a helper that reads it gets end of file instead of
    // waiting.
    QProcess p;
    p.setProcessEnvironment(environment);
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(program, arguments, QIODevice::ReadOnly);
    if (!p.waitForStarted(3000))
        return {};
    if (!p.waitForFinished(15000)) {
        p.kill();
        p.waitForFinished(1000);
        return {};
    }
    // The exit code means something only after a normal exit, so a crash is tested first. Output
    // of a failed run is dropped even if some was written.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    return p.readAllStandardOutput();
}

// Whether the desktop names a program for man: links.
bool desktopOpensManPages()
{
    // Without a desktop (offscreen, a virtual display of tests) nothing
    // would show what it opens.
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return false;
    // A query without a handler prints nothing or just a line end, hence the trim. A missing
    // xdg-mime also gives empty output and so counts as no handler.
    return !runHelper(QStringLiteral("xdg-mime"),
                      {QStringLiteral("query"), QStringLiteral("default"),
                       QStringLiteral("x-scheme-handler/man")})
                .trimmed()
                .isEmpty();
}

void showManualText(QWidget* parent, const QString& text)
{
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("ManualWindow"));
    dialog.setWindowTitle(QStringLiteral("Zelvaran Manual"));
    auto* view = new QPlainTextEdit(&dialog);
    view->setObjectName(QStringLiteral("ManualText"));
    view->setAccessibleName(QStringLiteral("Zelvaran Manual"));
    view->setReadOnly(true);
    view->setLineWrapMode(QPlainTextEdit::NoWrap);
    view->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    view->setPlainText(text);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
    // Close has the reject role, so the button box emits rejected(); without this connection the
    // button would not end the dialog.
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* box = new QVBoxLayout(&dialog);
    box->addWidget(view, 1);
    box->addWidget(buttons);
    // Room for the page's 80 columns and most of a screen's height.
    const QFontMetrics m(view->font());
    // Four columns beyond the page's 80 leave space for margins and a scroll bar.
    QSize size(m.horizontalAdvance(QString(84, u'M')), m.lineSpacing() * 40);
    // The size is capped at nine tenths of the available screen: where 1000 pixels of height are
    // available, at most 900 are used. Without a parent the primary screen counts.
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableSize() * 9 / 10);
    dialog.resize(size);
    MessageService::instance().execDialog(&dialog);
}

} // namespace

QString manualPageBeside(const QString& programFolder, const QString& name)
{
    // For the folder /opt/z/bin this tries /opt/z/data/man/NAME.1, then
    // /opt/z/share/man/man1/NAME.1.gz; the first regular file wins, returned without the ".." and
    // with links resolved.
    for (const QString& relative :
         {QStringLiteral("/../data/man/%1.1"), QStringLiteral("/../share/man/man1/%1.1.gz")}) {
        const QString path = programFolder + relative.arg(name);
        if (QFileInfo(path).isFile())
            return QFileInfo(path).canonicalFilePath();
    }
    return {};
}

QString formattedManual(const QString& name)
{
    // The changes go into a copy of the environment, used for man alone. With cat as pager nothing
    // waits for a key, and removing MAN_KEEP_FORMATTING keeps formatting codes out of the captured
    // text.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("MANWIDTH"), QStringLiteral("80"));
    environment.insert(QStringLiteral("MANPAGER"), QStringLiteral("cat"));
    environment.insert(QStringLiteral("PAGER"), QStringLiteral("cat"));
    environment.remove(QStringLiteral("MAN_KEEP_FORMATTING"));
    // The page beside the program first: a build or a private prefix that
    // man does not search, and it is the page of this very program.
    const QString beside = manualPageBeside(QCoreApplication::applicationDirPath(), name);
    QByteArray text;
    if (!beside.isEmpty())
        text = runHelper(QStringLiteral("man"), {QStringLiteral("-l"), beside}, environment);
    // Covers both cases: no page beside the program, and a page there that man could not format.
    if (text.trimmed().isEmpty())
        text = runHelper(QStringLiteral("man"), {name}, environment);
    return QString::fromLocal8Bit(text);
}

void openUserManual(QWidget* parent)
{
    // The handler is queried first, so openUrl() is not called where none is named; if openUrl()
    // reports failure, the formatted text is tried next.
    if (desktopOpensManPages() &&
        QDesktopServices::openUrl(QUrl(QStringLiteral("man:%1(1)").arg(kPage))))
        return;
    const QString text = formattedManual(kPage);
    if (!text.trimmed().isEmpty()) {
        showManualText(parent, text);
        return;
    }
    MessageService::instance().information(
        parent, QStringLiteral("The manual could not be shown: the program man is not installed, or "
                               "the page is missing. It is the man page zelvaran(1); after installing "
                               "Zelvaran, \"man zelvaran\" in a terminal shows it."));
}

} // namespace ui
