#include "FindFiles.h"

#include "DosTime.h"
#include "TemporaryFiles.h"
#include "Win32.h"

#include <cstring>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include <winternl.h>

namespace platform
{

namespace
{

using win32::Handle;

// Results are handed on in batches of this size, so a folder of a million
// files never holds a million results at once.
constexpr std::size_t kBatch = 1024;

// A link to a file (or to anything) as the folder lists it: a reparse point
// whose tag is a symbolic link.  Other reparse points of files (cloud
// placeholders, deduplicated files) are files with their own data.
bool isLinkTag(DWORD tag)
{
    return tag == IO_REPARSE_TAG_SYMLINK;
}

// Reparse points that are no file to read: sockets, and the FIFOs and
// devices the Linux subsystem makes.
bool isSpecialTag(DWORD tag)
{
    constexpr DWORD kLxFifo = 0x80000024, kLxChr = 0x80000025, kLxBlk = 0x80000026;
    return tag == IO_REPARSE_TAG_AF_UNIX || tag == kLxFifo || tag == kLxChr || tag == kLxBlk;
}

struct FolderState {
    Handle handle;
    FileIdentity id;
    std::string path; // relative to the pattern's folder, ending in "/"; empty at the top
};

FileIdentity identityOf(HANDLE h)
{
    FileIdentity id;
    if (win32::identityOfHandle(h, id.device, id.inode) != 0)
        return {};
    FILE_BASIC_INFO basic{};
    if (::GetFileInformationByHandleEx(h, FileBasicInfo, &basic, sizeof basic)) {
        win32::fromFileTime(static_cast<std::uint64_t>(basic.LastWriteTime.QuadPart), id.mtimeSec, id.mtimeNsec);
        std::uint32_t ctimeNsec = 0;
        win32::fromFileTime(static_cast<std::uint64_t>(basic.ChangeTime.QuadPart), id.ctimeSec, ctimeNsec);
        id.ctimeNsec = ctimeNsec;
    }
    return id;
}

// Fills a result from the status of the open file a link leads to; false
// when that is no plain file.
bool fillFromTarget(HANDLE h, FindResult& r)
{
    FILE_STANDARD_INFO standard{};
    FILE_ATTRIBUTE_TAG_INFO tag{};
    if (!::GetFileInformationByHandleEx(h, FileStandardInfo, &standard, sizeof standard) || standard.Directory)
        return false;
    if (::GetFileInformationByHandleEx(h, FileAttributeTagInfo, &tag, sizeof tag)
        && (tag.FileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    r.id = identityOf(h);
    if (!r.id.known())
        return false;
    r.size = standard.EndOfFile.QuadPart;
    return true;
}

class Walk
{
public:
    Walk(const ScanOptions& options, std::string mask, ScanReport& report, const FindSink& sink)
        : m_options(options), m_mask(std::move(mask)), m_report(report), m_sink(sink)
    {
    }

    bool cancelled()
    {
        if (!m_stopped && m_options.cancel && m_options.cancel->load(std::memory_order_relaxed))
            m_stopped = true;
        return m_stopped;
    }

    // Lists the files of the folder and, with subfolders, enters every
    // folder below it that is no reparse point, newest first.
    void run(FolderState top)
    {
        std::vector<FolderState> stack;
        stack.push_back(std::move(top));
        while (!stack.empty() && !cancelled()) {
            FolderState folder = std::move(stack.back());
            stack.pop_back();
            const bool isTop = folder.path.empty();
            if (!isTop) {
                bool skip = false;
                for (const FileIdentity& out : m_options.leaveOut) {
                    if (out.known() && folder.id.known() && out.device == folder.id.device
                        && out.inode == folder.id.inode) {
                        m_report.leftOut.push_back(folder.path);
                        skip = true;
                        break;
                    }
                }
                if (skip)
                    continue;
            }
            if (folder.id.known() && !m_seen.insert({folder.id.device, folder.id.inode}).second)
                continue;
            m_report.folders.emplace(folder.path, folder.id);
            std::vector<std::wstring> subfolders;
            if (!read(folder, m_options.subfolders ? &subfolders : nullptr)) {
                if (isTop)
                    m_report.folderRead = false;
                else
                    m_report.unreadable.push_back(folder.path);
                continue;
            }
            // Pushed in reverse, so the first name is entered first.
            for (auto it = subfolders.rbegin(); it != subfolders.rend(); ++it)
                enter(folder, *it, stack);
        }
        m_report.cancelled = m_stopped;
    }

private:
    void enter(const FolderState& parent, const std::wstring& wideName, std::vector<FolderState>& stack)
    {
        FolderState child;
        child.path = parent.path + win32::fromWide(wideName) + "/";
        // Relative to the parent's handle and never through a reparse point:
        // a name that became a link since it was read is not followed either.
        const int err = win32::openRelative(parent.handle.get(), wideName,
                                            FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                                            FILE_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT | FILE_OPEN_FOR_BACKUP_INTENT,
                                            child.handle);
        if (err != 0) {
            // Gone, or no longer a folder: nothing to read.  Anything else
            // (no permission, say) is a folder not read.
            if (err != ENOENT && err != ENOTDIR && err != ELOOP)
                m_report.unreadable.push_back(child.path);
            return;
        }
        FILE_ATTRIBUTE_TAG_INFO tag{};
        if (::GetFileInformationByHandleEx(child.handle.get(), FileAttributeTagInfo, &tag, sizeof tag)
            && (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
            return;
        child.id = identityOf(child.handle.get());
        stack.push_back(std::move(child));
    }

    // Reads the entries of one folder: its files to the sink, its folders
    // (when asked) into subfolders.  False when it cannot be read.
    bool read(const FolderState& folder, std::vector<std::wstring>* subfolders)
    {
        LocalDosClock& clock = m_clock;
        std::vector<FindResult> batch;
        std::vector<unsigned char> buffer(64 * 1024);
        FILE_INFO_BY_HANDLE_CLASS what = FileIdBothDirectoryRestartInfo;
        const std::size_t countStep = m_options.delayPerFile.count() > 0 ? 1 : 64;
        std::size_t uncounted = 0;
        auto count = [&] {
            if (m_options.progress && uncounted > 0)
                m_options.progress->fetch_add(uncounted, std::memory_order_relaxed);
            uncounted = 0;
        };
        for (;;) {
            if (!::GetFileInformationByHandleEx(folder.handle.get(), what, buffer.data(),
                                                static_cast<DWORD>(buffer.size()))) {
                const DWORD e = ::GetLastError();
                if (e == ERROR_NO_MORE_FILES)
                    break;
                return false;
            }
            what = FileIdBothDirectoryInfo;
            for (std::size_t off = 0;;) {
                if (cancelled())
                    break;
                const auto* e = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(buffer.data() + off);
                const std::wstring_view wideName(e->FileName, e->FileNameLength / sizeof(wchar_t));
                if (wideName != L"." && wideName != L"..")
                    entry(folder, *e, wideName, subfolders, batch, clock, uncounted, countStep, count);
                if (e->NextEntryOffset == 0)
                    break;
                off += e->NextEntryOffset;
            }
            if (cancelled())
                break;
        }
        count();
        deliver(folder.path, batch);
        return true;
    }

    template <class Count>
    void entry(const FolderState& folder, const FILE_ID_BOTH_DIR_INFO& e, std::wstring_view wideName,
               std::vector<std::wstring>* subfolders, std::vector<FindResult>& batch, LocalDosClock& clock,
               std::size_t& uncounted, std::size_t countStep, Count& count)
    {
        const DWORD attributes = e.FileAttributes;
        const bool reparse = attributes & FILE_ATTRIBUTE_REPARSE_POINT;
        // A reparse point's tag is where the extended attributes' size would be.
        const DWORD tag = reparse ? e.EaSize : 0;
        std::string name = win32::fromWide(wideName);
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
            // Junctions, mount points and links to folders are never entered.
            if (subfolders && !reparse && !matchesAny(m_options.exclude, name))
                subfolders->emplace_back(wideName);
            return;
        }
        if ((attributes & FILE_ATTRIBUTE_DEVICE) || isSpecialTag(tag))
            return;
        // Our own temporary files are half-written copies, never user files.
        if (isTemporaryName(name) || !maskMatches(m_mask, name) || matchesAny(m_options.exclude, name))
            return;
        FindResult r;
        if (reparse && isLinkTag(tag)) {
            // A link lists as the plain file it leads to, with that file's
            // size, time and identity; a dangling one or one to a folder is
            // not listed.
            Handle target;
            if (win32::openRelative(folder.handle.get(), wideName, FILE_READ_ATTRIBUTES,
                                    FILE_NON_DIRECTORY_FILE, target) != 0
                || !fillFromTarget(target.get(), r))
                return;
            r.id.viaLink = true;
        } else {
            const std::uint64_t fileId = static_cast<std::uint64_t>(e.FileId.QuadPart);
            if (fileId == 0 || fileId == ~std::uint64_t(0)) {
                // An id that needs all 128 bits (ReFS): asked of the file.
                Handle file;
                if (win32::openRelative(folder.handle.get(), wideName, FILE_READ_ATTRIBUTES,
                                        FILE_NON_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT, file) != 0
                    || win32::identityOfHandle(file.get(), r.id.device, r.id.inode) != 0)
                    return;
            } else {
                FILE_ID_128 id{};
                std::memcpy(id.Identifier, &fileId, sizeof fileId);
                // The folder's volume: its device before the high half of
                // its own id was mixed in is not known here, so the volume
                // serial is asked for once per folder.
                win32::identityFromFileId(volumeSerial(folder), id, r.id.device, r.id.inode);
            }
            win32::fromFileTime(static_cast<std::uint64_t>(e.LastWriteTime.QuadPart), r.id.mtimeSec,
                                r.id.mtimeNsec);
            std::uint32_t ctimeNsec = 0;
            win32::fromFileTime(static_cast<std::uint64_t>(e.ChangeTime.QuadPart), r.id.ctimeSec, ctimeNsec);
            r.id.ctimeNsec = ctimeNsec;
            r.size = e.EndOfFile.QuadPart;
        }
        r.longName = std::move(name);
        if (e.ShortNameLength > 0)
            r.shortName = win32::fromWide(std::wstring_view(e.ShortName, e.ShortNameLength / sizeof(wchar_t)));
        r.dosTime = clock.pack(static_cast<std::time_t>(r.id.mtimeSec));
        if (attributes & FILE_ATTRIBUTE_READONLY)
            r.attributes |= AttrReadOnly;
        if (attributes & FILE_ATTRIBUTE_HIDDEN)
            r.attributes |= AttrHidden;
        if (attributes & FILE_ATTRIBUTE_SYSTEM)
            r.attributes |= AttrSystem;
        if (attributes & FILE_ATTRIBUTE_ARCHIVE)
            r.attributes |= AttrArchive;
        batch.push_back(std::move(r));
        if (m_options.delayPerFile.count() > 0)
            std::this_thread::sleep_for(m_options.delayPerFile);
        if (++uncounted == countStep)
            count();
        if (batch.size() == kBatch)
            deliver(folder.path, batch);
    }

    std::uint64_t volumeSerial(const FolderState& folder)
    {
        if (m_serialFolder != &folder) {
            m_serialFolder = &folder;
            m_serial = 0;
            FILE_ID_INFO info{};
            BY_HANDLE_FILE_INFORMATION old{};
            if (::GetFileInformationByHandleEx(folder.handle.get(), FileIdInfo, &info, sizeof info))
                m_serial = info.VolumeSerialNumber;
            else if (::GetFileInformationByHandle(folder.handle.get(), &old))
                m_serial = old.dwVolumeSerialNumber;
        }
        return m_serial;
    }

    void deliver(std::string_view folder, std::vector<FindResult>& batch)
    {
        if (batch.empty())
            return;
        m_sink(folder, batch);
        batch.clear();
    }

    const ScanOptions& m_options;
    std::string m_mask;
    ScanReport& m_report;
    const FindSink& m_sink;
    std::set<std::pair<std::uint64_t, std::uint64_t>> m_seen;
    bool m_stopped = false;
    // One clock a scan: its cache of local offsets spares the time-zone
    // rules nearly every file.  Not a thread_local: under Wine, one with a
    // destructor (run as its thread ends) was seen to break the C library's
    // locale for the whole process.
    LocalDosClock m_clock;
    const FolderState* m_serialFolder = nullptr;
    std::uint64_t m_serial = 0;
};

// Opens the folder of a pattern, following a link there (the user named it).
Handle openTop(const std::string& folder)
{
    return Handle(::CreateFileW(win32::longPath(folder).c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

} // namespace

void DirectoryFinder::scanFolder(const PatternParts& parts, const ScanOptions& options, ScanReport& report,
                                 const FindSink& sink)
{
    FolderState top;
    top.handle = openTop(parts.folder);
    if (!top.handle.valid())
        return;
    top.id = identityOf(top.handle.get());
    report.folder = top.id;
    report.folderRead = true;
    Walk walk(options, parts.mask, report, sink);
    walk.run(std::move(top));
}

FileIdentity DirectoryFinder::folderOf(const std::string& pattern)
{
    const Handle h = openTop(splitPattern(pattern).folder);
    return h.valid() ? identityOf(h.get()) : FileIdentity{};
}

} // namespace platform
