#include "ProcessLimits.h"

#if defined(Q_OS_UNIX)
#include <sys/resource.h>
#endif

// The address sanitizer reserves terabytes of address space for its shadow memory up front,
// which an address-space cap forbids.
#if defined(__SANITIZE_ADDRESS__)
#define OHE_NO_ADDRESS_SPACE_LIMIT
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OHE_NO_ADDRESS_SPACE_LIMIT
#endif
#endif

namespace platform {

bool limitThisProcess(qint64 memoryBytes, int cpuSeconds)
{
#if defined(Q_OS_UNIX)
    bool ok = true;
#ifndef OHE_NO_ADDRESS_SPACE_LIMIT
    const rlimit memory{rlim_t(memoryBytes), rlim_t(memoryBytes)};
    ok = ::setrlimit(RLIMIT_AS, &memory) == 0;
#else
    Q_UNUSED(memoryBytes);
#endif
    // Past the soft limit the process gets SIGXCPU, which ends it.
    const rlimit cpu{rlim_t(cpuSeconds), rlim_t(cpuSeconds) + 1};
    return ::setrlimit(RLIMIT_CPU, &cpu) == 0 && ok;
#else
    Q_UNUSED(memoryBytes);
    Q_UNUSED(cpuSeconds);
    return false;
#endif
}

} // namespace platform
