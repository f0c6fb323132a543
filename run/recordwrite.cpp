// The record written: the log of what was played turned into lines at each
// hand-over, and the whole record written to a new file beside it and renamed
// over it.

#include "run/record.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

std::string text;                // every line so far
long written;                    // log entries turned into lines so far
bool writefailed;                // the last write failed, and was said
bool found;                      // `target` found for this record
std::string target;              // the file written: keptfile, or the file its links name
int targetfault;                 // why no file could be found for keptfile, or 0
struct stat last;                // the record as this game last wrote it; st_ino 0 before
bool givenup;                    // another program replaced the record: it is written no more

constexpr int MAXLINKS = 40;     // as the kernel's own bound on a path's links

// keptfile's target, as an editor finds it: a symbolic link is followed to
// the file it names, which is written, and the link stays. Followed once,
// for the whole game; 0, or why it cannot be (a loop of links).
int findtarget()
{
    found = true;
    target = keptfile;
    for (int hops = 0; hops <= MAXLINKS; hops++) {
        char to[PATH_MAX];
        const ssize_t n = readlink(target.c_str(), to, sizeof to);
        // Not a link, or nothing there yet: what else is wrong the write finds.
        if (n < 0)
            return targetfault = 0;
        if (static_cast<std::size_t>(n) == sizeof to)
            return targetfault = ENAMETOOLONG;
        std::string next(to, static_cast<std::size_t>(n));
        const std::size_t slash = target.rfind('/');
        if (next[0] != '/' && slash != std::string::npos)
            next = target.substr(0, slash + 1) + next;
        target = next;
    }
    return targetfault = ELOOP;
}

// A file made anew beside the target, under a name no other file had, so
// that nothing already there, a link least of all, is opened or cut: its
// descriptor and name, or -1 with errno. The name is the target's, cut to
// leave room for its dot and suffix, so that it fits wherever the target's
// own name does.
int maketemp(std::string& name)
{
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    const std::string base = target.substr(folder.size()).substr(0, NAME_MAX - 8);
    static std::uint64_t names;      // made so far, that two in one clock tick differ
    for (int tries = 0; tries < 100; tries++) {
        // Unforeseeable enough that a name waiting in the folder is rare; one
        // that is there is passed over.
        std::uint64_t mix = static_cast<std::uint64_t>(getpid()) << 40 ^ ++names << 20 ^
                            static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
        mix = (mix ^ (mix >> 31)) * 0x9e3779b97f4a7c15u;
        // The product's high bits are the well mixed ones.
        std::string suffix;
        for (int k = 0; k < 6; k++, mix <<= 6)
            suffix += "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_"[mix >> 58];
        name = folder + "." + base + "." + suffix;
        const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// The record is no longer the file this game last wrote: another program,
// as another game kept in the same file, put its own there. The size too,
// since the other's file may have been given an inode number of ours freed.
bool replaced()
{
    struct stat now;
    return last.st_ino != 0 && stat(target.c_str(), &now) == 0 &&
           (now.st_dev != last.st_dev || now.st_ino != last.st_ino || now.st_size != last.st_size);
}

[[gnu::format(printf, 1, 2)]] void line(const char* format, ...)
{
    char buf[LINEROOM + 1];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    text += buf;
    text += '\n';
}

void headerlines()
{
    line("%s %d", RECORDFORMAT, FORMATVERSION);
    line("game %s", GAMEVERSION);
    line("players %d", players);
    std::string list;
    for (int i = 0; i < players; i++)
        if (computer[i] == 1) {
            // Only a level other than normal is written, so a record of normal
            // computers reads as it did before levels.
            list += " " + std::to_string(i + 1);
            if (level[i] != NORMAL)
                list += std::string(":") + LEVELNAMES[level[i]];
        }
    line("computer%s", list.empty() ? " none" : list.c_str());
    if (seeded == 1)
        line("seed %u", seed);
    else
        line("seed none");
}

// The log's new entries as lines.
void newlines()
{
    for (; written < playedsure; written++) {
        const Played& p = playedat(written);
        switch (p.kind) {
        case PLAYEDMOVE:
            if (p.move.kind == STEP)
                line("step %s", WAYTABLE[p.move.way].name);
            else
                line("%s", MOVEWORDS[p.move.kind]);
            break;
        case PLAYEDSEED: line("%s %ld", SEEDWORDS[p.seedkind], p.value); break;
        case PLAYEDTURN:
            if (p.value == 0) {
                std::string pairs;
                for (int i = 0; i < players; i++)
                    pairs += " " + std::to_string(wizatt[i]) + "/" + std::to_string(wizdef[i]);
                line("ratings%s", pairs.c_str());
            }
            line("turn %ld %016" PRIx64, p.value, p.hash);
            break;
        }
    }
}

bool writeall(int fd, const std::string& s)
{
    std::size_t done = 0;
    while (done < s.size()) {
        const ssize_t n = write(fd, s.data() + done, s.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

// The record into a new file beside FILE, then renamed over it: whatever
// stops the game, FILE holds a whole record.
void writerecord()
{
    if (givenup)
        return;
    if (!found)
        findtarget();
    if (replaced()) {
        std::fprintf(stderr, "wizboard: %s was replaced by another program (another game kept in it?): "
                     "this game writes it no more\n", keptfile);
        givenup = true;
        return;
    }
    std::string tmp;
    const int fd = targetfault != 0 ? -1 : maketemp(tmp);
    struct stat made {};
    bool ok = fd >= 0 && writeall(fd, text) && fsync(fd) == 0 && fstat(fd, &made) == 0;
    int why = targetfault != 0 ? targetfault : errno;
    if (fd >= 0 && close(fd) != 0 && ok) {
        ok = false;
        why = errno;
    }
    if (ok && std::rename(tmp.c_str(), target.c_str()) == 0) {
        writefailed = false;
        last = made;
        return;
    }
    if (ok)
        why = errno;
    if (fd >= 0)
        unlink(tmp.c_str());
    if (!writefailed)
        std::fprintf(stderr, "wizboard: %s cannot be written (%s): it keeps the game as it last was\n",
                     keptfile, std::strerror(why));
    writefailed = true;
}

void recordlines()
{
    if (text.empty())
        headerlines();
    newlines();
    if (gamewon())
        line("won %d", winnerbloke + 1);
}

const char* canrecord()
{
    int lost = findtarget();
    struct stat st;
    if (lost == 0 && stat(target.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) {
            std::snprintf(recordfault, sizeof recordfault, "%s cannot be written: %s", keptfile,
                          S_ISDIR(st.st_mode) ? "it is a directory" : "it is not a regular file");
            return recordfault;
        }
    } else if (lost == 0 && errno != ENOENT) {
        // A name too long, or a folder that cannot be searched, is the
        // record's own fault; a record not there yet is none.
        lost = errno;
    }
    std::string tmp;
    const int fd = lost != 0 ? -1 : maketemp(tmp);
    if (fd < 0) {
        std::snprintf(recordfault, sizeof recordfault, "%s cannot be written (%s)", keptfile,
                      std::strerror(lost != 0 ? lost : errno));
        return recordfault;
    }
    close(fd);
    unlink(tmp.c_str());
    return nullptr;
}

void resetwriting()
{
    text.clear();
    written = 0;
    writefailed = false;
    found = false;
    last = {};
    givenup = false;
}

void freename(char* out, std::size_t size, const std::string& stem, const char* ext)
{
    for (int n = 1;; n++) {
        if (n == 1)
            std::snprintf(out, size, "%s%s", stem.c_str(), ext);
        else
            std::snprintf(out, size, "%s-%d%s", stem.c_str(), n, ext);
        if (access(out, F_OK) != 0)
            return;
    }
}
