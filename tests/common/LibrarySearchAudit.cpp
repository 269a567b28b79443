// The dynamic loader's audit module of the test processes (CTest sets
// LD_AUDIT to it): it answers "no such library" at once for an ICU library
// name that no library folder holds, instead of letting the loader look for
// it.
//
// The database engine looks for ICU's conversion library under a long
// series of version names (each of its modules on its own, some 950 names
// per process), and all but the last are missing. For each missing name the
// loader maps its cache file, searches the folders and unmaps the cache
// again; an unmap in a process with many threads is dear on the virtual
// machines this runs on (about a second of system time per process that
// starts the engine). A name that the cache or a folder of the search holds
// goes on to the loader's own search, unchanged.
//
// It runs inside the loader's audit namespace, before anything else of the
// process: plain C calls only, no allocation that outlives a call but the
// cache's copy, and nothing that could throw.

#include <link.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The loader's cache file, read once (nullptr: not read yet or unreadable).
const char* CacheText = nullptr;
size_t CacheSize = 0;
bool CacheTried = false;

void ReadCache()
{
    CacheTried = true;
    const int fd = open("/etc/ld.so.cache", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat info {};
    if (fstat(fd, &info) == 0 && info.st_size > 0) {
        auto* text = static_cast<char*>(std::malloc(size_t(info.st_size)));
        size_t done = 0;
        while (text && done < size_t(info.st_size)) {
            const ssize_t n = read(fd, text + done, size_t(info.st_size) - done);
            if (n <= 0)
                break;
            done += size_t(n);
        }
        if (text && done == size_t(info.st_size)) {
            CacheText = text;
            CacheSize = done;
        } else {
            std::free(text);
        }
    }
    close(fd);
}

// Whether the cache holds the name as a whole name or as the last part of a
// path.
bool InCache(const char* AName)
{
    if (!CacheTried)
        ReadCache();
    if (!CacheText)
        return true; // no cache to ask: the loader searches as always
    const size_t length = std::strlen(AName) + 1; // with its terminating zero
    const char* from = CacheText;
    const char* const end = CacheText + CacheSize;
    while (from < end) {
        const auto* at = static_cast<const char*>(memmem(from, size_t(end - from), AName, length));
        if (!at)
            return false;
        if (at == CacheText || at[-1] == '\0' || at[-1] == '/')
            return true;
        from = at + 1;
    }
    return false;
}

bool InFolder(const char* AFolder, size_t AFolderLength, const char* AName)
{
    char path[4096];
    const size_t nameLength = std::strlen(AName);
    if (AFolderLength == 0 || AFolderLength + 1 + nameLength + 1 > sizeof path)
        return AFolderLength != 0; // a path too long to check: let the loader look
    std::memcpy(path, AFolder, AFolderLength);
    path[AFolderLength] = '/';
    std::memcpy(path + AFolderLength + 1, AName, nameLength + 1);
    return access(path, F_OK) == 0;
}

// Whether a folder of LD_LIBRARY_PATH or of the loader's default search holds
// the name.
bool InSearchFolders(const char* AName)
{
    if (const char* list = std::getenv("LD_LIBRARY_PATH")) {
        while (*list) {
            const char* end = std::strchr(list, ':');
            const size_t length = end ? size_t(end - list) : std::strlen(list);
            if (InFolder(list, length, AName))
                return true;
            list += length + (end ? 1 : 0);
        }
    }
    static const char* const Defaults[] = {"/lib", "/usr/lib", "/lib64", "/usr/lib64",
#if defined(__x86_64__)
                                           "/lib/x86_64-linux-gnu", "/usr/lib/x86_64-linux-gnu",
#elif defined(__aarch64__)
                                           "/lib/aarch64-linux-gnu", "/usr/lib/aarch64-linux-gnu",
#endif
                                           "/usr/local/lib"};
    for (const char* folder : Defaults)
        if (InFolder(folder, std::strlen(folder), AName))
            return true;
    return false;
}

} // namespace

extern "C" unsigned int la_version(unsigned int /*AVersion*/)
{
    return LAV_CURRENT;
}

extern "C" char* la_objsearch(const char* AName, uintptr_t* /*ACookie*/, unsigned int AFlag)
{
    if (AFlag == LA_SER_ORIG && std::strncmp(AName, "libicu", 6) == 0 && !std::strchr(AName, '/') &&
        !InCache(AName) && !InSearchFolders(AName))
        return nullptr; // not anywhere: no search
    return const_cast<char*>(AName);
}
