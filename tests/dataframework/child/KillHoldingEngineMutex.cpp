// Preloaded into a program (LD_PRELOAD), kills it with SIGKILL right after it
// locked a mutex shared between processes that lies in a file whose name
// holds the text of PIM_KILL_HOLDING_MUTEX_IN ("trace": the engine's trace
// configuration in its lock folder), as a program killed at that moment
// leaves it: locked, with its holder gone.

#include <pthread.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <dlfcn.h>
#include <unistd.h>

namespace {

// Whether the address lies in a mapped file whose name holds AText.
bool InMappedFileNamed(const void* AAddress, const char* AText)
{
    FILE* maps = std::fopen("/proc/self/maps", "r");
    if (!maps)
        return false;
    const auto address = reinterpret_cast<unsigned long>(AAddress);
    char line[4096];
    bool found = false;
    while (!found && std::fgets(line, sizeof(line), maps)) {
        unsigned long low = 0;
        unsigned long high = 0;
        if (std::sscanf(line, "%lx-%lx", &low, &high) == 2 && address >= low && address < high) {
            const char* name = std::strrchr(line, '/');
            found = name && std::strstr(name + 1, AText);
        }
    }
    std::fclose(maps);
    return found;
}

} // namespace

extern "C" int pthread_mutex_lock(pthread_mutex_t* AMutex) noexcept
{
    using TLock = int (*)(pthread_mutex_t*);
    static const TLock next = reinterpret_cast<TLock>(::dlsym(RTLD_NEXT, "pthread_mutex_lock"));
    const int result = next(AMutex);
    // A mutex that lies in a mapped file is one that processes share.
    const char* text = std::getenv("PIM_KILL_HOLDING_MUTEX_IN");
    if (result == 0 && text && *text && InMappedFileNamed(AMutex, text)) {
        static const char message[] = "killed holding the mutex\n";
        (void)!::write(2, message, sizeof(message) - 1);
        ::kill(::getpid(), SIGKILL);
    }
    return result;
}
