// Finding a data file and reading it whole. The places are looked in by
// folder handles, not by paths, so that a binary deeper than the longest path
// the kernel gives or opens still finds its data; and only a regular file is
// read, opened so that it can never block, since a FIFO or a terminal in its
// place would wait forever.

#include "gfx/gfx.h"
#include "gfx/hooks.h"

#include <fcntl.h>
#include <sys/auxv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

const char* datafilename = "";

namespace {

constexpr int PLACES = 3;            // the working directory, the binary's folder, the installed one

// A folder the game looks in: open, or -1 when it cannot be, and named as a
// message names it.
struct Place {
    int fd = -1;
    std::string path;                // the folder's path, when it has one
    std::string shown;
};

char text[1024];                     // the reason of the last refusal
char found[512];                     // datafilename, when it names a folder

// What failed, with the C library's reason.
const char* failure(const char* what) { return reason(text, "%s (%s)", what, std::strerror(errno)); }

// The running binary's folder, opened for looking in. /proc/self/exe gives its
// path, links resolved, unless that is longer than the kernel gives (4095
// bytes); then the path it was started by serves, which the kernel kept
// shorter than that, relative to the working directory the game never leaves.
Place binaryfolder()
{
    Place place;
    std::string path;
    char self[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self);
    if (n > 0 && static_cast<std::size_t>(n) < sizeof self)
        path.assign(self, static_cast<std::size_t>(n));
    else if (const char* started = reinterpret_cast<const char*>(getauxval(AT_EXECFN)))
        path = started;
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    place.fd = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    place.path = folder;
    place.shown = shownfolder(folder);
    return place;
}

// The installed data folder beside the binary's folder. Its name drops each
// "../" with a folder of the binary's path, which holds no links.
Place installedfolder(const Place& bin)
{
    Place place;
    std::string folder = bin.path, rest = WIZ_DATADIR_FROM_BINDIR;
    while (rest.compare(0, 3, "../") == 0 && folder.size() > 1 && folder.rfind('/') != std::string::npos) {
        const std::size_t slash = folder.rfind('/');
        folder = slash == 0 ? "/" : folder.substr(0, slash);
        rest.erase(0, 3);
    }
    place.path = (folder == "/" ? "" : folder) + "/" + rest;
    place.shown = shownfolder(place.path);
    if (bin.fd >= 0)
        place.fd = openat(bin.fd, WIZ_DATADIR_FROM_BINDIR, O_PATH | O_DIRECTORY | O_CLOEXEC);
    return place;
}

bool samefolder(int a, int b)
{
    struct stat sa, sb;
    return a >= 0 && b >= 0 && fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev
        && sa.st_ino == sb.st_ino;
}

// Every place, the working directory first; a folder reached twice (the game
// started in its own folder) is looked in once.
struct Places {
    Place at[PLACES];
    int count = 0;

    Places()
    {
        Place here;
        here.fd = open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
        char cwd[PATH_MAX];
        here.shown = "the working directory";
        if (getcwd(cwd, sizeof cwd))
            here.shown += " (" + shownfolder(cwd) + ")";
        Place bin = binaryfolder();
        Place installed = installedfolder(bin);
        for (Place* p : {&here, &bin, &installed}) {
            bool again = false;
            for (int i = 0; i < count; i++)
                again = again || samefolder(at[i].fd, p->fd);
            if (again) {
                close(p->fd);
                continue;
            }
            at[count++] = *p;
        }
    }
    ~Places()
    {
        for (int i = 0; i < count; i++)
            if (at[i].fd >= 0)
                close(at[i].fd);
    }
    Places(const Places&) = delete;
    Places& operator=(const Places&) = delete;

    // "the working directory (...), /a/build and /a/share/games/wizboard"
    std::string list() const
    {
        std::string all;
        for (int i = 0; i < count; i++)
            all += (i == 0 ? "" : i + 1 == count ? " and " : ", ") + at[i].shown;
        return all;
    }
};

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
    return reason(text, "is larger than %zu KB, more than the game reads", limit / 1024);
}

// Why an entry that was found cannot be opened; a symbolic link says where it
// leads, nowhere or round in a loop.
const char* unopened(int folder, const char* name)
{
    const int cause = errno;
    char target[256];
    const ssize_t n = readlinkat(folder, name, target, sizeof target - 1);
    target[n > 0 ? n : 0] = '\0';
    if (n > 0 && cause == ELOOP)
        return "is a symbolic link that loops";
    if (n > 0 && cause == ENOENT)
        return reason(text, "is a symbolic link to %s, which does not exist", printable(target).c_str());
    errno = cause;
    return failure("cannot be opened");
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

// The file in one place, which holds an entry of that name.
const char* readfrom(const Place& place, const char* name, std::size_t limit, std::vector<unsigned char>& bytes)
{
    const int fd = openat(place.fd, name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return unopened(place.fd, name);
    const char* why = readopen(fd, limit, bytes);
    close(fd);
    return why;
}

} // namespace

const char* readdatafile(const char* name, std::size_t limit, std::vector<unsigned char>& bytes)
{
    bytes.clear();
    datafilename = name;
    const Places places;
    for (int i = 0; i < places.count; i++) {
        const Place& place = places.at[i];
        if (place.fd < 0)
            continue;
        // The entry itself, a link not followed: one that leads nowhere is
        // found here and refused, never passed over for another place's file.
        struct stat st;
        if (fstatat(place.fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0 && (errno == ENOENT || errno == ENOTDIR))
            continue;
        if (i > 0)
            datafilename = reason(found, "%s/%s", place.shown.c_str(), name);
        const char* why = readfrom(place, name, limit, bytes);
        if (why)
            bytes.clear();
        return why;
    }
    return reason(text, "is in none of the places the game looks: %s", places.list().c_str());
}

const char* readnamedfile(const char* path, std::size_t limit, std::vector<unsigned char>& bytes)
{
    bytes.clear();
    Place here;
    here.fd = AT_FDCWD;
    const char* why = readfrom(here, path, limit, bytes);
    if (why)
        bytes.clear();
    return why;
}
