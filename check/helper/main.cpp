// ostrelhtml-check: checks the HTML structure of the fragment on standard input with libtidy
// and writes the findings on standard output (see HelperProtocol.h). The program runs it in a
// process of its own within limits of memory and time, since a fragment such as hundreds of
// unclosed <font> before thousands of <p> makes libtidy take gigabytes and minutes.
#include "check/HelperProtocol.h"
#include "check/LineIndex.h"
#include "check/StructureCheck.h"
#include "check/TagScanner.h"
#include "platform/ProcessLimits.h"

#include <cstdio>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {

// The caps this process puts on itself. The program stops it after a few seconds anyway;
// the processor time only ends a helper whose program is gone.
constexpr qint64 MemoryLimitBytes = qint64(512) << 20;
constexpr int CpuLimitSeconds = 60;

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 1) {
        std::fprintf(stderr,
                     "%s reads an HTML fragment on standard input; it takes no arguments.\n",
                     argv[0]);
        return 2;
    }
    platform::limitThisProcess(MemoryLimitBytes, CpuLimitSeconds);
#ifdef _WIN32
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
#endif

    QByteArray fragment;
    char buffer[65536];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, stdin)) > 0;)
        fragment.append(buffer, qsizetype(n));
    if (std::ferror(stdin))
        return 1;

    const std::vector<ScannedTag> tags = scanTags(fragment);
    const LineIndex lines(fragment);
    const QByteArray answer = writeHelperAnswer(checkStructure(fragment, tags, lines));
    if (std::fwrite(answer.constData(), 1, size_t(answer.size()), stdout) !=
            size_t(answer.size()) ||
        std::fflush(stdout) != 0)
        return 1;
    return 0;
}
