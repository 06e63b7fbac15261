// The real openers of Share.h: the desktop portal over the session bus, and GIO's default
// application for pictures.
#include <cerrno>
#include <fcntl.h>
#include <gio/gio.h>
#include <gio/gunixfdlist.h>
#include <memory>
#include <unistd.h>

#include "engine/files/AtomicWrite.h"
#include "host/linux/desktop/Share.h"

namespace linuxhost {

namespace {

constexpr const char* kPortal = "org.freedesktop.portal.Desktop";
// OpenFile answers at once with a request handle; the chooser then runs on its own.
constexpr int kPortalTimeoutMs = 5000;
constexpr const char* kPictureType = "image/jpeg";

struct Unref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <class T> using GPtr = std::unique_ptr<T, Unref>;

struct VariantUnref {
    void operator()(GVariant* v) const { g_variant_unref(v); }
};
using VariantPtr = std::unique_ptr<GVariant, VariantUnref>;

bool failWith(std::string* error, GError* e) {
    if (error) *error = e ? e->message : "unknown error";
    if (e) g_error_free(e);
    return false;
}

GPtr<GDBusConnection> sessionBus() {
    // Without a session bus address GLib would try to start a bus of its own; there is then
    // no portal to find on it either.
    if (!g_getenv("DBUS_SESSION_BUS_ADDRESS") && !g_getenv("XDG_RUNTIME_DIR")) return nullptr;
    return GPtr<GDBusConnection>(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
}

VariantPtr callBus(GDBusConnection* bus, const char* method, GVariant* arguments, const char* replyType) {
    return VariantPtr(g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", method, arguments, G_VARIANT_TYPE(replyType),
                                                  G_DBUS_CALL_FLAGS_NONE, kPortalTimeoutMs, nullptr, nullptr));
}

bool busHasPortal() {
    GPtr<GDBusConnection> bus = sessionBus();
    if (!bus) return false;
    if (VariantPtr owned = callBus(bus.get(), "NameHasOwner", g_variant_new("(s)", kPortal), "(b)")) {
        gboolean has = FALSE;
        g_variant_get(owned.get(), "(b)", &has);
        if (has) return true;
    }
    // A portal that is not running yet is started by the bus on the first call.
    VariantPtr names = callBus(bus.get(), "ListActivatableNames", nullptr, "(as)");
    if (!names) return false;
    GVariantIter* iter = nullptr;
    const gchar* name = nullptr;
    bool found = false;
    g_variant_get(names.get(), "(as)", &iter);
    while (!found && g_variant_iter_next(iter, "&s", &name)) found = g_strcmp0(name, kPortal) == 0;
    g_variant_iter_free(iter);
    return found;
}

bool pictureAppInstalled() {
    GPtr<GAppInfo> app(g_app_info_get_default_for_type(kPictureType, FALSE));
    return app != nullptr;
}

bool openWithPortal(const std::string& path, std::string* error) {
    GPtr<GDBusConnection> bus = sessionBus();
    if (!bus) return failWith(error, g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "no session bus"));
    // The portal is handed the open file, not its name: a sandboxed application can open it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (error) *error = eng::systemError(errno);
        return false;
    }
    GPtr<GUnixFDList> fds(g_unix_fd_list_new());
    GError* e = nullptr;
    const int index = g_unix_fd_list_append(fds.get(), fd, &e); // keeps a duplicate
    ::close(fd);
    if (index < 0) return failWith(error, e);
    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&options, "{sv}", "ask", g_variant_new_boolean(TRUE));
    VariantPtr reply(g_dbus_connection_call_with_unix_fd_list_sync(
        bus.get(), kPortal, "/org/freedesktop/portal/desktop", "org.freedesktop.portal.OpenURI", "OpenFile",
        g_variant_new("(sha{sv})", "", index, &options), G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE,
        kPortalTimeoutMs, fds.get(), nullptr, nullptr, &e));
    return reply ? true : failWith(error, e);
}

bool openWithDefaultApp(const std::string& path, std::string* error) {
    GPtr<GAppInfo> app(g_app_info_get_default_for_type(kPictureType, FALSE));
    if (!app)
        return failWith(error, g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_SUPPORTED, "no application opens pictures"));
    GPtr<GFile> file(g_file_new_for_path(path.c_str()));
    GList files{file.get(), nullptr, nullptr};
    GError* e = nullptr;
    // GLib starts the application detached: it is reaped without our waiting for it.
    return g_app_info_launch(app.get(), &files, nullptr, &e) ? true : failWith(error, e);
}

} // namespace

DesktopOpeners desktopOpeners() { return {busHasPortal, pictureAppInstalled}; }

bool openOnDesktop(const ShareRequest& request, std::string* error) {
    switch (request.way) {
    case ShareWay::Portal: return openWithPortal(request.path, error);
    case ShareWay::DefaultApp: return openWithDefaultApp(request.path, error);
    case ShareWay::None: break;
    }
    if (error) *error = "no application opens pictures";
    return false;
}

} // namespace linuxhost
