// A stand-in clipboard manager for the clipboard test: owns CLIPBOARD_MANAGER as parcellite or
// clipit would, and when a program that ends asks it to save its clipboard (SAVE_TARGETS),
// fetches the clipboard's UTF-8 text, takes the clipboard over and serves that text from then
// on. Writes "ready" once it owns CLIPBOARD_MANAGER, and "saved N" followed by the N bytes it
// saved, on standard output. Plain xcb, so that nothing of Qt's clipboard is tested by itself.
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The connection and the hidden window are shared by main() and the helpers. atom() and notify()
// talk over this connection, and every selection this program owns or asks for goes through this
// window.
xcb_connection_t *connection;
xcb_window_t window;

// Interns the name and returns its atom, or XCB_NONE when no reply comes. xcb gives the caller
// ownership of the reply, so it is freed here, and freeing a null reply does nothing.
xcb_atom_t atom(const char *name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = reply ? reply->atom : XCB_NONE;
    std::free(reply);
    return a;
}

// Answers a selection request by sending SelectionNotify straight to the requestor's window with
// no event mask. A property of XCB_NONE tells the requestor it was refused. The flush sends the
// answer at once instead of leaving it in the output buffer.
void notify(xcb_window_t requestor, xcb_atom_t selection, xcb_atom_t target, xcb_atom_t property,
            xcb_timestamp_t time)
{
    xcb_selection_notify_event_t event{};
    event.response_type = XCB_SELECTION_NOTIFY;
    event.requestor = requestor;
    event.selection = selection;
    event.target = target;
    event.property = property;
    event.time = time;
    xcb_send_event(connection, 0, requestor, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char *>(&event));
    xcb_flush(connection);
}

} // namespace

int main()
{
    int screenNumber = 0;
    // screenNumber receives the default screen of the display, and its root becomes the parent of
    // the window below.
    connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // Steps the roots iterator forward to that screen.
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&screens);
    window = xcb_generate_id(connection);
    // An input-only window of one pixel cannot be seen, yet it can still own selections and
    // receive the properties that conversions write.
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screens.data->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
    const xcb_atom_t manager = atom("CLIPBOARD_MANAGER"), saveTargets = atom("SAVE_TARGETS"),
                     clipboard = atom("CLIPBOARD"), utf8 = atom("UTF8_STRING"),
                     targets = atom("TARGETS"), saved = atom("OHE_STANDIN_SAVED");
    // Setting an owner reports no failure, so the owner is read back: only that shows whether
    // another manager already held CLIPBOARD_MANAGER.
    xcb_set_selection_owner(connection, window, manager, XCB_CURRENT_TIME);
    xcb_get_selection_owner_reply_t *owner = xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, manager), nullptr);
    if (!owner || owner->owner != window) {
        std::fprintf(stderr, "CLIPBOARD_MANAGER is taken\n");
        return 1;
    }
    std::free(owner);
    // Printed only after ownership is confirmed, so whoever waits for "ready" knows that save
    // requests will reach this program.
    std::printf("ready\n");
    std::fflush(stdout);

    std::string text;
    bool haveText = false;
    // Holds only one save request. A requestor of XCB_NONE, as left by {}, means none is pending.
    xcb_selection_request_event_t pending{}; // the ending program's SAVE_TARGETS
    while (xcb_generic_event_t *event = xcb_wait_for_event(connection)) {
        // The high bit of response_type marks events sent by another client, so it is masked off
        // to treat those like events from the server.
        switch (event->response_type & 0x7f) {
        case XCB_SELECTION_REQUEST: {
            const auto *request = reinterpret_cast<xcb_selection_request_event_t *>(event);
            // A save request is remembered and answered later. First the clipboard's owner is
            // asked for UTF-8 text, to be written into OHE_STANDIN_SAVED on this window; the
            // ending program gets its answer when that conversion comes back.
            if (request->selection == manager && request->target == saveTargets) {
                pending = *request;
                xcb_convert_selection(connection, window, clipboard, utf8, saved, request->time);
                xcb_flush(connection);
            } else if (request->selection == clipboard && haveText && request->target == targets) {
                const xcb_atom_t offered[] = {targets, utf8};
                xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request->requestor,
                                    request->property, XCB_ATOM_ATOM, 32, 2, offered);
                notify(request->requestor, request->selection, request->target, request->property,
                       request->time);
            } else if (request->selection == clipboard && haveText && request->target == utf8) {
                xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request->requestor,
                                    request->property, utf8, 8, uint32_t(text.size()), text.data());
                notify(request->requestor, request->selection, request->target, request->property,
                       request->time);
            } else {
                notify(request->requestor, request->selection, request->target, XCB_NONE,
                       request->time);
            }
            break;
        }
        case XCB_SELECTION_NOTIFY: {
            const auto *answer = reinterpret_cast<xcb_selection_notify_event_t *>(event);
            // Only the answer to this program's own conversion of CLIPBOARD is handled.
            if (answer->requestor != window || answer->selection != clipboard)
                break;
            bool ok = false;
            if (answer->property != XCB_NONE) {
                // Reads the whole property and deletes it (delete flag 1). The length is counted
                // in 32-bit units, so 1 << 24 allows up to 64 MiB.
                xcb_get_property_reply_t *property =
                    xcb_get_property_reply(connection,
                                           xcb_get_property(connection, 1, window, saved,
                                                            XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 24),
                                           nullptr);
                if (property && property->type == utf8) {
                    text.assign(static_cast<const char *>(xcb_get_property_value(property)),
                                size_t(xcb_get_property_value_length(property)));
                    haveText = ok = true;
                    // Taking CLIPBOARD over is what keeps the text on offer after the ending
                    // program is gone.
                    xcb_set_selection_owner(connection, window, clipboard, XCB_CURRENT_TIME);
                    // The count comes first, so a reader can take exactly N bytes even when the
                    // text holds newlines.
                    std::printf("saved %zu\n", text.size());
                    std::fwrite(text.data(), 1, text.size(), stdout);
                    std::printf("\n");
                    std::fflush(stdout);
                }
                std::free(property);
            }
            // Answers the pending save with its own property on success or XCB_NONE on failure.
            // Clearing it stops a later clipboard answer from replying twice.
            if (pending.requestor != XCB_NONE) {
                notify(pending.requestor, manager, saveTargets,
                       ok ? pending.property : xcb_atom_t(XCB_NONE), pending.time);
                pending = {};
            }
            break;
        }
        default:
            break;
        }
        // Each event comes from xcb_wait_for_event and is owned here. The loop ends when the
        // connection breaks and the wait returns null.
        std::free(event);
    }
    return 0;
}
