/* The least any scan of a folder must do: read its entries with getdents64
 * and statx each one (size, time, type).  Reads every folder named on the
 * command line, one after another on one thread, and prints nothing.
 *   zelvaran-scanfloor DIR...                                              */
#define _GNU_SOURCE
#include <dirent.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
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

static int scan(const char *path)
{
    int fd = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        perror(path);
        return 1;
    }
    static char buf[1 << 16] __attribute__((aligned(8)));
    uint64_t sum = 0;
    for (;;) {
        long n = syscall(SYS_getdents64, fd, buf, sizeof buf);
        if (n < 0) {
            perror(path);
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
        }
    }
    close(fd);
    sink = sum;
    return 0;
}

int main(int argc, char **argv)
{
    int rc = 0;
    for (int i = 1; i < argc; ++i)
        rc |= scan(argv[i]);
    return rc;
}
