// Starts the program's windows, installs the program's "Program halted." box
// with boxes recorded, and reports one error, so a test can check the box,
// the saved history and the exit status.
//   zelvaran-haltbox-child CODE DETAIL
//   zelvaran-haltbox-child freemem
#include <ui/app/ProgramWindows.h>
#include <ui/common/MessageService.h>
#include <ui/history/HistoryMenu.h>
#include <ui/mainwindow/MainWindow.h>
#include <util/ErrorReport.h>

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ui::MessageService& service = ui::MessageService::instance();
    service.setRecording(true);
    service.onShown = [](const ui::ShownMessage& m) {
        std::printf("caption=%s\nicon=%d\nbuttons=%d\ntext=%s\n", m.caption.toUtf8().constData(),
                    static_cast<int>(m.icon), static_cast<int>(m.buttons),
                    m.text.toUtf8().constData());
    };
    ui::installProgramHaltBox();
    MainWindow* form = ui::createProgramWindows();
    form->findChild<HistoryMenu*>(QStringLiteral("mnuHst1"))
        ->addEntry(QByteArrayLiteral("/halted/run/*.*"));
    if (argc >= 2 && std::strcmp(argv[1], "freemem") == 0) {
        util::Buffer block;
        util::FreeMem(block, 16);
    } else if (argc >= 3) {
        util::ReportError(static_cast<std::uint16_t>(std::atoi(argv[1])), argv[2]);
    }
    // Only reached when the report did not end the program.
    std::printf("returned\n");
    ui::destroyProgramWindows();
    return 0;
}
