#pragma once
// The open file and what the file operations read and write through it
// (read, write, kernel copy, flushes of a file and of a whole file system,
// permission bits, modification times, file identity), the file-call hook,
// and the few calls on whole paths that remain for status and the utility
// routines; the commands' calls relative to checked folders are in
// HeldFolder.h.  Every call reports failure as an errno value
// (0 for success) and passes through one hook, so that tests can observe the
// calls and inject faults that a real file system will not give on demand.

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace platform {

enum class FileOp {
    OpenRead,
    OpenReadWrite,
    OpenWrite,  // an existing file opened for writing in place
    Create,     // exclusive create of a new file
    CreateTemp, // exclusive create of a new file under a generated name
    Lock,       // advisory lock of an open file
    Read,
    Write,
    CopyRange, // kernel copy (copy_file_range)
    Sync,
    SyncFileSystem, // every written block of one file system to the device
    Truncate,
    Close,
    Link,            // a new name for a file, failing with EEXIST when taken
    Rename,          // replacing an existing target
    RenameNoReplace, // failing with EEXIST when the target exists
    Remove,
    Chmod,
    SetTime,
    Trash,
    ReadBack, // a written file opened again to be read back from the device
    OpenFolder, // a folder opened on a file's way (HeldFolder.h)
    Status,     // a name looked at in a held folder
    Exchange,   // two names swapping their files
    MakeFolder,
};

// One call as the hook sees it.  offset and length describe reads, writes
// and kernel copies (offset -1: at the current position); data is the written
// bytes.  target is the new name of a rename, and for a read-back the name
// through which the written file is opened again.
struct FileOpEvent {
    FileOpEvent(FileOp o, std::string_view p) : op(o), path(p) {}
    FileOp op;
    std::string_view path;
    std::int64_t offset = -1;
    std::size_t length = 0;
    const unsigned char* data = nullptr;
    std::string_view target;
};

// Returns the errno value to fail the call with, or 0 to let it run.  Calls
// made on several threads reach the hook one at a time.
using FileOpHook = std::function<int(const FileOpEvent&)>;
// Installs the hook (an empty function removes it); returns the previous one.
FileOpHook setFileOpHook(FileOpHook hook);
// Runs the installed hook for a call; the error to fail it with, or 0.
int runFileOpHook(const FileOpEvent& event);
// The same for a call told by its kind, path and target alone.
int runFileOpHook(FileOp op, std::string_view path, std::string_view target = {});

// An open file; closes itself.  Keeps the path it was opened under for the hook.
struct FileStatus;

class File {
public:
    File() = default;
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File();

    // Takes over an open descriptor, named path for the hook.
    static File adopt(int fd, std::string path);

    bool isOpen() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    const std::string& path() const { return m_path; }

    // Opens a regular file for reading, following links; something else put
    // in its place (a FIFO, say) is never waited on and gives EINVAL.
    // status, when given, is the open file's.
    static int openRead(const std::string& path, File& out, FileStatus* status = nullptr);
    // Opens an existing regular file for reading and writing, never through a
    // symbolic link (ELOOP for a link).
    static int openReadWriteNoFollow(const std::string& path, File& out);
    // Creates a new file with a unique name made of prefix, six generated
    // characters and suffix, mode 0600; out.path() is its full name.
    static int createTemp(const std::string& prefix, const std::string& suffix, File& out);
    // Takes the exclusive advisory lock without waiting (EWOULDBLOCK: held).
    int tryLock();
    // Opens the file written through this one again for reading from the
    // device rather than from the page cache: with O_DIRECT where the file
    // system takes it (such a read writes the range's dirty pages out
    // first), otherwise once its data is flushed and its cached pages are
    // dropped.  direct() tells which.
    int openReadBack(File& out) const;
    // The file reads past the page cache: buffers, offsets and lengths of
    // reads must be multiples of kDirectAlignment.
    bool direct() const { return m_direct; }
    static constexpr std::size_t kDirectAlignment = 4096;

    // Bytes read (0 at the end) or -errno.
    std::int64_t read(void* buffer, std::size_t size);
    // Reads up to size bytes at offset, short only at the end of the file
    // (for a direct() file, one read: it is short only there); bytes read
    // or -errno.
    std::int64_t readAt(void* buffer, std::size_t size, std::int64_t offset);
    // Writes all bytes at the current position, or at offset when it is >= 0.
    int writeAll(const void* data, std::size_t size, std::int64_t offset = -1);
    // Copies up to size bytes from the current position of from to the current
    // position of this file in the kernel; bytes copied (0 at the end of from)
    // or -errno.
    std::int64_t copyRangeFrom(File& from, std::size_t size);
    // Tells the system the file will be read from start to end, so that it
    // reads ahead further; a hint only.
    void adviseSequential();
    // Asks the system to start writing the range's dirty pages to the device
    // now, without waiting: a later flush then has less left to wait for.  A
    // hint only (no durability, no hook).
    void startWriteback(std::int64_t offset, std::int64_t length);
    int sync();
    // Flushes the whole file system holding this file (syncfs).
    int syncFileSystem();
    int truncate(std::int64_t size);
    // Size in bytes, or -errno.
    std::int64_t size() const;
    // The open file's status; 0 or errno.
    int status(FileStatus& out) const;
    int setPermissions(unsigned mode);
    // Sets the modification time; the access time is left alone.
    int setModificationTime(const timespec& mtime);
    int close();

private:
    static int openExistingNoFollow(FileOp op, int access, const std::string& path, File& out);
    friend class ReadQueue;
    int m_fd = -1;
    bool m_direct = false;
    std::string m_path;
};

// Reads (as readAt) that run on threads of the queue while the caller goes
// on, so that the device has several reads to work on and the caller can
// compare what came in meanwhile.  The hook runs on the caller's thread when
// a read starts.  A thread starts when a read finds none free, up to the
// queue's count; they end with the queue, which waits for the reads still
// running.
class ReadQueue {
public:
    struct Job;
    using Ticket = std::shared_ptr<Job>;
    explicit ReadQueue(unsigned threads) : m_threadCount(threads) {}
    ~ReadQueue();
    ReadQueue(const ReadQueue&) = delete;
    ReadQueue& operator=(const ReadQueue&) = delete;
    // Starts a read into buffer, which must stay until it is waited for.
    Ticket start(File& file, void* buffer, std::size_t size, std::int64_t offset);
    // Waits for the read: bytes read or -errno; 0 for an empty ticket, and
    // the ticket is emptied.
    std::int64_t wait(Ticket& ticket);

private:
    void work();
    unsigned m_threadCount;
    std::vector<std::thread> m_threads;
    std::mutex m_mutex;
    std::condition_variable m_queued, m_finished;
    std::deque<Ticket> m_jobs;
    std::size_t m_idle = 0; // threads waiting for a read
    bool m_stop = false;
};

// What the operations read of a file.  Links are followed unless asked not to.
struct FileStatus {
    bool exists = false;
    bool regular = false;
    bool directory = false;
    bool symlink = false; // only from statusNoFollow
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::uint64_t links = 0; // names the file has (hard links)
    unsigned mode = 0;       // permission bits, mode & 07777
    timespec mtime{};
    timespec ctime{}; // the last change of the file's data or status
};
// errno of the stat (ENOENT for a missing file), status filled on success.
int fileStatus(const std::string& path, FileStatus& status);
int fileStatusNoFollow(const std::string& path, FileStatus& status);

// The directories of two folder fields lie on one file system (same st_dev).
// False when either cannot be examined.
bool sameFileSystem(const std::string& directoryA, const std::string& directoryB);

// Flushes the whole file system holding the folder (syncfs): data, inodes and
// folder entries written by anyone reach the device.  A folder that cannot
// be read flushes every file system (sync).
int syncFileSystem(const std::string& directory);
int setModificationTime(const std::string& path, const timespec& mtime);

// Raises the number of files the process may hold open towards wanted
// where the system limits it; the number it may hold open now,
// kNoOpenFileLimit, or 0 when the limit cannot be read.
constexpr std::uint64_t kNoOpenFileLimit = UINT64_MAX;
std::uint64_t raiseOpenFileLimit(std::uint64_t wanted);

// A folder that can be read: opened and its names looked up.  0 or errno.
int checkReadableFolder(const std::string& path);
// The path names a folder (a link to one included).
bool isFolder(const std::string& path);

// Memory aligned for reads past the cache (alignment a power of two);
// nullptr when there is none.  Freed by freeAligned.
unsigned char* allocateAligned(std::size_t alignment, std::size_t size);
void freeAligned(unsigned char* p);
struct AlignedFree {
    void operator()(unsigned char* p) const { freeAligned(p); }
};
using AlignedBuffer = std::unique_ptr<unsigned char, AlignedFree>;

// The process's file creation mask, read once.
unsigned creationMask();
// The permission bits cp gives a new copy of a file with mode sourceMode: the
// source's bits under the umask, always writable by the owner.
unsigned newFileMode(unsigned sourceMode);

// The path made absolute against the working folder (no link resolving).
std::string absolutePath(const std::string& path);
// The two paths name the same full path, character for character.
bool samePath(const std::string& a, const std::string& b);
// The user's temporary folder: $TMPDIR when set and not empty, else /tmp.
std::string temporaryFolder();
// The folder part of a path, up to and including its last "/" (empty: none).
std::string directoryPart(std::string_view path);
// The name after the last "/".
std::string namePart(std::string_view path);

} // namespace platform
