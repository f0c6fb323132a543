#pragma once
// What both libFuzzer targets need before their first input: every path
// libFuzzer was given made absolute, and a scratch directory of their own to
// write the game's data files into. Each target includes this once, and so
// takes its LLVMFuzzerInitialize from here.

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

inline void require(bool holds, const char* what)
{
    if (holds)
        return;
    std::fprintf(stderr, "fuzz: %s\n", what);
    std::abort();
}

// Crash files go where the run started unless the caller says otherwise.
inline void absolutepaths(int* argc, char*** argv)
{
    static std::vector<std::string> args;
    static std::vector<char*> pointers;
    char here[PATH_MAX];
    require(getcwd(here, sizeof here) != nullptr, "cannot read the working directory");
    const std::string base = std::string(here) + "/";
    const auto absolute
        = [&](const std::string& path) { return path.empty() || path[0] == '/' ? path : base + path; };
    const auto startswith = [](const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; };

    bool prefixed = false;
    for (int i = 0; i < *argc; ++i) {
        std::string a = (*argv)[i];
        if (i > 0 && !a.empty() && a[0] != '-')
            a = absolute(a);
        for (const char* flag : {"-artifact_prefix=", "-exact_artifact_path=", "-dict="}) {
            if (!startswith(a, flag))
                continue;
            const std::size_t n = std::strlen(flag);
            a = flag + absolute(a.substr(n));
        }
        prefixed = prefixed || startswith(a, "-artifact_prefix=");
        args.push_back(a);
    }
    if (!prefixed)
        args.push_back("-artifact_prefix=" + base);

    for (std::string& a : args)
        pointers.push_back(a.data());
    pointers.push_back(nullptr);
    *argc = static_cast<int>(args.size());
    *argv = pointers.data();
}

inline void enterscratch()
{
    static std::string scratchdir;
    char dir[] = "/tmp/wizfuzz-XXXXXX";
    require(mkdtemp(dir) != nullptr, "cannot make a scratch directory");
    scratchdir = dir;
    require(chdir(dir) == 0, "cannot enter the scratch directory");
    std::atexit([] { std::filesystem::remove_all(scratchdir); });
}

inline void writefile(const char* name, const unsigned char* data, std::size_t size)
{
    std::FILE* f = std::fopen(name, "wb");
    require(f != nullptr, "cannot write a data file");
    require(size == 0 || std::fwrite(data, 1, size, f) == size, "cannot write a data file");
    std::fclose(f);
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    absolutepaths(argc, argv);
    enterscratch();
    return 0;
}
