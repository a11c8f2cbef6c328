/*
 * Starts a program with posix_spawn and watches it from outside on the X server to find when the
 * picture it settles on first appeared, how much CPU time it had used by then, and its memory once
 * it has settled. open() connects to the display, finds the Damage extension and the _NET_WM_PID
 * atom, listens for new top-level windows on the root and moves the pointer to the screen's
 * bottom-right corner. measure() reuses that connection for each start, so open() must succeed
 * first. During a start, each pass that sees damage on the child's window reads back its pixels.
 * Once drawing settles, the earliest read-back matching the final picture gives the times, and the
 * child is then terminated.
 */
#include "StartWatch.h"

#include "BenchSupport.h"

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace {

// CPU time of every thread of a process, from the scheduler's nanosecond counters.
long long processCpuNs(pid_t pid)
{
    // Each thread has an entry under task, and the first number in its schedstat is its time on a
    // CPU in nanoseconds, so the sum covers the whole process; -1 when the directory cannot be
    // opened.
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR *dir = opendir(tasks.c_str());
    if (!dir)
        return -1;
    long long total = 0;
    while (const dirent *entry = readdir(dir)) {
        // Skips "." and ".."; a thread gone before its schedstat is read adds nothing.
        if (entry->d_name[0] == '.')
            continue;
        std::ifstream in(tasks + "/" + entry->d_name + "/schedstat");
        long long onCpu = 0;
        if (in >> onCpu)
            total += onCpu;
    }
    closedir(dir);
    return total;
}

// xcb replies are malloc'd and owned by the caller, so each is held with std::free as its deleter.
template <typename T> using XReply = std::unique_ptr<T, decltype(&std::free)>;

// The window's pixels as the server holds them.
std::vector<unsigned> readBack(xcb_connection_t *c, unsigned window, int width, int height)
{
    // Asks for the whole window in ZPixmap with all planes and blocks for the reply; a null reply
    // gives an empty vector.
    XReply<xcb_get_image_reply_t> image(
        xcb_get_image_reply(c,
                            xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0,
                                          uint16_t(width), uint16_t(height), ~0u),
                            nullptr),
        &std::free);
    if (!image)
        return {};
    const int bytes = xcb_get_image_data_length(image.get());
    // Each four bytes are taken as one pixel, and the top byte is masked off so that it never
    // counts as a difference.
    std::vector<unsigned> pixels(size_t(bytes) / 4);
    std::memcpy(pixels.data(), xcb_get_image_data(image.get()), pixels.size() * 4);
    for (unsigned &p : pixels)
        p &= 0xFFFFFF;
    return pixels;
}

size_t differingPixels(const std::vector<unsigned> &a, const std::vector<unsigned> &b)
{
    // Mismatched sizes or an empty picture return the largest size_t, which samePicture never
    // accepts.
    if (a.size() != b.size() || a.empty())
        return size_t(-1);
    size_t differing = 0;
    for (size_t i = 0; i < a.size(); ++i)
        differing += a[i] != b[i];
    return differing;
}

// Equal but for a blinking caret (one pixel wide, a line high).
bool samePicture(const std::vector<unsigned> &a, const std::vector<unsigned> &b)
{
    // A 1 x 40 caret (40 pixels) passes, but a 2 x 40 change (80 pixels) counts as a different
    // picture.
    return differingPixels(a, b) <= 64;
}

} // namespace

StartWatch::~StartWatch()
{
    // xcb_connect returns a connection object even on error, so it is released here in that case
    // too.
    if (m_connection)
        xcb_disconnect(m_connection);
}

bool StartWatch::open(std::string *why)
{
    int screenNumber = 0;
    // A null display name uses DISPLAY, and screenNumber receives that display's screen.
    m_connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(m_connection)) {
        *why = "no X display";
        return false;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
    // it.rem stops the walk when the screen number is past the last root.
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    const xcb_screen_t *screen = it.data;
    m_root = screen->root;

    const xcb_query_extension_reply_t *damage =
        xcb_get_extension_data(m_connection, &xcb_damage_id);
    if (!damage || !damage->present) {
        *why = "the X server has no Damage extension";
        return false;
    }
    // Damage events are numbered from the extension's first_event; measure() compares this sum
    // with the masked response type.
    m_damageEvent = damage->first_event + XCB_DAMAGE_NOTIFY;
    // The Damage protocol expects its version to be negotiated before other requests; the reply is
    // not otherwise used.
    XReply<xcb_damage_query_version_reply_t> version(
        xcb_damage_query_version_reply(m_connection, xcb_damage_query_version(m_connection, 1, 1),
                                       nullptr),
        &std::free);

    XReply<xcb_intern_atom_reply_t> atom(
        xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, 11, "_NET_WM_PID"),
                              nullptr),
        &std::free);
    m_wmPid = atom ? atom->atom : 0;

    const uint32_t events = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    // SubstructureNotify on the root delivers a CreateNotify for each new top-level window, where
    // measure() attaches Damage.
    xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &events);
    xcb_warp_pointer(m_connection, XCB_NONE, m_root, 0, 0, 0, 0,
                     int16_t(screen->width_in_pixels - 1), int16_t(screen->height_in_pixels - 1));
    xcb_flush(m_connection);
    return true;
}

std::optional<StartWatch::Figures> StartWatch::measure(const std::vector<std::string> &argv,
                                                       const std::vector<std::string> &environment,
                                                       std::string *why)
{
    xcb_connection_t *c = m_connection;
    std::vector<char *> args, env;
    for (const std::string &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    for (const std::string &e : environment)
        env.push_back(const_cast<char *>(e.c_str()));
    env.push_back(nullptr);

    // Events of earlier starts are of no interest.
    xcb_flush(c);
    while (xcb_generic_event_t *old = xcb_poll_for_event(c))
        std::free(old);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's output goes to /dev/null so that it does not mix with the report.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const long long spawnedAt = nowNs();
    // posix_spawn does not search PATH, so args[0] must be a path; env replaces the whole
    // environment, so only the listed variables reach the child.
    const int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        *why = std::string("cannot start ") + args[0];
        return std::nullopt;
    }

    struct Frame
    {
        long long at;
        long long cpu;
        std::vector<unsigned> pixels;
    };
    std::vector<Frame> frames;
    unsigned window = 0;
    int width = 0, height = 0;
    long long firstDamage = 0, lastDamage = 0;
    bool failed = false;
    // poll waits at most 10 ms on this descriptor, so the loop also wakes up to check for
    // settling, exit and the time limit.
    const int fd = xcb_get_file_descriptor(c);

    // A window is the child's when its _NET_WM_PID holds one 32-bit CARDINAL equal to the child's
    // pid; each call costs a round trip.
    const auto belongsToChild = [&](unsigned w) {
        XReply<xcb_get_property_reply_t> property(
            xcb_get_property_reply(c, xcb_get_property(c, 0, w, m_wmPid, XCB_ATOM_CARDINAL, 0, 1),
                                   nullptr),
            &std::free);
        return property && xcb_get_property_value_length(property.get()) == 4 &&
               *static_cast<const uint32_t *>(xcb_get_property_value(property.get())) ==
                   uint32_t(pid);
    };

    for (;;) {
        pollfd p{fd, POLLIN, 0};
        poll(&p, 1, 10);
        bool drawn = false;
        while (xcb_generic_event_t *event = xcb_poll_for_event(c)) {
            // The top bit marks events sent with SendEvent; masking it lets those compare by type
            // as well.
            const int type = event->response_type & 0x7F;
            if (type == XCB_CREATE_NOTIFY) {
                // Every new top-level window is watched from its creation, so no drawing
                // escapes; only the child's own window counts.
                const auto *created = reinterpret_cast<xcb_create_notify_event_t *>(event);
                if (created->parent == m_root && !created->override_redirect) {
                    const unsigned damage = xcb_generate_id(c);
                    xcb_damage_create(c, damage, created->window,
                                      XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
                }
            } else if (type == m_damageEvent) {
                const auto *d = reinterpret_cast<xcb_damage_notify_event_t *>(event);
                // Subtracting all damage rearms a NON_EMPTY report, so the next drawing sends a
                // new event.
                xcb_damage_subtract(c, d->damage, XCB_NONE, XCB_NONE);
                // The first damaged window of at least 100 x 100 that carries the child's pid is
                // chosen, and its size from that event is kept for every read-back.
                if (!window && d->geometry.width >= 100 && d->geometry.height >= 100 &&
                    belongsToChild(d->drawable)) {
                    window = d->drawable;
                    width = d->geometry.width;
                    height = d->geometry.height;
                }
                if (d->drawable == window) {
                    lastDamage = nowNs();
                    if (!firstDamage)
                        firstDamage = lastDamage;
                    drawn = true;
                }
            }
            std::free(event);
        }
        xcb_flush(c);
        // There is one read-back per pass, not per event, taken together with the CPU time at that
        // moment.
        if (drawn)
            frames.push_back({lastDamage, processCpuNs(pid), readBack(c, window, width, height)});
        const long long now = nowNs();
        // Settled: quiet for 300 ms (a blinking caret redraws every 500 ms), or 3 s on.
        if (firstDamage && (now - lastDamage > 300000000LL || now - firstDamage > 3000000000LL))
            break;
        int status = 0;
        // A child that has exited is reaped here, so it is neither measured nor signalled.
        if (waitpid(pid, &status, WNOHANG) == pid) {
            *why = std::string(args[0]) + " exited during its start";
            return std::nullopt;
        }
        // The 60 s count runs from the spawn, whether or not a window has appeared; the child is
        // still killed below.
        if (now - spawnedAt > 60000000000LL) {
            *why = std::string(args[0]) + " showed no window within 60 s";
            failed = true;
            break;
        }
    }

    Figures figures;
    if (!failed) {
        // The settled picture is the reference, and memory is read while the child still runs.
        const std::vector<unsigned> settled = readBack(c, window, width, height);
        figures.pssMiB = smapsRollup(pid, "Pss:") / 1024.0;
        figures.rssMiB = smapsRollup(pid, "Rss:") / 1024.0;
        // The figures count only if some read-back matches the settled picture.
        failed = true;
        // For finding out what a start draws when: OHE_BENCH_FRAMES=1 lists the read-backs.
        if (std::getenv("OHE_BENCH_FRAMES")) {
            for (const Frame &f : frames)
                std::fprintf(stderr, "%s: read-back at %.1f ms, CPU %.1f ms, %zu pixels off\n",
                             args[0], (f.at - spawnedAt) / 1e6, f.cpu / 1e6,
                             differingPixels(f.pixels, settled));
        }
        // Frames are in time order, so the first match is the earliest time the window already
        // looked final; for read-backs at 420, 510 and 640 ms where only the one at 420 differs by
        // more than 64 pixels, the result is 510 ms.
        for (const Frame &f : frames) {
            if (samePicture(f.pixels, settled)) {
                figures.frameMs = (f.at - spawnedAt) / 1e6;
                figures.cpuMs = f.cpu / 1e6;
                failed = false;
                break;
            }
        }
        if (failed)
            *why = std::string(args[0]) + ": no read-back matched the settled window";
    }
    // The damage objects go with their windows.
    kill(pid, SIGTERM);
    // Blocks until the child exits, so the next start never overlaps this one.
    waitpid(pid, nullptr, 0);
    if (failed)
        return std::nullopt;
    return figures;
}
