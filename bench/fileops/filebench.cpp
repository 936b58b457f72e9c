// Runs one file command the way the window does, with a host that shows
// nothing, so bench/fileops.sh can time it against cp, mv and shred.
//   zelvaran-filebench copy SRC DST      copy every file only in SRC to DST
//   zelvaran-filebench move SRC DST      move them
//   zelvaran-filebench replace SRC DST   copy every file newer in SRC over
//                                        its older version in DST
//   zelvaran-filebench wipe FILE         wipe one file
// With --time first, the command's own seconds (from the click to the end
// of its comparison pass, without the pass before it) go to standard output.
// With --verify first, "Verify Copies" is on: each copy is read back from
// the device and compared with its source.  With --keep the older versions
// a command replaces go to the trash.
// Exit status 0 when every file was done.

#include <fileops/CommandHost.h>
#include <fileops/FileCommands.h>
#include <fileops/Removal.h>
#include <platform/FindFiles.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Everything of one list (only in folder 1, or newer in 1) is selected.
class BenchHost final : public fileops::CommandHost {
public:
    BenchHost(const std::string& one, const std::string& two, engine::Category list, bool keep)
        : m_list(list), m_keep(keep)
    {
        m_fields[0] = one + "/*.*";
        m_fields[1] = two + "/*.*";
        runPass();
    }
    void processEvents() override {}
    int selectionSource() const override { return engine::categoryInfo(m_list).selectionSource; }
    bool reversed() const override { return false; }
    int deleteMode() const override { return engine::Delete; }
    bool keepReplacedFiles() const override { return m_keep; }
    bool verifyCopies() const override { return verify; }
    std::string folderField(engine::Side side) const override { return m_fields[engine::sideIndex(side)]; }
    const engine::Comparison& comparison() const override { return m_cmp; }
    int lineCount(engine::Category c) const override
    {
        return static_cast<int>(m_cmp.panes.lists[engine::categoryIndex(c)].items.size());
    }
    bool lineSelected(engine::Category c, int) const override { return c == m_list; }
    std::string lineName(engine::Category c, int line) const override
    {
        return std::string(m_cmp.itemEntry(c, static_cast<std::size_t>(line)).Name);
    }
    int selectedLineCount(engine::Category c) const override
    {
        return c == m_list ? lineCount(c) : 0;
    }
    int selectedRowCount(fileops::DetailView) const override { return 0; }
    int nextSelectedRow(fileops::DetailView, int) const override { return -1; }
    std::string rowName(fileops::DetailView, int) const override { return {}; }
    void hideDetailPanel(fileops::DetailView) override {}
    fileops::StatusDisplay& statusDisplay() override { return m_status; }
    void showError(const std::string& text) override
    {
        std::fprintf(stderr, "%s\n", text.c_str());
        ++errors;
    }
    // What a command left alone or failed to verify.
    void showWarning(const std::string& text) override { showError(text); }
    bool confirm(const std::string&) override { return false; }
    bool confirmWarning(const std::string&) override { return false; }
    void runPass() override
    {
        m_cmp.pattern = m_fields;
        m_cmp.runPass(false, true);
    }

    int errors = 0;
    bool verify = false;

private:
    engine::Category m_list;
    bool m_keep;
    platform::DirectoryFinder m_finder;
    engine::Comparison m_cmp{m_finder};
    std::array<std::string, 2> m_fields;
    fileops::SilentStatusDisplay m_status;
};

} // namespace

int main(int argc, char** argv)
{
    bool timed = false, verify = false, keep = false;
    for (; argc > 1 && std::strncmp(argv[1], "--", 2) == 0; --argc, ++argv) {
        if (std::strcmp(argv[1], "--time") == 0)
            timed = true;
        else if (std::strcmp(argv[1], "--verify") == 0)
            verify = true;
        else if (std::strcmp(argv[1], "--keep") == 0)
            keep = true;
        else
            break;
    }
    if (argc == 3 && std::strcmp(argv[1], "wipe") == 0) {
        fileops::WipeFailure failure;
        if (!fileops::WipeFile(argv[2], failure)) {
            std::fprintf(stderr, "%s\n", fileops::wipeFailureText(failure).c_str());
            return 1;
        }
        return 0;
    }
    const bool replace = argc == 4 && std::strcmp(argv[1], "replace") == 0;
    if (argc == 4 && (std::strcmp(argv[1], "copy") == 0 || std::strcmp(argv[1], "move") == 0 || replace)) {
        const engine::Category list = replace ? engine::Category::NewerIn1 : engine::Category::OnlyIn1;
        BenchHost host(argv[2], argv[3], list, keep);
        host.verify = verify;
        const int files = host.lineCount(list);
        const auto start = std::chrono::steady_clock::now();
        if (std::strcmp(argv[1], "move") != 0)
            fileops::copySelection(host);
        else
            fileops::moveSelection(host);
        if (timed)
            std::printf("%.6f\n", std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        const int left = host.lineCount(list);
        if (host.errors || left != 0 || files == 0) {
            std::fprintf(stderr, "%d of %d files not done\n", left, files);
            return 1;
        }
        return 0;
    }
    std::fprintf(stderr, "usage: %s [--time] [--verify] [--keep] copy|move|replace SRC DST | wipe FILE\n", argv[0]);
    return 2;
}
