#include "platform/linux/foreground_watcher_x11.h"

#include <poll.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "platform/linux/watcher_thread.h"
#include "platform/linux/window_properties_linux.h"

namespace keydeck {

namespace {

struct XcbConnectionDeleter {
    void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
};
using XcbConnection = std::unique_ptr<xcb_connection_t, XcbConnectionDeleter>;

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using XcbReply = std::unique_ptr<T, FreeDeleter>;

struct Property {
    std::string bytes;
    int format = 0;
};

class X11ForegroundWatcher final : public IForegroundWatcher {
public:
    X11ForegroundWatcher(IDispatcher& dispatcher, std::string display)
        : display_(std::move(display)), thread_(dispatcher) {}
    ~X11ForegroundWatcher() override { Stop(); }

    bool Start(ForegroundCallback onChange) override {
        Stop();
        if (!Connect()) return false;
        if (!thread_.Start(std::move(onChange), [this](int wakeFd) { Run(wakeFd); })) {
            SetError("no event descriptor for the X11 watcher");
            connection_.reset();
            return false;
        }
        return true;
    }

    void Stop() override {
        thread_.Stop();
        connection_.reset();
    }

    std::string name() const override { return "X11"; }
    std::string error() const override { return error_.Get(); }

private:
    void SetError(std::string text) { error_.Set(std::move(text)); }

    xcb_atom_t Atom(std::string_view name) {
        auto cookie = xcb_intern_atom(connection_.get(), 0, static_cast<std::uint16_t>(name.size()),
                                      name.data());
        XcbReply<xcb_intern_atom_reply_t> reply(
            xcb_intern_atom_reply(connection_.get(), cookie, nullptr));
        return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    }

    bool Connect() {
        int screenNumber = 0;
        connection_.reset(
            xcb_connect(display_.empty() ? nullptr : display_.c_str(), &screenNumber));
        if (!connection_ || xcb_connection_has_error(connection_.get())) {
            SetError("cannot connect to the X display " + display_);
            connection_.reset();
            return false;
        }
        auto it = xcb_setup_roots_iterator(xcb_get_setup(connection_.get()));
        for (int i = 0; i < screenNumber && it.rem; ++i) xcb_screen_next(&it);
        if (!it.rem) {
            SetError("the X display " + display_ + " has no such screen");
            connection_.reset();
            return false;
        }
        root_ = it.data->root;
        activeWindow_ = Atom("_NET_ACTIVE_WINDOW");
        wmPid_ = Atom("_NET_WM_PID");
        wmName_ = Atom("_NET_WM_NAME");
        const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(connection_.get(), root_, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(connection_.get());
        SetError({});
        return true;
    }

    Property Read(xcb_window_t window, xcb_atom_t atom) {
        Property p;
        if (atom == XCB_ATOM_NONE) return p;
        auto cookie = xcb_get_property(connection_.get(), 0, window, atom,
                                       XCB_GET_PROPERTY_TYPE_ANY, 0, 4096);
        XcbReply<xcb_get_property_reply_t> reply(
            xcb_get_property_reply(connection_.get(), cookie, nullptr));
        if (!reply) return p;
        const int length = xcb_get_property_value_length(reply.get());
        if (length > 0) {
            p.bytes.assign(static_cast<const char*>(xcb_get_property_value(reply.get())),
                           static_cast<std::size_t>(length));
        }
        p.format = reply->format;
        return p;
    }

    ForegroundWindow Describe(xcb_window_t window, long& pid) {
        ForegroundWindow w;
        pid = 0;
        w.id = window;
        if (window == XCB_WINDOW_NONE) return w;
        w.windowClass = WmClassName(Read(window, XCB_ATOM_WM_CLASS).bytes);
        std::string title = PropertyText(Read(window, wmName_).bytes);
        if (title.empty()) title = PropertyText(Read(window, XCB_ATOM_WM_NAME).bytes);
        w.title = std::move(title);
        const Property pidProperty = Read(window, wmPid_);
        if (const auto value = FirstWord32(pidProperty.bytes, pidProperty.format)) {
            pid = static_cast<long>(*value);
            FillProgramFromProcess(w, pid);
        }
        return w;
    }

    void ReportActive() {
        const Property active = Read(root_, activeWindow_);
        const xcb_window_t window = FirstWord32(active.bytes, active.format).value_or(0);
        if (reported_ && window == lastWindow_) return;
        reported_ = true;
        lastWindow_ = window;
        long pid = 0;
        ForegroundWindow described = Describe(window, pid);
        // KeyDeck's own windows are not applications to switch for: looking at
        // the window must not change the profile it shows.
        if (pid == static_cast<long>(getpid())) return;
        thread_.Deliver(std::move(described));
    }

    void Run(int wakeFd) {
        reported_ = false;
        ReportActive();
        pollfd fds[2] = {{xcb_get_file_descriptor(connection_.get()), POLLIN, 0},
                         {wakeFd, POLLIN, 0}};
        for (;;) {
            bool changed = false;
            while (XcbReply<xcb_generic_event_t> event{xcb_poll_for_event(connection_.get())}) {
                if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) continue;
                const auto* notify =
                    reinterpret_cast<const xcb_property_notify_event_t*>(event.get());
                if (notify->window == root_ && notify->atom == activeWindow_) changed = true;
            }
            if (xcb_connection_has_error(connection_.get())) {
                SetError("the X display " + display_ + " closed the connection");
                return;
            }
            if (changed) {
                // Events that arrive while the properties are read wait in
                // xcb's queue, not on the socket: look there again first.
                ReportActive();
                continue;
            }
            if (poll(fds, 2, -1) < 0 && errno != EINTR) {
                SetError("the X11 watcher cannot wait for events");
                return;
            }
            if (fds[1].revents & POLLIN) return;
        }
    }

    std::string display_;
    XcbConnection connection_;
    xcb_window_t root_ = XCB_WINDOW_NONE;
    xcb_atom_t activeWindow_ = XCB_ATOM_NONE;
    xcb_atom_t wmPid_ = XCB_ATOM_NONE;
    xcb_atom_t wmName_ = XCB_ATOM_NONE;
    // Touched only by the watcher thread.
    bool reported_ = false;
    xcb_window_t lastWindow_ = XCB_WINDOW_NONE;
    WatcherError error_;
    // Last: it goes first, ending the thread before what the thread reads.
    WatcherThread thread_;
};

}  // namespace

std::unique_ptr<IForegroundWatcher> CreateX11ForegroundWatcher(IDispatcher& dispatcher,
                                                               std::string display) {
    return std::make_unique<X11ForegroundWatcher>(dispatcher, std::move(display));
}

}  // namespace keydeck
