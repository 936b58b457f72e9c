/* The least a scan of folders must do on T threads: each folder is read with
 * getdents64 by one thread at a time, and every buffer it reads (a block of
 * entries) goes at once to a queue from which all T threads take blocks and
 * statx each entry (type, size, time), so statx starts while the folder is
 * still being read.  With -r the reader also opens each subfolder (openat
 * below its parent, links not followed) as it meets it and puts it on a
 * shared stack of folders still to read.  A thread takes a folder when fewer
 * blocks than threads wait, a block otherwise.  Prints nothing.
 *   zelvaran-scanfloor-mt [-r] [-t THREADS] [-b BLOCK_BYTES] DIR...
 * THREADS defaults to 1, BLOCK_BYTES (the getdents64 buffer) to 32768.     */
#define _GNU_SOURCE
#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

struct linux_dirent64 {
    uint64_t d_ino;
    int64_t d_off;
    unsigned short d_reclen;
    unsigned char d_type;
    char d_name[];
};

/* An open folder; closed when its reader and all its blocks are done. */
struct folder {
    int fd;
    int refs; /* guarded by lock */
    struct folder *next; /* on the stack of folders to read */
};

struct block {
    struct folder *folder;
    long len;
    struct block *next;
    char buf[] __attribute__((aligned(8)));
};

static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
static pthread_cond_t wake = PTHREAD_COND_INITIALIZER;
static struct folder *folders; /* stack of folders to read */
static struct block *blocksHead, *blocksTail;
static long blocksWaiting;
static long busy; /* folders and blocks queued or in hand */
static int recursive, threads = 1, failed;
static long blockBytes = 32768;
static uint64_t sink;

static void release(struct folder *f)
{
    pthread_mutex_lock(&lock);
    int last = --f->refs == 0;
    pthread_mutex_unlock(&lock);
    if (last) {
        close(f->fd);
        free(f);
    }
}

static void pushFolder(int fd)
{
    struct folder *f = malloc(sizeof *f);
    if (!f) {
        close(fd);
        failed = 1;
        return;
    }
    f->fd = fd;
    f->refs = 1;
    pthread_mutex_lock(&lock);
    f->next = folders;
    folders = f;
    ++busy;
    pthread_cond_signal(&wake);
    pthread_mutex_unlock(&lock);
}

static int isDots(const char *n)
{
    return n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0));
}

/* Reads a folder to its end, handing each buffer on as a block. */
static void readFolder(struct folder *f)
{
    for (;;) {
        struct block *b = malloc(sizeof *b + (size_t)blockBytes);
        if (!b) {
            failed = 1;
            break;
        }
        long n = syscall(SYS_getdents64, f->fd, b->buf, blockBytes);
        if (n <= 0) {
            if (n < 0) {
                perror("getdents64");
                failed = 1;
            }
            free(b);
            break;
        }
        if (recursive) {
            for (long off = 0; off < n;) {
                struct linux_dirent64 *d = (struct linux_dirent64 *)(b->buf + off);
                off += d->d_reclen;
                if (d->d_type == DT_DIR && !isDots(d->d_name)) {
                    int sub = openat(f->fd, d->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                    if (sub >= 0)
                        pushFolder(sub);
                }
            }
        }
        b->folder = f;
        b->len = n;
        b->next = NULL;
        pthread_mutex_lock(&lock);
        ++f->refs;
        ++busy;
        if (blocksTail)
            blocksTail->next = b;
        else
            blocksHead = b;
        blocksTail = b;
        ++blocksWaiting;
        pthread_cond_signal(&wake);
        pthread_mutex_unlock(&lock);
    }
    release(f);
}

static void statBlock(struct block *b)
{
    uint64_t sum = 0;
    for (long off = 0; off < b->len;) {
        struct linux_dirent64 *d = (struct linux_dirent64 *)(b->buf + off);
        off += d->d_reclen;
        if (isDots(d->d_name))
            continue;
        struct statx st;
        if (statx(b->folder->fd, d->d_name, AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_SIZE | STATX_MTIME, &st) == 0)
            sum += st.stx_size + (uint64_t)st.stx_mtime.tv_sec + st.stx_mode;
    }
    __atomic_fetch_add(&sink, sum, __ATOMIC_RELAXED);
    release(b->folder);
    free(b);
}

static void *work(void *unused)
{
    (void)unused;
    pthread_mutex_lock(&lock);
    for (;;) {
        if (folders && (blocksWaiting < threads || !blocksHead)) {
            struct folder *f = folders;
            folders = f->next;
            pthread_mutex_unlock(&lock);
            readFolder(f);
        } else if (blocksHead) {
            struct block *b = blocksHead;
            blocksHead = b->next;
            if (!blocksHead)
                blocksTail = NULL;
            --blocksWaiting;
            pthread_mutex_unlock(&lock);
            statBlock(b);
        } else if (busy == 0) {
            pthread_cond_broadcast(&wake);
            break;
        } else {
            pthread_cond_wait(&wake, &lock);
            continue;
        }
        pthread_mutex_lock(&lock);
        if (--busy == 0)
            pthread_cond_broadcast(&wake);
    }
    pthread_mutex_unlock(&lock);
    return NULL;
}

int main(int argc, char **argv)
{
    int opt;
    while ((opt = getopt(argc, argv, "rt:b:")) != -1) {
        if (opt == 'r')
            recursive = 1;
        else if (opt == 't')
            threads = atoi(optarg);
        else if (opt == 'b')
            blockBytes = atol(optarg);
        else
            break;
    }
    if (optind >= argc || threads < 1 || blockBytes < 1024) {
        fprintf(stderr, "usage: %s [-r] [-t THREADS] [-b BLOCK_BYTES] DIR...\n", argv[0]);
        return 2;
    }
    /* Every folder waiting on the stack holds a descriptor. */
    struct rlimit rl;
    if (getrlimit(RLIMIT_NOFILE, &rl) == 0 && rl.rlim_cur < rl.rlim_max) {
        rl.rlim_cur = rl.rlim_max;
        setrlimit(RLIMIT_NOFILE, &rl);
    }
    /* Pushed in reverse, so the first folder named is read first. */
    for (int i = argc - 1; i >= optind; --i) {
        int fd = open(argv[i], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) {
            perror(argv[i]);
            return 1;
        }
        pushFolder(fd);
    }
    pthread_t *ids = calloc((size_t)threads, sizeof *ids);
    if (!ids)
        return 1;
    for (int i = 1; i < threads; ++i)
        if (pthread_create(&ids[i], NULL, work, NULL) != 0) {
            perror("pthread_create");
            return 1;
        }
    work(NULL);
    for (int i = 1; i < threads; ++i)
        pthread_join(ids[i], NULL);
    free(ids);
    return failed;
}
