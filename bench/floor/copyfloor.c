/* The least a durable copy of many small files must do, on T threads.  Copies
 * every regular file of the folder SRC into the existing folder DST, in
 * groups of up to GROUP files; the T threads share a group's files.  Per file:
 *   openat the source (O_NOFOLLOW), fstat it (size, mode, times),
 *   open an unnamed file in DST (O_TMPFILE, with the source's permission
 *   bits), copy_file_range until its size, futimens, close the source;
 * then, once every file of the group is written, one syncfs, so no name is
 * ever given to a file whose data is not on the device; then each file gets
 * its name (linkat of the descriptor, through /proc/self/fd where the process
 * may not link a descriptor itself) and is closed; after the last group one
 * more syncfs puts the names on the device.  Eight calls a file (two opens,
 * fstat, copy_file_range, futimens, linkat, two closes), one flush a group
 * and one at the end.  Where DST's file system has no O_TMPFILE the file is
 * made under a hidden temporary name and renamed over its own name instead.
 * The mode is set at the unnamed file's creation (the umask is cleared), so
 * no fchmod is needed.  An existing name in DST is an error, as is anything
 * that fails; the program prints nothing else.
 *   zelvaran-copyfloor [-t THREADS] [-g GROUP] SRC DST                      */
#define _GNU_SOURCE
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

struct item {
    char *name;
    int fd; /* the written file, until it has its name */
};

static int srcFd, dstFd, threads = 1, tmpfileWorks = 1, linkByFd = 1;
static long groupSize = 16384;
static struct item *items;
static long count, groupFrom, groupTo, next;
static int failed;
static pthread_barrier_t barrier;

static void fail(const char *what, const char *name)
{
    fprintf(stderr, "%s %s: %s\n", what, name, strerror(errno));
    __atomic_store_n(&failed, 1, __ATOMIC_RELAXED);
}

static long take(void) { return __atomic_fetch_add(&next, 1, __ATOMIC_RELAXED); }

static void tempName(char *out, size_t size, long i) { snprintf(out, size, ".copyfloor-%ld.tmp", i); }

/* Writes one file of the group into DST without its final name. */
static void copyOne(long i)
{
    struct item *it = &items[i];
    it->fd = -1;
    int in = openat(srcFd, it->name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0)
        return fail("open", it->name);
    struct stat st;
    if (fstat(in, &st) != 0) {
        close(in);
        return fail("fstat", it->name);
    }
    int out = -1;
    if (tmpfileWorks) {
        out = openat(dstFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, st.st_mode & 07777);
    } else {
        char tmp[64];
        tempName(tmp, sizeof tmp, i);
        out = openat(dstFd, tmp, O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, st.st_mode & 07777);
    }
    if (out < 0) {
        close(in);
        return fail("create", it->name);
    }
    for (off_t done = 0; done < st.st_size;) {
        ssize_t n = copy_file_range(in, NULL, out, NULL, (size_t)(st.st_size - done), 0);
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            close(in);
            close(out);
            return fail("copy", it->name);
        }
        done += n;
    }
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    if (futimens(out, times) != 0)
        fail("futimens", it->name);
    close(in);
    it->fd = out;
}

/* Gives a written file its name and closes it. */
static void nameOne(long i)
{
    struct item *it = &items[i];
    if (it->fd < 0)
        return;
    int rc;
    if (!tmpfileWorks) {
        char tmp[64];
        tempName(tmp, sizeof tmp, i);
        rc = renameat2(dstFd, tmp, dstFd, it->name, RENAME_NOREPLACE);
    } else {
        rc = -1;
        if (__atomic_load_n(&linkByFd, __ATOMIC_RELAXED)) {
            rc = linkat(it->fd, "", dstFd, it->name, AT_EMPTY_PATH);
            if (rc != 0 && errno == ENOENT)
                __atomic_store_n(&linkByFd, 0, __ATOMIC_RELAXED);
        }
        if (rc != 0 && !__atomic_load_n(&linkByFd, __ATOMIC_RELAXED)) {
            char self[64];
            snprintf(self, sizeof self, "/proc/self/fd/%d", it->fd);
            rc = linkat(AT_FDCWD, self, dstFd, it->name, AT_SYMLINK_FOLLOW);
        }
    }
    if (rc != 0)
        fail("link", it->name);
    close(it->fd);
}

static void *work(void *unused)
{
    (void)unused;
    for (;;) {
        for (long i; (i = take()) < groupTo;)
            copyOne(i);
        /* The first thread past the barrier flushes the group's data. */
        if (pthread_barrier_wait(&barrier) == PTHREAD_BARRIER_SERIAL_THREAD) {
            if (syncfs(dstFd) != 0)
                fail("syncfs", "");
            next = groupFrom;
        }
        pthread_barrier_wait(&barrier);
        for (long i; (i = take()) < groupTo;)
            nameOne(i);
        if (pthread_barrier_wait(&barrier) == PTHREAD_BARRIER_SERIAL_THREAD) {
            groupFrom = groupTo;
            groupTo = groupFrom + groupSize < count ? groupFrom + groupSize : count;
            next = groupFrom;
        }
        pthread_barrier_wait(&barrier);
        if (groupFrom >= count)
            return NULL;
    }
}

int main(int argc, char **argv)
{
    int opt;
    while ((opt = getopt(argc, argv, "t:g:")) != -1) {
        if (opt == 't')
            threads = atoi(optarg);
        else if (opt == 'g')
            groupSize = atol(optarg);
        else
            break;
    }
    if (argc - optind != 2 || threads < 1 || groupSize < 1) {
        fprintf(stderr, "usage: %s [-t THREADS] [-g GROUP] SRC DST\n", argv[0]);
        return 2;
    }
    umask(0);
    /* A group's written files stay open until they have their names. */
    struct rlimit rl;
    if (getrlimit(RLIMIT_NOFILE, &rl) == 0 && rl.rlim_cur < rl.rlim_max) {
        rl.rlim_cur = rl.rlim_max;
        setrlimit(RLIMIT_NOFILE, &rl);
    }
    srcFd = open(argv[optind], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    dstFd = open(argv[optind + 1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (srcFd < 0 || dstFd < 0) {
        perror(srcFd < 0 ? argv[optind] : argv[optind + 1]);
        return 1;
    }
    /* The list of regular files, read once. */
    DIR *dir = fdopendir(dup(srcFd));
    if (!dir) {
        perror(argv[optind]);
        return 1;
    }
    long cap = 0;
    for (struct dirent *d; (d = readdir(dir));) {
        if (d->d_type != DT_REG)
            continue;
        if (count == cap) {
            cap = cap ? cap * 2 : 1024;
            items = realloc(items, (size_t)cap * sizeof *items);
            if (!items)
                return 1;
        }
        items[count++].name = strdup(d->d_name);
    }
    closedir(dir);
    /* Whether DST's file system makes unnamed files. */
    int probe = openat(dstFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (probe >= 0)
        close(probe);
    else
        tmpfileWorks = 0;
    groupTo = groupSize < count ? groupSize : count;
    pthread_barrier_init(&barrier, NULL, (unsigned)threads);
    pthread_t *ids = calloc((size_t)threads, sizeof *ids);
    int started = 1;
    for (; count > 0 && started < threads; ++started)
        if (pthread_create(&ids[started], NULL, work, NULL) != 0) {
            perror("pthread_create");
            return 1;
        }
    if (count > 0)
        work(NULL);
    for (int i = 1; i < started; ++i)
        pthread_join(ids[i], NULL);
    if (syncfs(dstFd) != 0)
        fail("syncfs", argv[optind + 1]);
    for (long i = 0; i < count; ++i)
        free(items[i].name);
    free(items);
    free(ids);
    return failed;
}
