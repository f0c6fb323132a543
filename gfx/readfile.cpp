// Reading a data file whole: only a regular file is read, and opening one can
// never block, since a FIFO or a terminal in its place would wait forever.

#include "gfx/gfx.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

char reason[120];

const char* failure(const char* what)
{
    std::snprintf(reason, sizeof reason, "%s (%s)", what, std::strerror(errno));
    return reason;
}

const char* notregular(mode_t mode)
{
    if (S_ISDIR(mode))
        return "is a directory";
    if (S_ISFIFO(mode))
        return "is a FIFO, not a regular file";
    if (S_ISCHR(mode))
        return "is a character device, not a regular file";
    if (S_ISBLK(mode))
        return "is a block device, not a regular file";
    if (S_ISSOCK(mode))
        return "is a socket, not a regular file";
    return "is not a regular file";
}

const char* toolarge(std::size_t limit)
{
    std::snprintf(reason, sizeof reason, "is larger than %zu KB, more than the game reads", limit / 1024);
    return reason;
}

// Reads to the end, or to one byte past the limit: the size the file system
// reports is only a hint (files under /proc say 0).
const char* readall(int fd, std::size_t limit, std::vector<unsigned char>& bytes)
{
    unsigned char chunk[16384];
    while (bytes.size() <= limit) {
        const ssize_t n = read(fd, chunk, sizeof chunk);
        if (n == 0)
            return nullptr;
        if (n > 0)
            bytes.insert(bytes.end(), chunk, chunk + n);
        else if (errno != EINTR)
            return failure("cannot be read");
    }
    return toolarge(limit);
}

const char* readopen(int fd, std::size_t limit, std::vector<unsigned char>& bytes)
{
    struct stat st;
    if (fstat(fd, &st) != 0)
        return failure("cannot be read");
    if (!S_ISREG(st.st_mode))
        return notregular(st.st_mode);
    if (st.st_size < 0 || static_cast<unsigned long long>(st.st_size) > limit)
        return toolarge(limit);
    bytes.reserve(static_cast<std::size_t>(st.st_size) + 1);
    return readall(fd, limit, bytes);
}

} // namespace

const char* readdatafile(const char* name, std::size_t limit, std::vector<unsigned char>& bytes)
{
    return readnamedfile(datapath(name), limit, bytes);
}

const char* readnamedfile(const char* path, std::size_t limit, std::vector<unsigned char>& bytes)
{
    bytes.clear();
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return failure("cannot be opened");
    const char* why = readopen(fd, limit, bytes);
    close(fd);
    if (why)
        bytes.clear();
    return why;
}
