#pragma once

#include <optional>
#include <string>
#include <vector>

struct xcb_connection_t;

// Watches program starts from outside the started process, on the X server: a start ends
// when the window's first complete frame is on the server. The watch asks the server (X
// Damage) to report each drawing into the new window and reads the window's pixels back after
// each; once the window has been quiet for a while, the first read-back equal to the settled
// picture marks the first frame.
class StartWatch
{
public:
    ~StartWatch();

    // Connects to $DISPLAY; false when there is none or it lacks X Damage. Moves the pointer
    // into the screen's corner, away from the windows (no hover, no focus by pointer).
    bool open(std::string *why);

    struct Figures
    {
        double frameMs = 0; // spawn to the first complete frame on the X server
        double cpuMs = 0;   // the process's CPU time (all threads) at that frame
        double pssMiB = 0;  // once the start has settled
        double rssMiB = 0;
    };

    // Starts `argv` with `environment` (NAME=value entries), waits for its first frame and
    // for the start to settle, reads its memory, ends it and returns the figures.
    std::optional<Figures> measure(const std::vector<std::string> &argv,
                                   const std::vector<std::string> &environment, std::string *why);

private:
    xcb_connection_t *m_connection = nullptr;
    unsigned m_root = 0;
    unsigned m_wmPid = 0;
    int m_damageEvent = -1;
};
