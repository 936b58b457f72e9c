/* The least any scan of a folder must do: read its entries with getdents64
 * and statx each one (size, time, type).  Reads every folder named on the
 * command line, one after another on one thread, and prints nothing.  With
 * -r it also enters every subfolder (through openat, links not followed),
 * the least a scan of a whole tree must do.
 *   zelvaran-scanfloor [-r] DIR...                                         */
#define _GNU_SOURCE
#include <dirent.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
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

static volatile uint64_t sink;
static int recursive;

static int scanFd(int fd, const char *path);

static int scan(const char *path)
{
    int fd = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        perror(path);
        return 1;
    }
    return scanFd(fd, path);
}

/* Reads the folder open on fd and closes it; with -r, then each subfolder. */
static int scanFd(int fd, const char *path)
{
    static char buf[1 << 16] __attribute__((aligned(8)));
    uint64_t sum = 0;
    char *subs = NULL; /* names of the subfolders, each ending in NUL */
    size_t subsLen = 0, subsCap = 0;
    for (;;) {
        long n = syscall(SYS_getdents64, fd, buf, sizeof buf);
        if (n < 0) {
            perror(path);
            free(subs);
            close(fd);
            return 1;
        }
        if (n == 0)
            break;
        for (long off = 0; off < n;) {
            struct linux_dirent64 *d = (struct linux_dirent64 *)(buf + off);
            off += d->d_reclen;
            if (d->d_name[0] == '.' && (d->d_name[1] == 0 || (d->d_name[1] == '.' && d->d_name[2] == 0)))
                continue;
            struct statx st;
            if (statx(fd, d->d_name, 0, STATX_TYPE | STATX_SIZE | STATX_MTIME, &st) == 0)
                sum += st.stx_size + (uint64_t)st.stx_mtime.tv_sec + st.stx_mode;
            if (recursive && d->d_type == DT_DIR) {
                size_t len = strlen(d->d_name) + 1;
                if (subsLen + len > subsCap) {
                    subsCap = (subsLen + len) * 2;
                    subs = realloc(subs, subsCap);
                    if (!subs)
                        return 1;
                }
                memcpy(subs + subsLen, d->d_name, len);
                subsLen += len;
            }
        }
    }
    sink = sum;
    int rc = 0;
    for (size_t off = 0; off < subsLen; off += strlen(subs + off) + 1) {
        int sub = openat(fd, subs + off, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (sub >= 0)
            rc |= scanFd(sub, path);
    }
    free(subs);
    close(fd);
    return rc;
}

int main(int argc, char **argv)
{
    int rc = 0, first = 1;
    if (argc > 1 && strcmp(argv[1], "-r") == 0) {
        recursive = 1;
        first = 2;
    }
    for (int i = first; i < argc; ++i)
        rc |= scan(argv[i]);
    return rc;
}
