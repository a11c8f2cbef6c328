#pragma once

namespace platform {

// Makes SIGTERM (a logout, `kill`, a system shutdown), SIGHUP (the terminal closing) and
// SIGINT (Ctrl+C in the terminal) quit the application's event loops in order, as closing
// the last window would, instead of ending the process on the spot: what runs on the way out
// (keeping the draft) still runs. Call once, after the application object exists.
void quitOnTerminationSignals();

// True once such a signal has come: the program is ending and no window may ask anything.
bool terminationRequested();

} // namespace platform
