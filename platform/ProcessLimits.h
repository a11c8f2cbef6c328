#pragma once

#include <QtGlobal>

namespace platform {

// Caps what this process may take: its address space at `memoryBytes`, so that an allocation
// beyond it fails instead of taking the machine's memory, and its processor time at
// `cpuSeconds`, so that it ends even when no one is left to stop it. Meant for helper
// processes that do risky work for the program. False where the system has no such caps;
// the caller's own time limit is then all there is.
bool limitThisProcess(qint64 memoryBytes, int cpuSeconds);

} // namespace platform
