/*
 * Tests the error texts and the report step, first in process and then in a child. In process, a
 * recording handler stands in for the default one, so a report that would end the program comes
 * back and can be examined. The reporting state is global (ErrorCode, ErrorDetail, ReportErrors,
 * Halted), so init() has to reset it before each test. The child process tests run halt_child and
 * judge the default handler by exit status and standard error.
 */
#include <util/ErrorReport.h>

#include <QProcess>
#include <QTest>

#include <string>
#include <vector>

using namespace util;

namespace {

// Records what the report step shows and the exit it asks for, and returns.
class RecordingHalt final : public HaltHandler {
public:
    // One entry per message, copied into a string because the view passed in need not outlive the
    // call.
    std::vector<std::string> shown;
    // Kept apart from shown, so a test can tell a message without an exit from an exit without a
    // message.
    std::vector<int> exits;
    void showHaltMessage(std::string_view message) override { shown.emplace_back(message); }
    // Returns instead of ending the process, so ReportError() runs on to its end and the test can
    // look at the globals it leaves behind.
    void endProgram(int exitStatus) override { exits.push_back(exitStatus); }
};

// The code is an int to match the test column of that type; it is narrowed to 16 bits at the call
// under test.
struct CodeText {
    int code;
    const char* text;
};

// Every single code of the table with its text, trailing blanks included.
const CodeText kTable[] = {
    {1, "Invalid DOS function code"},
    {2, "File not found"},
    {3, "Path not found"},
    {4, "Too many open files"},
    {5, "File access denied"},
    {6, "Invalid file handle"},
    {8, "Not enough memory"},
    {9, "Memory block address invalid"},
    {10, "Environment invalid"},
    {11, "Format invalid"},
    {12, "Invalid file access code"},
    {13, "Data invalid"},
    {14, "Unknown unit"},
    {15, "Invalid drive number"},
    {16, "Cannot remove current directory"},
    {17, "Cannot rename across drives"},
    {18, "Too many open files"},
    {19, "Disk write-protected"},
    {20, "Unknown unit"},
    {21, "Drive not ready"},
    {22, "Unknown command"},
    {23, "CRC error in data"},
    {24, "Bad drive request structure length"},
    {25, "Disk seek error"},
    {26, "Unknown media type"},
    {27, "Disk sector not found"},
    {28, "Printer out of paper"},
    {29, "Device write fault"},
    {30, "Device read fault"},
    {31, "General failure"},
    {32, "File sharing violation"},
    {33, "File lock violation"},
    {34, "Disk change invalid"},
    {35, "File Control Block unavailable"},
    {36, "File sharing buffer overflow"},
    {50, "Unsupported network request"},
    {51, "Remote machine not listening"},
    {52, "Duplicate name on network"},
    {53, "Network name not found"},
    {54, "Network busy"},
    {55, "Device no longer exists on network"},
    {56, "Net-Bios command limit exceeded"},
    {57, "Error in network adapter hardware"},
    {58, "Incorrect response from network"},
    {59, "Unexpected network error"},
    {60, "Remote adapter incompatible"},
    {100, "Disk read error"},
    {101, "Disk write error (probable cause: Disk Full)."},
    {102, "File not assigned"},
    {103, "File not open"},
    {104, "File not open for input"},
    {105, "File not open for output"},
    {106, "Invalid numeric format"},
    {150, "Disk write-protected"},
    {151, "Unknown unit"},
    {152, "Drive not ready"},
    {153, "Unknown command"},
    {154, "CRC error in data"},
    {155, "Bad drive request structure length"},
    {156, "Disk seek error"},
    {157, "Unknown media type"},
    {158, "Disk sector not found"},
    {159, "Printer out of paper"},
    {160, "Device write fault"},
    {161, "Device read fault"},
    {162, "File sharing violation"},
    {200, "Division by zero error"},
    {201, "Range check error"},
    {202, "Stack overflow error"},
    {203, "Heap overflow error"},
    {204, "Invalid pointer operation"},
    {205, "Floating point overflow"},
    {206, "Floating point underflow"},
    {207, "Invalid floating point operation"},
    {208, "Overlay-manager not installed"},
    {209, "Overlay file read error"},
    {210, "Not a dBASE data file"},
    {211, "Invalid database field type encountered"},
    {212, "Request beyond range"},
    {213, "End of file found unexpectedly"},
    {214, "File already in use"},
    {215, "No database in use"},
    {216, "GP Fault"},
    {217, "Insufficient memory"},
    {218, "Invalid pointer specified"},
    {219, "Cannot duplicate file handle"},
    {220, "Invalid parameter"},
    {221, "Index file not open"},
    {222, "Corrupted index file"},
    {223, "Index version mismatch"},
    {224, "Cyclical relationship detected"},
    {225, "Exclusive Use() required"},
    {226, "BROWSE not active"},
    {227, "Insufficient disk space "},
    {228, "Unbalanced Push/Pop operation "},
    {229, "dBASE IV memo files not supported"},
    {230, "No dBASE memory variables loaded"},
    {231, "Screen library not open"},
    {239, "Missing colon in time"},
    {240, "Non-numeric character in time"},
    {241, "Invalid time specified"},
    {242, "Negative time specified"},
    {243, "TimeDiff result negative"},
    {254, "Virir internal error"},
    {266, "Invalid size"},
    {1003, "Invalid memo address"},
    {1004, "Disk full"},
    {1005, "Memo file write error"},
    {1007, "Memo file is already open"},
    {1012, "Insufficient disk space to pack memo file"},
    {1017, "Cannot lock memo file"},
    {1018, "Cannot unlock memo file"},
    {1019, "Invalid memo operation: database not open or no memo field in database"},
    {1100, "Not a valid operation on Linked List"},
    {1101, "Virtual File Manager Unit not Linked in"},
    {1102, "Virtual File Memory Management Error"},
    {1103, "Invalid Operation "},
    {1200, "Record not locked"},
    {1201, "File not locked"},
    {1202, "Semaphore file error. Possible solutions: log into network or load SHARE.EXE before running Windows"},
    {1300, "File format not supported"},
};

// Passes the length along, so the view needs no terminating zero and trailing blanks still count
// in the comparison.
QByteArray bytes(std::string_view s) { return QByteArray(s.data(), qsizetype(s.size())); }

} // namespace

// Each slot starts from the state set by init(). A slot ending in _data fills the rows for the
// slot of the same name, which then runs once per row, with init() and cleanup() around each run.
class TestErrorReport : public QObject {
    Q_OBJECT

private:
    // Registered by address in init(), so it has to be a member that lives through the test and
    // not a local of init().
    RecordingHalt m_halt;

private Q_SLOTS:
    void init()
    {
        // Assigning a fresh object empties both lists while the address stays the same.
        m_halt = RecordingHalt();
        SetHaltHandler(&m_halt);
        ErrorCode = 0;
        ErrorDetail.clear();
        ReportErrors = true;
        // Without this reset, the first test that halts would silence the reports of the tests
        // after it, as secondReportAfterHaltedDoesNothing() shows.
        Halted = false;
    }
    // Qt Test calls this after a failed check as well, so no registration of m_halt is left over
    // from one test to the next.
    void cleanup() { SetHaltHandler(nullptr); }

    void tableText_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("text");
        // Catches a row lost or doubled while the table is edited. A failure here leaves the data
        // function before any row is added.
        QCOMPARE(int(std::size(kTable)), 121);
        for (const CodeText& row : kTable)
            QTest::addRow("%d", row.code) << row.code << QByteArray(row.text);
        // The range, its neighbours, and codes the table does not list.
        for (int code : {1203, 1250, 1299})
            QTest::addRow("range %d", code) << code << QByteArray("Network Error");
        // Mostly the codes just beside a listed group, such as 37 and 49 around the gap between 36
        // and 50, where a wrong bound would show first. 65535 is the largest code 16 bits can
        // hold.
        for (int code : {7, 37, 49, 61, 99, 107, 149, 163, 199, 232, 238, 244, 253, 255, 265, 267,
                         1000, 1002, 1006, 1104, 1199, 1301, 4096, 65535})
            QTest::addRow("undefined %d", code) << code << QByteArray("Undefined error");
    }
    void tableText()
    {
        QFETCH(int, code);
        QFETCH(QByteArray, text);
        QCOMPARE(bytes(ErrorTextTable(std::uint16_t(code))), text);
    }

    // Ties the repeated texts to each other, independently of the literals in kTable.
    void sharedTexts()
    {
        QCOMPARE(bytes(ErrorTextTable(4)), bytes(ErrorTextTable(18)));
        QCOMPARE(bytes(ErrorTextTable(14)), bytes(ErrorTextTable(20)));
        // Codes 150 to 161 repeat 19 to 30: 150 - 131 = 19 and 161 - 131 = 30. The offset ends
        // there, since 162 - 131 = 31 is "General failure" while 162 shares its text with 32. That
        // is why 162 is checked by itself.
        for (int code = 150; code <= 161; ++code)
            QCOMPARE(bytes(ErrorTextTable(std::uint16_t(code))), bytes(ErrorTextTable(std::uint16_t(code - 131))));
        QCOMPARE(bytes(ErrorTextTable(162)), bytes(ErrorTextTable(32)));
    }

    void errorMessage_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("message");
        // Code 0 means no error and gives an empty message, not one with "Undefined error". A null
        // QByteArray compares equal to an empty one.
        QTest::newRow("zero") << 0 << QByteArray();
        QTest::newRow("file not found") << 2 << QByteArray("Error # 2 (File not found)");
        QTest::newRow("nil pointer") << 9 << QByteArray("Error # 9 (Memory block address invalid)");
        // The blank at the end of the table text stays, so it lands before the closing
        // parenthesis.
        QTest::newRow("trailing blank") << 227 << QByteArray("Error # 227 (Insufficient disk space )");
        QTest::newRow("range") << 1250 << QByteArray("Error # 1250 (Network Error)");
        QTest::newRow("largest") << 65535 << QByteArray("Error # 65535 (Undefined error)");
    }
    void errorMessage()
    {
        QFETCH(int, code);
        QFETCH(QByteArray, message);
        QCOMPARE(bytes(ErrorMessage(std::uint16_t(code))), message);
    }

    void reportShowsTwoLinesAndEnds()
    {
        ReportError(2, "Unable to open /a/b.txt");
        QCOMPARE(m_halt.shown.size(), 1u);
        // The two lines are joined by a single newline with none at the end; the newline that
        // closes the output in the child process tests comes from the default handler.
        QCOMPARE(bytes(m_halt.shown[0]), QByteArray("Error # 2 (File not found)\nUnable to open /a/b.txt"));
        QCOMPARE(m_halt.exits, std::vector<int>{2});
        QVERIFY(Halted);
        QCOMPARE(ErrorCode, 2);
        QVERIFY(ErrorDetail.empty()); // taken by the report step
    }

    void reportOfZeroShowsNothing()
    {
        // Code 0 neither shows nor halts, yet the detail is still recorded and waits for whoever
        // takes it.
        ReportError(0, "pending detail");
        QVERIFY(m_halt.shown.empty());
        QVERIFY(m_halt.exits.empty());
        QVERIFY(!Halted);
        QCOMPARE(bytes(TakeErrorDetail()), QByteArray("pending detail"));
        // Taking the detail also clears it, so the second call finds nothing.
        QCOMPARE(bytes(TakeErrorDetail()), QByteArray());
    }

    // The cut applies to the whole message, both lines together, at 255 characters. The first line
    // has 59, the newline makes 60, "CopyFile(" 69, the first path of 171 characters 240 and the
    // comma with its blank 242. That leaves 13 characters of the second path, out of a full length
    // of 414.
    void longMessageIsCut()
    {
        const std::string path1 = "/home/ann/" + std::string(150, 'a') + "/source.dat";
        const std::string path2 = "/home/ann/" + std::string(150, 'b') + "/target.dat";
        ReportError(101, "CopyFile(" + path1 + ", " + path2 + ")");
        QCOMPARE(m_halt.shown.size(), 1u);
        const std::string full =
            "Error # 101 (Disk write error (probable cause: Disk Full).)\nCopyFile(" + path1 + ", " + path2 + ")";
        QCOMPARE(m_halt.shown[0].size(), 255u);
        QCOMPARE(bytes(m_halt.shown[0]), bytes(full).left(255));
        QCOMPARE(m_halt.exits, std::vector<int>{101});
    }

    void secondReportAfterHaltedDoesNothing()
    {
        ReportError(5, "first");
        QVERIFY(Halted);
        // Halted is still set from the first report, so the handler must not be called again; a
        // second exit request would replace the status of the error that came first.
        ReportError(3, "second");
        QCOMPARE(m_halt.shown.size(), 1u);
        QCOMPARE(m_halt.exits.size(), 1u);
        QVERIFY(Halted);
        // Still recorded, as every report is.
        QCOMPARE(ErrorCode, 3);
        QCOMPARE(bytes(TakeErrorDetail()), QByteArray("second"));
    }

    void reportingOffOnlyRecords()
    {
        ReportErrors = false;
        ReportError(220, "Invalid date [DateFrom()]");
        // With reporting off Halted stays false and nothing takes the detail, so the later report
        // simply overwrites the earlier one.
        ReportError(220, "Invalid date 2 [DateFrom()]");
        QVERIFY(m_halt.shown.empty());
        QVERIFY(m_halt.exits.empty());
        QVERIFY(!Halted);
        QCOMPARE(ErrorCode, 220);
        QCOMPARE(bytes(TakeErrorDetail()), QByteArray("Invalid date 2 [DateFrom()]"));
    }

    void freeMemReleasesBlock()
    {
        Buffer block = AllocBuffer(4096);
        QVERIFY(block);
        // Writes to the last of the 4096 bytes, so a block allocated too short can show up under a
        // memory checker.
        block[4095] = std::byte{1};
        FreeMem(block, 4096);
        // FreeMem() takes the caller's reference and leaves it empty, so the caller keeps no
        // pointer to the released block.
        QVERIFY(!block);
        QVERIFY(m_halt.shown.empty());
    }

    void freeMemOfEmptyReference()
    {
        Buffer block;
        // The size plays no part in the outcome here: the empty reference is reported as code 9,
        // and that code becomes the exit status.
        FreeMem(block, 16);
        QVERIFY(!block);
        QCOMPARE(m_halt.shown.size(), 1u);
        QCOMPARE(bytes(m_halt.shown[0]),
                 QByteArray("Error # 9 (Memory block address invalid)\nAttempt to free NIL pointer [FreeMem()]"));
        QCOMPARE(m_halt.exits, std::vector<int>{9});
    }

    // The default handler of a real process: two lines on standard error and
    // the code as exit status (POSIX keeps its low 8 bits).
    void childProcessExit_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("stderrText");
        QTest::newRow("FreeMem of nothing")
            << QStringList{QStringLiteral("freemem")} << 9
            << QByteArray("Error # 9 (Memory block address invalid)\nAttempt to free NIL pointer [FreeMem()]\n");
        // For example, 1300 = 5 * 256 + 20, so a POSIX parent sees 20.
        QTest::newRow("code above 255")
            // POSIX keeps the low 8 bits of an exit status, Windows all 32.
            << QStringList{QStringLiteral("report"), QStringLiteral("1300"), QStringLiteral("x")}
#ifdef _WIN32
            << 1300
#else
            << (1300 & 0xFF)
#endif
            << QByteArray("Error # 1300 (File format not supported)\nx\n");
        // Status 0 is the child's own return after ReportError() came back. Wrong arguments would
        // give 100, so a mistake in the call cannot pass for success.
        QTest::newRow("code 0 goes on")
            << QStringList{QStringLiteral("report"), QStringLiteral("0"), QStringLiteral("x")} << 0 << QByteArray();
        // Had the report halted, the status would be 5 and standard error would hold two lines.
        QTest::newRow("reporting off goes on")
            << QStringList{QStringLiteral("quiet"), QStringLiteral("5"), QStringLiteral("x")} << 0 << QByteArray();
    }
    void childProcessExit()
    {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QByteArray, stderrText);
        QProcess child;
        // HALT_CHILD has to be a string literal holding the path of the child program, since
        // QStringLiteral accepts nothing else.
        child.start(QStringLiteral(HALT_CHILD), args);
        // Also false when the child could not be started, so a missing program fails here and not
        // in the comparisons below.
        QVERIFY(child.waitForFinished(30000));
        // Checked before the exit code, which has meaning only if the child ended normally and did
        // not crash.
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), status);
        QCOMPARE(child.readAllStandardError(), stderrText);
        QCOMPARE(child.readAllStandardOutput(), QByteArray());
    }
};

// Creates a QCoreApplication without any GUI, which is enough for QProcess and needs no display.
QTEST_GUILESS_MAIN(TestErrorReport)
#include "tst_errorreport.moc"
