// The progress window: its controls, its four modes, its animation and Cancel.

#include "fileops/FileFixture.h"
#include "fileops/StandInHost.h"

#include <fileops/FileCommands.h>
#include <ui/progress/ProgressWindow.h>
#include <ui/progress/StatusAnimation.h>

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <sys/stat.h>

class TestProgressWindow : public QObject
{
    Q_OBJECT

private:
    // Created in init() and deleted in cleanup(), so it is valid in every test body but not in the
    // _data() functions, which Qt Test runs before init().
    ProgressWindow* form = nullptr;

    template <typename T> T* child(const char* name)
    {
        // The search covers nested children and matches both type and object name. A miss ends the
        // whole run through qFatal, so callers can use the result without a null check.
        T* w = form->findChild<T*>(QLatin1String(name));
        if (!w)
            qFatal("no control %s", name);
        return w;
    }
    QString text(const char* name) { return child<QLabel>(name)->text(); }

private Q_SLOTS:
    void init()
    {
        form = new ProgressWindow;
        // The flag is global and outlives the window. Clearing it here and again in cleanup()
        // keeps a case that pressed Cancel from affecting the next one.
        fileops::CancelRequested = false;
    }
    void cleanup()
    {
        delete form;
        fileops::CancelRequested = false;
    }

    void controls_data()
    {
        QTest::addColumn<QByteArray>("name");
        // A width of -1 means that only the position is checked, as for the labels; controls()
        // compares sizes only when the width is above 0.
        QTest::addColumn<QRect>("place");
        QTest::addColumn<QString>("caption");
        QTest::newRow("Animate1") << QByteArray("Animate1") << QRect(16, 0, 313, 60) << QString();
        QTest::newRow("FileNameLabel")
            << QByteArray("FileNameLabel") << QRect(16, 64, -1, -1) << QStringLiteral("filename");
        QTest::newRow("FromLabel")
            << QByteArray("FromLabel") << QRect(16, 88, -1, -1) << QStringLiteral("From:");
        QTest::newRow("FromDirLabel")
            << QByteArray("FromDirLabel") << QRect(48, 88, -1, -1) << QStringLiteral("fromdir");
        QTest::newRow("ToLabel") << QByteArray("ToLabel") << QRect(16, 104, -1, -1)
                                 << QStringLiteral("To:");
        QTest::newRow("ToDirLabel")
            << QByteArray("ToDirLabel") << QRect(48, 104, -1, -1) << QStringLiteral("todir");
        QTest::newRow("ProgressBar1")
            << QByteArray("ProgressBar1") << QRect(16, 128, 337, 13) << QString();
        QTest::newRow("CancelButton")
            << QByteArray("CancelButton") << QRect(368, 128, 75, 25) << QStringLiteral("Cancel");
    }
    void controls()
    {
        QFETCH(QByteArray, name);
        QFETCH(QRect, place);
        QFETCH(QString, caption);
        // Looking the control up as a plain QWidget lets one body serve every row. The casts below
        // then decide whether there is a caption to compare.
        QWidget* w = child<QWidget>(name.constData());
        QCOMPARE(w->pos(), place.topLeft());
        if (place.width() > 0)
            QCOMPARE(w->size(), place.size());
        if (auto* l = qobject_cast<QLabel*>(w))
            QCOMPARE(l->text(), caption);
        if (auto* b = qobject_cast<QPushButton*>(w))
            QCOMPARE(b->text(), caption);
    }

    void window()
    {
        QCOMPARE(form->objectName(), QStringLiteral("StatusForm"));
        QCOMPARE(form->size(), QSize(459, 159));
        QVERIFY(form->windowFlags() & Qt::Tool);
        QVERIFY(!(form->windowFlags() & Qt::WindowCloseButtonHint));
        QVERIFY(form->isHidden());
        QCOMPARE(child<QProgressBar>("ProgressBar1")->minimum(), 0);
        QCOMPARE(child<QProgressBar>("ProgressBar1")->maximum(), 100);
        QVERIFY(!child<StatusAnimation>("Animate1")->isActive());
        // Frame 34 is the resting frame, the same one animationLoops() expects after the window is
        // hidden.
        QCOMPARE(child<StatusAnimation>("Animate1")->frame(), 34);
    }

    void modes_data()
    {
        // Neither result column identifies a mode alone: 1 and 2 share an animation and differ in
        // caption, while 3 and 4 share a caption and differ in animation.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("animation");
        QTest::newRow("copy") << 1 << QStringLiteral("Copying...")
                              << int(StatusAnimation::Kind::CopyFiles);
        QTest::newRow("move") << 2 << QStringLiteral("Moving...")
                              << int(StatusAnimation::Kind::CopyFiles);
        QTest::newRow("delete or wipe")
            << 3 << QStringLiteral("Deleting...") << int(StatusAnimation::Kind::DeleteFile);
        QTest::newRow("recycle") << 4 << QStringLiteral("Deleting...")
                                 << int(StatusAnimation::Kind::RecycleFile);
    }
    void modes()
    {
        QFETCH(int, mode);
        QFETCH(QString, caption);
        QFETCH(int, animation);
        form->showProgress(mode, "/home/ann/Data/*.*", mode <= 2 ? "/srv/backup/*.txt" : "");
        QCOMPARE(form->windowTitle(), caption);
        auto* anim = child<StatusAnimation>("Animate1");
        QCOMPARE(int(anim->kind()), animation);
        QVERIFY(anim->isActive());
        QVERIFY(form->isVisible());
        QCOMPARE(text("FromLabel"), QStringLiteral("From:"));
        QCOMPARE(text("FromDirLabel"), QStringLiteral("/home/ann/Data/"));
        if (mode <= 2) {
            QCOMPARE(text("ToLabel"), QStringLiteral("To:"));
            QCOMPARE(text("ToDirLabel"), QStringLiteral("/srv/backup/"));
        } else {
            QCOMPARE(text("ToLabel"), QString());
            QCOMPARE(text("ToDirLabel"), QString());
        }
        // Another mode keeps caption and animation.
        form->showProgress(7, "/a/", "");
        QCOMPARE(form->windowTitle(), caption);
        QCOMPARE(int(anim->kind()), animation);
    }

    void progressAndNames()
    {
        form->showProgress(1, "/a/", "/b/");
        form->setProgress(66);
        // The byte E9 followed by a dot is not valid UTF-8, so the label must show U+FFFD in its
        // place and keep the rest of the name.
        form->showFileName(std::string("caf\xe9.txt"));
        QCOMPARE(text("FileNameLabel"), QStringLiteral("caf\uFFFD.txt"));
        QCOMPARE(child<QProgressBar>("ProgressBar1")->value(), 66);
        form->showFromDirectory("/other/");
        QCOMPARE(text("FromDirLabel"), QStringLiteral("/other/"));
        // Showing the window again must take the bar from 66 back to 0, so a new operation does
        // not start with the old value.
        form->showProgress(1, "/a/", "/b/");
        QCOMPARE(child<QProgressBar>("ProgressBar1")->value(), 0);
    }

    // The animation loops while shown and rests on its stop frame when hidden.
    void animationLoops()
    {
        form->showProgress(4, "/a/", "");
        auto* anim = child<StatusAnimation>("Animate1");
        // QTRY_VERIFY keeps the event loop running while it polls, which lets the animation
        // advance between checks.
        QTRY_VERIFY(anim->frame() > 2);
        QTRY_VERIFY(anim->frame() < 2); // wrapped round
        form->hideProgress();
        QVERIFY(form->isHidden());
        QVERIFY(!anim->isActive());
        QCOMPARE(anim->frame(), 34);
    }

    // Esc, Enter and a click press Cancel: the request is set, nothing closes.
    // The real window in a walk: a click on Cancel, handled between files,
    // stops the copy after the files in progress; the window is hidden at the end.
    void cancelButtonStopsWalk()
    {
        fixture::TestRoot tmp;
        const std::string d1 = fixture::slash(tmp.path()) + "one/",
                          d2 = fixture::slash(tmp.path()) + "two/";
        ::mkdir(d1.c_str(), 0755);
        ::mkdir(d2.c_str(), 0755);
        // With five files each one is worth 20 on the bar, so two finished files give the limit of
        // 40 used below.
        for (const char* n : {"1", "2", "3", "4", "5"})
            fixture::writeFile(d1 + n, n, 1000000000);
        StandInHost host(d1 + "*.*", d2 + "*.*");
        // The host borrows the window. It is a local object and is gone before cleanup() deletes
        // the form.
        host.display = form;
        host.pass();
        host.select(engine::Category::OnlyIn1);
        int round = 0;
        // Called from inside copySelection(), so the captured locals are still alive. A failed
        // check here returns from the lambda only: the click is then skipped and the copy goes on.
        host.onEvents = [&] {
            QCoreApplication::processEvents();
            if (++round == 3) {
                QCOMPARE(form->windowTitle(), QStringLiteral("Copying..."));
                QCOMPARE(text("FileNameLabel"), QStringLiteral("2"));
                // The bar counts the files done: copies of small files run
                // several at a time, so the second may still be under way.
                QVERIFY(child<QProgressBar>("ProgressBar1")->value() <= 40);
                QTest::mouseClick(child<QPushButton>("CancelButton"), Qt::LeftButton);
            }
        };
        fileops::copySelection(host);
        QCOMPARE(fixture::namesIn(d2), (std::vector<std::string>{"1", "2"}));
        QVERIFY(form->isHidden());
        // The click had set the flag, so this shows that the walk clears it again before it
        // returns.
        QVERIFY(!fileops::CancelRequested);
    }

    void cancel_data()
    {
        QTest::addColumn<int>("key"); // 0: a click
        QTest::newRow("click") << 0;
        QTest::newRow("Esc") << int(Qt::Key_Escape);
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
    }
    void cancel()
    {
        QFETCH(int, key);
        form->showProgress(1, "/a/", "/b/");
        // Focus and key delivery need a window that is really on screen, so wait for that before
        // activating it.
        QVERIFY(QTest::qWaitForWindowExposed(form));
        form->activateWindow();
        auto* button = child<QPushButton>("CancelButton");
        if (key == 0)
            QTest::mouseClick(button, Qt::LeftButton);
        else
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : button,
                            Qt::Key(key));
        // Cancel only raises the request. The window must stay up, since hiding it is left to the
        // running operation.
        QVERIFY(fileops::CancelRequested);
        QVERIFY(form->isVisible());
        form->close(); // no close box, and closing is refused
        QVERIFY(form->isVisible());
        // Optional screenshot: when the variable holds a path, the click row alone saves a picture
        // there. The name and the 42 are sample content, and the wait lets the window repaint
        // first.
        if (!qEnvironmentVariableIsEmpty("ZELVARAN_GRAB") && key == 0) {
            form->showFileName("holiday-photos-2024.tar");
            form->setProgress(42);
            QTest::qWait(300);
            form->grab().save(qEnvironmentVariable("ZELVARAN_GRAB"));
        }
    }
};

QTEST_MAIN(TestProgressWindow)
#include "tst_progresswindow.moc"
