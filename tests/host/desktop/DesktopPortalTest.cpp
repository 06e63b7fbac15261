// The real portal path of sharing, against a stand-in portal on a private session bus (GIO's
// test bus, a dbus-daemon of its own): the call's shape, the file handed over as a descriptor,
// and the chooser asked for.
#include <gtest/gtest.h>

#include <future>
#include <gio/gio.h>
#include <gio/gunixfdlist.h>
#include <thread>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "TempDir.h"
#include "host/linux/desktop/Share.h"

using namespace linuxhost;

namespace {

// GDBus checks incoming calls against this description, so a call whose arguments are not (s, h,
// a{sv}) is answered with an error before onOpenFile runs.
constexpr const char* kOpenURI = R"(<node><interface name="org.freedesktop.portal.OpenURI">
  <method name="OpenFile"><arg type="s" direction="in"/><arg type="h" direction="in"/>
    <arg type="a{sv}" direction="in"/><arg type="o" direction="out"/></method>
</interface></node>)";

// What the stand-in portal was asked; written on its thread, read after the call returned.
struct Asked {
    // The fields start out as values a correct call changes, except parentWindow, which is
    // expected to stay empty.
    std::string parentWindow;
    std::string fileContent;
    bool ask = false;
    int calls = 0;
};

void onOpenFile(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
                GDBusMethodInvocation* invocation, gpointer data) {
    auto* asked = static_cast<Asked*>(data);
    ++asked->calls;
    const gchar* parent = nullptr;
    gint32 handle = -1;
    GVariant* options = nullptr;
    // "&s" borrows the string from parameters, so parent is not freed, while "@a{sv}" hands over a
    // reference that is released below. "h" yields an index into the message's descriptor list,
    // not a descriptor.
    g_variant_get(parameters, "(&sh@a{sv})", &parent, &handle, &options);
    asked->parentWindow = parent;
    gboolean ask = FALSE;
    // The lookup leaves ask untouched when the key is absent or not a boolean, so FALSE then
    // stands.
    g_variant_lookup(options, "ask", "b", &ask);
    asked->ask = ask;
    g_variant_unref(options);
    GUnixFDList* fds = g_dbus_message_get_unix_fd_list(g_dbus_method_invocation_get_message(invocation));
    // The list returns a duplicate of the descriptor, which this handler must close; the list
    // itself stays with the message.
    const int fd = fds ? g_unix_fd_list_get(fds, handle, nullptr) : -1;
    char buffer[64];
    // A single read of up to 64 bytes is enough for the test's 10-byte file. A failed or empty
    // read leaves fileContent empty.
    const ssize_t got = fd >= 0 ? ::read(fd, buffer, sizeof buffer) : -1;
    if (got > 0) asked->fileContent.assign(buffer, size_t(got));
    if (fd >= 0) ::close(fd);
    // Replying comes last: it releases the blocked caller, which may read Asked at once, and it
    // also gives up the invocation.
    g_dbus_method_invocation_return_value(invocation,
                                          g_variant_new("(o)", "/org/freedesktop/portal/desktop/request/1_1/t"));
}

// Serves OpenURI under the portal's name on a thread with its own main loop, so the
// application's blocking call can be answered.
class StandInPortal {
public:
    // Waits until the serving thread has asked for the name. The promise is a local passed by
    // reference, so the constructor must not return earlier.
    explicit StandInPortal(Asked& asked) : asked_(asked) {
        std::promise<void> owned;
        std::future<void> ready = owned.get_future();
        thread_ = std::thread([this, &owned] { serve(owned); });
        ready.wait();
    }
    ~StandInPortal() {
        g_main_loop_quit(loop_);
        thread_.join();
    }

private:
    void serve(std::promise<void>& owned) {
        GMainContext* context = g_main_context_new();
        // GDBus delivers an object's calls to the context that was the thread's default at
        // registration, so this has to come before the object is registered.
        g_main_context_push_thread_default(context);
        loop_ = g_main_loop_new(context, FALSE);
        GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kOpenURI, nullptr);
        GDBusInterfaceVTable vtable{onOpenFile, nullptr, nullptr, {}};
        const guint object = g_dbus_connection_register_object(bus, "/org/freedesktop/portal/desktop",
                                                               node->interfaces[0], &vtable, &asked_, nullptr, nullptr);
        // A synchronous request, so that the bus has dealt with the name before the constructor is
        // let go.
        GVariant* reply = g_dbus_connection_call_sync(
            bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
            g_variant_new("(su)", "org.freedesktop.portal.Desktop", 4u /* DO_NOT_QUEUE */), G_VARIANT_TYPE("(u)"),
            G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
        if (reply) g_variant_unref(reply);
        owned.set_value();
        g_main_loop_run(loop_);
        g_dbus_connection_unregister_object(bus, object);
        g_dbus_node_info_unref(node);
        g_object_unref(bus);
        g_main_loop_unref(loop_);
        g_main_context_pop_thread_default(context);
        g_main_context_unref(context);
    }

    Asked& asked_;
    // Written by the serving thread before it fulfils the promise and read by the destructor
    // afterwards; the promise orders the two.
    GMainLoop* loop_ = nullptr;
    std::thread thread_;
};

} // namespace

TEST(DesktopPortal, SharingHandsTheOpenFileToThePortalsChooser) {
    testing_support::TempDir dir;
    const std::string picture = dir / "IMG_1.jpg";
    std::ofstream(picture) << "jpeg bytes";
    GTestDBus* testBus = g_test_dbus_new(G_TEST_DBUS_NONE);
    g_test_dbus_up(testBus); // and points DBUS_SESSION_BUS_ADDRESS at it
    {
        EXPECT_FALSE(desktopOpeners().portalRunning()) << "a bus without a portal";
        Asked asked;
        // Declared after asked, so it is destroyed first and its thread is joined while asked
        // still exists. The enclosing block ends all this before the bus goes down.
        StandInPortal portal(asked);
        EXPECT_TRUE(desktopOpeners().portalRunning());
        std::string error;
        EXPECT_TRUE(openOnDesktop(ShareRequest{ShareWay::Portal, picture, "file://" + picture}, &error)) << error;
        EXPECT_EQ(asked.calls, 1);
        EXPECT_EQ(asked.fileContent, "jpeg bytes") << "the picture itself, as an open file";
        EXPECT_TRUE(asked.ask) << "the open-with chooser, not the default application straight away";
        EXPECT_EQ(asked.parentWindow, "");
    }
    g_test_dbus_down(testBus);
    g_object_unref(testBus);
}
