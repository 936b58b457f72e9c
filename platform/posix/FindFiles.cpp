#include "FindFiles.h"

#include "CaseFold.h"
#include "Cores.h"
#include "DosTime.h"
#include "TemporaryFiles.h"
#include "UserFolders.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <set>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>

namespace platform
{

namespace
{

// The entries of one folder that may be listed, their names kept in one
// buffer (each ending in NUL) so that a large folder costs little more than
// its names.
struct Candidates {
    std::string names;
    std::vector<std::uint32_t> offset;
    std::vector<unsigned char> type;

    std::size_t size() const { return offset.size(); }
    const char* name(std::size_t i) const { return names.data() + offset[i]; }
    void add(std::string_view name, unsigned char t)
    {
        offset.push_back(static_cast<std::uint32_t>(names.size()));
        names.append(name);
        names.push_back('\0');
        type.push_back(t);
    }
};

// Results are handed on in batches of this size, so a folder of a million
// files never holds a million results at once.
constexpr std::size_t kBatch = 256;

struct linux_dirent64 {
    std::uint64_t d_ino;
    std::int64_t d_off;
    unsigned short d_reclen;
    unsigned char d_type;
    char d_name[];
};

// Everything one scan shares between its threads.
struct ScanState {
    ScanState(const ScanOptions& o, std::string m, ScanReport& r, const FindSink& s)
        : options(o), mask(std::move(m)), report(r), sink(s)
    {
    }
    const ScanOptions& options;
    std::string mask;
    ScanReport& report;
    const FindSink& sink;
    std::mutex mutex; // guards the sink, the report and seen
    std::set<std::pair<std::uint64_t, std::uint64_t>> seen;
    std::atomic<bool> stopped{false};
    // One clock for all the threads: its table of local offsets spares the
    // time-zone code (and its lock) nearly every call.
    LocalDosClock clock;

    bool cancelled()
    {
        if (!stopped.load(std::memory_order_relaxed) && options.cancel &&
            options.cancel->load(std::memory_order_relaxed))
            stopped.store(true, std::memory_order_relaxed);
        return stopped.load(std::memory_order_relaxed);
    }
    void deliver(std::string_view folder, std::vector<FindResult>& batch)
    {
        if (batch.empty())
            return;
        const std::lock_guard lock(mutex);
        sink(folder, batch);
        batch.clear();
    }
};

// The entry itself, a link, can be looked at in its folder.
bool linkVisible(int dirFd, const char* name)
{
    struct statx sx;
    return statx(dirFd, name, AT_NO_AUTOMOUNT | AT_SYMLINK_NOFOLLOW, STATX_TYPE, &sx) == 0;
}

// Stats the candidates of [begin, end) and hands on those that are regular
// files, a batch at a time.  denied is set when a statx is refused: the
// folder can be listed but not searched.
void statRange(ScanState& scan, int dirFd, std::string_view folder, const Candidates& candidates,
               std::size_t begin, std::size_t end, std::atomic<bool>& denied)
{
    std::vector<FindResult> batch;
    batch.reserve(std::min(end - begin, kBatch));
    // Files found are counted a few at a time (each file when the scan is
    // slowed), so a watcher sees the count move on a slow disk too.
    const std::size_t countStep = scan.options.delayPerFile.count() > 0 ? 1 : 64;
    std::size_t uncounted = 0;
    auto count = [&] {
        if (scan.options.progress && uncounted > 0)
            scan.options.progress->fetch_add(uncounted, std::memory_order_relaxed);
        uncounted = 0;
    };
    for (std::size_t i = begin; i < end; ++i) {
        // Looked at before every file: on a slow share one statx may take
        // milliseconds, and a stop must not wait for hundreds of them.
        if (scan.cancelled())
            return;
        const char* name = candidates.name(i);
        const unsigned char type = candidates.type[i];
        struct statx sx;
        constexpr unsigned kWanted = STATX_TYPE | STATX_MODE | STATX_SIZE | STATX_MTIME | STATX_CTIME | STATX_INO;
        bool viaLink = type == DT_LNK;
        if (type == DT_UNKNOWN) {
            // The file system does not say what the entry is: ask without
            // following, so that a link is known as one.
            if (statx(dirFd, name, AT_NO_AUTOMOUNT | AT_SYMLINK_NOFOLLOW, kWanted, &sx) != 0) {
                if (errno == EACCES)
                    denied = true;
                continue;
            }
            viaLink = S_ISLNK(sx.stx_mode);
        }
        // statx never opens the entry, so a FIFO or device cannot block us.
        // Links are followed: a link to a regular file lists as that file, a
        // link to a folder is neither listed nor entered.
        if ((type != DT_UNKNOWN || viaLink) && statx(dirFd, name, AT_NO_AUTOMOUNT, kWanted, &sx) != 0) {
            // A link refused because its file lies in a folder we may not
            // search leads nowhere for us, as a dangling link; only a refusal
            // of the entry itself means this folder cannot be searched.
            if (errno == EACCES && !(viaLink && linkVisible(dirFd, name)))
                denied = true;
            continue; // vanished since the listing, or a dangling link
        }
        if (!S_ISREG(sx.stx_mode))
            continue;
        FindResult& r = batch.emplace_back();
        r.id.device = static_cast<DeviceNumber>(makedev(sx.stx_dev_major, sx.stx_dev_minor));
        r.id.inode = sx.stx_ino;
        r.id.mtimeSec = sx.stx_mtime.tv_sec;
        r.id.mtimeNsec = sx.stx_mtime.tv_nsec;
        r.id.ctimeSec = sx.stx_ctime.tv_sec;
        r.id.ctimeNsec = sx.stx_ctime.tv_nsec;
        r.id.viaLink = viaLink;
        r.longName = name;
        r.size = static_cast<std::int64_t>(sx.stx_size);
        r.dosTime = scan.clock.pack(static_cast<std::time_t>(sx.stx_mtime.tv_sec));
        if (!(sx.stx_mode & S_IWUSR))
            r.attributes |= AttrReadOnly;
        if (name[0] == '.')
            r.attributes |= AttrHidden;
        if (scan.options.delayPerFile.count() > 0)
            std::this_thread::sleep_for(scan.options.delayPerFile);
        if (++uncounted == countStep)
            count();
        if (batch.size() == kBatch)
            scan.deliver(folder, batch);
    }
    count();
    scan.deliver(folder, batch);
}

// Reads the names of a folder: the files that may be listed go to onBlock a
// block at a time, as each buffer of entries is read, so that they can be
// stat'ed while the rest is read; the subfolders to enter (when folders is
// given) into folders.  False when the folder cannot be read.  denied is set
// when an entry could not be looked at for want of permission: the folder
// can be listed but not searched.
template <typename OnBlock>
bool readFolder(ScanState& scan, int dirFd, const OnBlock& onBlock, std::vector<std::string>* folders, bool& denied)
{
    alignas(8) char buf[1 << 15];
    Candidates files;
    auto handOn = [&] {
        if (files.size() > 0)
            onBlock(std::move(files));
        files = Candidates{};
    };
    for (;;) {
        const long got = ::syscall(SYS_getdents64, dirFd, buf, sizeof buf);
        if (got < 0) {
            handOn();
            return false;
        }
        if (got == 0 || scan.cancelled()) {
            handOn();
            return true;
        }
        for (long off = 0; off < got;) {
            const auto* e = reinterpret_cast<const linux_dirent64*>(buf + off);
            off += e->d_reclen;
            const std::string_view name(e->d_name);
            if (name == "." || name == "..")
                continue;
            unsigned char t = e->d_type;
            if (t == DT_UNKNOWN && folders) {
                // Whether it is a folder decides whether it is entered.
                struct statx sx;
                if (statx(dirFd, e->d_name, AT_NO_AUTOMOUNT | AT_SYMLINK_NOFOLLOW, STATX_TYPE, &sx) != 0) {
                    if (errno == EACCES)
                        denied = true;
                    continue;
                }
                t = S_ISDIR(sx.stx_mode) ? DT_DIR : S_ISLNK(sx.stx_mode) ? DT_LNK
                    : S_ISREG(sx.stx_mode)                         ? DT_REG
                                                                   : DT_FIFO;
            }
            if (t == DT_DIR) {
                if (folders && !matchesAny(scan.options.exclude, name))
                    folders->emplace_back(name);
                continue;
            }
            // The entry type spares a stat for special files.
            if (t != DT_REG && t != DT_LNK && t != DT_UNKNOWN)
                continue;
            // Our own temporary files are half-written copies, never user files.
            if (isTemporaryName(name) || !maskMatches(scan.mask, name) || matchesAny(scan.options.exclude, name))
                continue;
            files.add(name, t);
        }
        handOn();
    }
}

// The identity of an open folder; mountRoot (when given) is set when the
// folder is the root of a mount.
FileIdentity folderIdentity(int fd, bool* mountRoot = nullptr)
{
    FileIdentity id;
    struct statx sx;
    if (statx(fd, "", AT_EMPTY_PATH | AT_NO_AUTOMOUNT, STATX_INO | STATX_MTIME, &sx) == 0) {
        id.device = static_cast<DeviceNumber>(makedev(sx.stx_dev_major, sx.stx_dev_minor));
        id.inode = sx.stx_ino;
        id.mtimeSec = sx.stx_mtime.tv_sec;
        id.mtimeNsec = sx.stx_mtime.tv_nsec;
        if (mountRoot)
            *mountRoot = (sx.stx_attributes_mask & sx.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
    }
    return id;
}

// The most mount roots a round of the walk holds for the next one: a
// quarter of the files the process may open, at most 256.
std::size_t maxHeldMountRoots()
{
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 16;
    if (limit.rlim_cur == RLIM_INFINITY)
        return 256;
    return std::min<std::size_t>(256, static_cast<std::size_t>(limit.rlim_cur / 4));
}

// A folder of a subfolder walk.  Its descriptor stays open while subfolders
// of it wait to be opened, and is closed with the last of them.
struct OpenFolder {
    int fd = -1;
    std::string path; // relative to the pattern's folder, ending in "/"; empty at the top
    OpenFolder(int f, std::string p) : fd(f), path(std::move(p)) {}
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;
    ~OpenFolder() { ::close(fd); }
};

struct PendingFolder {
    std::shared_ptr<OpenFolder> parent;
    std::string name;
};

// A folder being read and stat'ed.  Its subfolders are entered only when
// every file of it has been looked at: a folder that can be listed but not
// searched is reported, and nothing below it entered.
struct FolderWork {
    std::shared_ptr<OpenFolder> open;
    bool top = false;
    std::vector<std::string> subfolders;
    std::atomic<bool> denied{false};
    std::atomic<std::size_t> outstanding{1}; // blocks not yet stat'ed, and the reader
};

// Names of one folder, handed by its reader to the threads that stat them.
struct Block {
    std::shared_ptr<FolderWork> folder;
    Candidates names;
};

// The threads of one scan.  Each folder is read by one of them, a buffer of
// entries at a time, and every buffer goes at once to a queue from which
// all of them take blocks to stat, so statx starts while the folder is
// still being read.  With subfolders the folders wait on one stack (the
// newest first, which keeps few parents open); a thread takes a folder when
// fewer blocks than threads wait, a block otherwise.
class ScanPool
{
public:
    ScanPool(ScanState& scan, unsigned threads) : m_scan(scan), m_threads(threads), m_maxHeld(maxHeldMountRoots()) {}

    // Scans the folder top, and with subfolders the tree below it.  A folder
    // that is the root of a mount may be a folder met on another path too (a
    // bind mount); such folders wait until the walk without them is done and
    // are then walked one at a time in path order, so which path lists a
    // folder met twice never depends on the threads' timing.
    void run(std::shared_ptr<OpenFolder> top)
    {
        std::vector<std::shared_ptr<OpenFolder>> roots;
        roots.push_back(std::move(top));
        while (!roots.empty()) {
            for (auto& root : roots) {
                if (m_scan.cancelled())
                    return;
                walkFrom(std::move(root));
            }
            roots = std::move(m_mountRoots);
            m_mountRoots.clear();
            std::sort(roots.begin(), roots.end(), [](const auto& a, const auto& b) { return a->path < b->path; });
        }
    }

private:
    void walkFrom(std::shared_ptr<OpenFolder> root)
    {
        // The others wait for the blocks this thread reads from the root.
        m_busy = 1;
        std::vector<std::thread> threads;
        for (unsigned t = 1; t < m_threads; ++t)
            threads.emplace_back([this] { work(); });
        visit(std::move(root), false);
        done();
        work();
        for (auto& t : threads)
            t.join();
    }

    // One piece of work in hand is over.
    void done()
    {
        const std::lock_guard lock(m_mutex);
        if (--m_busy == 0 && m_pending.empty() && m_blocks.empty())
            m_wake.notify_all();
    }

    void work()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return !m_blocks.empty() || !m_pending.empty() || m_busy == 0; });
            if (m_blocks.empty() && m_pending.empty())
                return; // nothing waits and nobody can add more
            ++m_busy;
            if (!m_blocks.empty() && (m_pending.empty() || m_blocks.size() >= m_threads)) {
                Block block = std::move(m_blocks.front());
                m_blocks.pop_front();
                lock.unlock();
                stat(std::move(block));
            } else {
                PendingFolder next = std::move(m_pending.back());
                m_pending.pop_back();
                lock.unlock();
                enter(std::move(next));
            }
            lock.lock();
            if (--m_busy == 0 && m_pending.empty() && m_blocks.empty())
                m_wake.notify_all();
        }
    }

    void unreadable(std::string path)
    {
        const std::lock_guard lock(m_scan.mutex);
        m_scan.report.unreadable.push_back(std::move(path));
    }

    void enter(PendingFolder pending)
    {
        if (m_scan.cancelled())
            return;
        std::string path = pending.parent->path + pending.name + "/";
        // O_NOFOLLOW: a name that became a link since it was read is not
        // followed either.
        const int fd = ::openat(pending.parent->fd, pending.name.c_str(),
                                O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        pending.parent.reset();
        if (fd < 0) {
            // Gone, or no longer a folder: nothing to read.  Anything else
            // (no permission, too many open files) is a folder not read.
            if (errno != ENOENT && errno != ENOTDIR && errno != ELOOP)
                unreadable(std::move(path));
            return;
        }
        visit(std::make_shared<OpenFolder>(fd, std::move(path)), true);
    }

    void stat(Block block)
    {
        FolderWork& folder = *block.folder;
        std::atomic<bool> denied{false};
        statRange(m_scan, folder.open->fd, folder.open->path, block.names, 0, block.names.size(), denied);
        if (denied)
            folder.denied = true;
        finish(std::move(block.folder));
    }

    // One block of a folder, or its reading, is over; after the last the
    // folder's subfolders are queued.
    void finish(std::shared_ptr<FolderWork> folder)
    {
        if (folder->outstanding.fetch_sub(1, std::memory_order_acq_rel) != 1)
            return;
        if (folder->denied && !folder->top) {
            // Listed but not searchable: what lies below cannot be entered.
            unreadable(folder->open->path);
            return;
        }
        if (folder->subfolders.empty() || m_scan.cancelled())
            return;
        {
            const std::lock_guard lock(m_mutex);
            for (auto& name : folder->subfolders)
                m_pending.push_back({folder->open, std::move(name)});
        }
        m_wake.notify_all();
    }

    // Reads one folder, handing its files on in blocks, and queues its
    // subfolders once they are all looked at.  With holdMountRoots, a folder
    // that is the root of a mount is kept for a later round instead.
    void visit(std::shared_ptr<OpenFolder> open, bool holdMountRoots)
    {
        bool mountRoot = false;
        const FileIdentity id = folderIdentity(open->fd, &mountRoot);
        if (mountRoot && holdMountRoots) {
            // Each held folder keeps its descriptor open: past a share of
            // what the process may open (a tree full of mounts) the rest are
            // read at once.
            const std::lock_guard lock(m_mutex);
            if (m_mountRoots.size() < m_maxHeld) {
                m_mountRoots.push_back(std::move(open));
                return;
            }
        }
        {
            // A folder met again (a bind mount of a folder inside itself)
            // is not entered twice, nor one the options leave out.
            const std::lock_guard lock(m_scan.mutex);
            if (!open->path.empty() && id.known()) {
                for (const FileIdentity& out : m_scan.options.leaveOut) {
                    if (out.known() && out.device == id.device && out.inode == id.inode) {
                        m_scan.report.leftOut.push_back(open->path);
                        return;
                    }
                }
            }
            if (!m_scan.seen.insert({id.device, id.inode}).second)
                return;
            m_scan.report.folders.emplace(open->path, id);
        }
        auto folder = std::make_shared<FolderWork>();
        folder->top = open->path.empty();
        folder->open = std::move(open);
        bool denied = false;
        auto onBlock = [&](Candidates&& names) {
            folder->outstanding.fetch_add(1, std::memory_order_relaxed);
            {
                const std::lock_guard lock(m_mutex);
                m_blocks.push_back({folder, std::move(names)});
            }
            m_wake.notify_one();
        };
        std::vector<std::string>* subfolders = m_scan.options.subfolders ? &folder->subfolders : nullptr;
        if (!readFolder(m_scan, folder->open->fd, onBlock, subfolders, denied)) {
            if (folder->top)
                m_scan.report.folderRead = false;
            else
                folder->denied = true; // reported as a folder not read once its blocks are done
            folder->subfolders.clear();
        }
        if (denied)
            folder->denied = true;
        finish(std::move(folder));
    }

    ScanState& m_scan;
    const unsigned m_threads;
    std::mutex m_mutex; // guards m_pending, m_blocks and m_busy
    std::condition_variable m_wake;
    std::vector<PendingFolder> m_pending;
    std::deque<Block> m_blocks;
    unsigned m_busy = 0;
    std::vector<std::shared_ptr<OpenFolder>> m_mountRoots; // for the next round, guarded by m_mutex
    const std::size_t m_maxHeld;
};

unsigned scanThreads()
{
    return std::min(usableCores(), 8u);
}

} // namespace

void DirectoryFinder::scanFolder(const PatternParts& parts, const ScanOptions& options, ScanReport& report,
                                 const FindSink& sink)
{
    const std::string folder = parts.folder.empty() ? std::string(".") : parts.folder;
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return;
    report.folder = folderIdentity(dirFd);
    report.folderRead = true;
    report.folders.emplace(std::string(), report.folder);
    ScanState state(options, parts.mask, report, sink);
    ScanPool(state, scanThreads()).run(std::make_shared<OpenFolder>(dirFd, std::string()));
    report.cancelled = state.cancelled();
}

FileIdentity DirectoryFinder::folderOf(const std::string& pattern)
{
    const PatternParts parts = splitPattern(pattern);
    const std::string folder = parts.folder.empty() ? std::string(".") : parts.folder;
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return {};
    const FileIdentity id = folderIdentity(fd);
    ::close(fd);
    return id;
}

} // namespace platform
