// The seats' secrets in the state folder, a file each, written to a new file
// beside it and renamed over it, readable by the account alone.

#include "run/keptgames.h"
#include "run/seatfiles.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr const char* SEATFORMAT = "wizboard-seats 1"; // a seat file's first line
constexpr std::size_t SEATFILELIMIT = 4096;            // far more than eight seats take

bool said;                       // a failed write has been said

std::string hex(const unsigned char* bytes)
{
    std::string text;
    for (std::size_t i = 0; i < SECRETBYTES; i++) {
        char two[3];
        std::snprintf(two, sizeof two, "%02x", bytes[i]);
        text += two;
    }
    return text;
}

// A secret's 32 lowercase hex digits into bytes; whether they were just that.
bool unhex(const std::string& text, unsigned char* bytes)
{
    if (text.size() != 2 * SECRETBYTES)
        return false;
    for (std::size_t i = 0; i < SECRETBYTES; i++) {
        unsigned v = 0;
        for (int k = 0; k < 2; k++) {
            const char c = text[2 * i + k];
            if (c >= '0' && c <= '9')
                v = v * 16 + static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f')
                v = v * 16 + static_cast<unsigned>(c - 'a' + 10);
            else
                return false;
        }
        bytes[i] = static_cast<unsigned char>(v);
    }
    return true;
}

// The record a host keeps, as one path whichever way it was named.
std::string hostedrecord()
{
    std::error_code error;
    const auto path = std::filesystem::weakly_canonical(keptfile, error);
    return error ? std::string(keptfile) : path.string();
}

// The file's lines: the format's, then the record's for a host, then a seat
// a line, "seat N SECRET", N the wizard from 1.
std::string seatlines()
{
    std::string text = std::string(SEATFORMAT) + "\n";
    if (netrole == HOSTING) {
        text += "record " + hostedrecord() + "\n";
        for (int w = 0; w < MAXWIZ; w++)
            if ((ownedseats >> w & 1) != 0)
                text += "seat " + std::to_string(w + 1) + " " + hex(seatsecrets[w]) + "\n";
    } else {
        text += "seat " + std::to_string(hostsettings.wizard + 1) + " " + hex(joinsecret) + "\n";
    }
    return text;
}

void failed(const std::string& file, const char* why)
{
    if (!said)
        std::fprintf(stderr, "wizboard: the seat's secret is not kept: %s cannot be written (%s)\n",
                     file.c_str(), why);
    said = true;
}

} // namespace

std::string seatfile()
{
    const char* folder = keptfolder();
    if (!folder)
        return "";
    if (netrole == JOINING) {
        // The host as given, every byte a file name cannot hold, or a shell
        // would stumble on, made '_'.
        std::string host(joinaddress, std::strlen(joinaddress) > 200 ? 200 : std::strlen(joinaddress));
        for (char& c : host)
            if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == ':'))
                c = '_';
        return std::string(folder) + "/join-" + host + "-" + std::to_string(joinport);
    }
    if (netrole != HOSTING || !keptfile)
        return "";
    // Named by the record's path, hashed as the state is (64-bit FNV-1a),
    // so that any path gives a name of one length.
    std::uint64_t h = FNVBASIS;
    for (const unsigned char c : hostedrecord()) {
        h ^= c;
        h *= FNVPRIME;
    }
    char name[32];
    std::snprintf(name, sizeof name, "/host-%016llx", static_cast<unsigned long long>(h));
    return folder + std::string(name);
}

void readseats()
{
    const std::string file = seatfile();
    if (file.empty() || access(file.c_str(), F_OK) != 0)
        return;
    std::vector<unsigned char> bytes;
    const char* why = readnamedfile(file.c_str(), SEATFILELIMIT, bytes);
    std::string text(bytes.begin(), bytes.end());
    std::vector<std::string> lines;
    for (std::size_t at = 0, end; !why && at < text.size(); at = end + 1) {
        end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(at, end - at));
    }
    unsigned char secrets[MAXWIZ][SECRETBYTES] = {};
    unsigned owned = 0;
    std::size_t first = netrole == HOSTING ? 2 : 1;
    if (!why && (lines.empty() || lines[0] != SEATFORMAT ||
                 (netrole == HOSTING && (lines.size() < 2 || lines[1] != "record " + hostedrecord()))))
        why = "it is no seat file of this game";
    for (std::size_t k = first; !why && k < lines.size(); k++) {
        const std::string& l = lines[k];
        const int w = l.size() > 7 && l.compare(0, 5, "seat ") == 0 && l[6] == ' ' ? l[5] - '1' : -1;
        if (w < 0 || w >= MAXWIZ || (owned >> w & 1) != 0 || !unhex(l.substr(7), secrets[w]) ||
            nosecret(secrets[w]) || (netrole == JOINING && k > first))
            why = "a line of it is no seat";
        else
            owned |= 1u << w;
    }
    if (why) {
        std::fprintf(stderr, "wizboard: the seat's secret in %s is not used: %s\n", file.c_str(), why);
        return;
    }
    for (int w = 0; w < MAXWIZ; w++)
        if ((owned >> w & 1) != 0) {
            std::memcpy(netrole == HOSTING ? seatsecrets[w] : joinsecret, secrets[w], SECRETBYTES);
            if (netrole == HOSTING)
                ownedseats |= 1u << w;
        }
}

void writeseats()
{
    const std::string file = seatfile();
    if (file.empty())
        return;
    if (const char* why = makekeptfolder()) {
        failed(file, why);
        return;
    }
    const std::string text = seatlines();
    const std::string pattern = file + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // mkstemp makes the file for its owner alone, and under a name no other had.
    const int fd = mkstemp(name.data());
    if (fd < 0) {
        failed(file, std::strerror(errno));
        return;
    }
    const bool whole = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && fsync(fd) == 0;
    const int error = errno;
    if (close(fd) != 0 || !whole || rename(name.data(), file.c_str()) != 0) {
        failed(file, std::strerror(whole ? errno : error));
        unlink(name.data());
        return;
    }
    said = false;
}

void resetseatfiles() { said = false; }
