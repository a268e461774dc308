// The hand-over between starts of the program: the first start of a user's settings folder
// holds a lock and listens on a Unix socket in a folder only that user can enter; a later start
// finds the lock taken, sends its documents and ends. What arrives is outside input: only the
// same user is heard, sizes are bounded, the message holds paths and nothing else, and the
// documents open when the program is not inside a dialog or a launch step.
#include "hostshim/HandOver.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <thread>
#include <vector>

#include "core/private/AppState.h"
#include "core/private/Log.h"
#include "gtk/private/AppLoop.h"
#include "gtk/private/NativeView.h"
#include "gtk/private/SafeCall.h"
#include "gtk/private/WrapGtk.h"
#include "hostshim/App.h"
#include "hostshim/Files.h"
#include "hostshim/Wnd.h"

namespace {

// How long a later start tries to reach a program that holds the lock, and then waits for its
// answer; how long the program waits for a sender to finish its message.
constexpr auto kConnectFor = std::chrono::seconds(5);
constexpr int kAnswerWithinMs = 10000;
constexpr guint kSenderWithinMs = 5000;
// How often documents that wait for a dialog to end look again.
constexpr guint kDeliverRetryMs = 100;

// The lock this process holds while it serves (kept to the end of the process), and the
// listening socket with its watch and path.
int g_lock = -1;
int g_listener = -1;
guint g_listenWatch = 0;
std::string g_socketPath;
// Documents received and not opened yet, and whether a raise of the window is owed.
std::deque<std::string> g_pending;
bool g_raisePending = false;
guint g_deliverRetry = 0;

struct Channel {
    std::string socket;
    std::string lock;
};

// A folder only this user can enter: made when missing; refused when it is a link, another
// user's, or open to others.
bool PrivateFolder(const std::string& folder)
{
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat info {};
    if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid())
        return false;
    return (info.st_mode & 077) == 0 || chmod(folder.c_str(), 0700) == 0;
}

// The settings folder's own name among the sockets of one runtime folder.
std::string KeyOf(const std::string& settings)
{
    uint64_t hash = 0xcbf29ce484222325u;
    for (const unsigned char c : settings)
        hash = (hash ^ c) * 0x100000001b3u;
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

// Where the lock and socket of this settings folder live: the user's runtime folder, else the
// settings folder itself, else (for a path too long for a socket) a private folder in /tmp.
bool FindChannel(Channel* channel)
{
    char settings[4096] = {};
    if (GetUserPreferencesPath(settings, sizeof settings) <= 0)
        return false;
    const std::string key = KeyOf(settings);
    std::vector<std::string> folders;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && runtime[0] == '/')
        folders.push_back(std::string(runtime) + "/tonevault");
    folders.push_back(std::string(settings) + "/run");
    folders.push_back("/tmp/tonevault-" + std::to_string(geteuid()));
    for (const std::string& folder : folders) {
        const std::string socket = folder + "/" + key + ".socket";
        if (socket.size() >= sizeof(sockaddr_un::sun_path) || !PrivateFolder(folder))
            continue;
        channel->socket = socket;
        channel->lock = folder + "/" + key + ".lock";
        return true;
    }
    return false;
}

bool Address(const std::string& path, sockaddr_un* address)
{
    *address = {};
    address->sun_family = AF_UNIX;
    if (path.size() >= sizeof address->sun_path)
        return false;
    std::memcpy(address->sun_path, path.c_str(), path.size() + 1);
    return true;
}

// ---- the later start -------------------------------------------------------------------------

// The documents of the command line, absolute.
std::vector<std::string> Documents(int argc, char** argv)
{
    std::vector<std::string> paths;
    for (int i = 1; i < argc; ++i) {
        if (argv[i] == nullptr || argv[i][0] == '\0')
            continue;
        GFile* file = g_file_new_for_commandline_arg(argv[i]);
        if (gchar* path = g_file_get_path(file)) {
            paths.emplace_back(path);
            g_free(path);
        }
        g_object_unref(file);
    }
    return paths;
}

// Sends the message and waits for the answer; true when the running program took it.
bool Send(int fd, const std::string& message)
{
    for (size_t sent = 0; sent < message.size();) {
        const ssize_t n = send(fd, message.data() + sent, message.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += static_cast<size_t>(n);
    }
    shutdown(fd, SHUT_WR);
    pollfd wait{fd, POLLIN, 0};
    if (poll(&wait, 1, kAnswerWithinMs) <= 0)
        return false;
    char answer[4] = {};
    return recv(fd, answer, sizeof answer - 1, 0) >= 2 && std::strncmp(answer, "OK", 2) == 0;
}

// ---- the first start: serving ----------------------------------------------------------------

struct Sender {
    int fd = -1;
    std::string bytes;
    guint watch = 0;
    guint timeout = 0;
};

void Forget(Sender* sender)
{
    if (sender->watch != 0)
        g_source_remove(sender->watch);
    if (sender->timeout != 0)
        g_source_remove(sender->timeout);
    close(sender->fd);
    delete sender;
}

void Answer(int fd, const char* text) { send(fd, text, std::strlen(text), MSG_NOSIGNAL); }

gboolean Deliver(gpointer)
{
    g_deliverRetry = 0;
    HsSafeCall("application:openFiles: (a later start)", [] {
        if (!HsAppLoopAtRest()) {
            g_deliverRetry = g_timeout_add(kDeliverRetryMs, Deliver, nullptr);
            return;
        }
        while (!g_pending.empty()) {
            const std::string path = g_pending.front();
            g_pending.pop_front();
            HsAppOpenFile(path.c_str());
        }
        if (g_raisePending) {
            g_raisePending = false;
            if (CWnd* main = AfxGetMainWnd(); main != nullptr && main->m_pWindow != nullptr)
                HsNativeWindowToFront(main->m_pWindow, true);
        }
    });
    return G_SOURCE_REMOVE;
}

void Take(const std::vector<std::string>& paths)
{
    g_pending.insert(g_pending.end(), paths.begin(), paths.end());
    g_raisePending = true;
    if (g_deliverRetry == 0)
        g_deliverRetry = g_idle_add(Deliver, nullptr);
}

gboolean OnSenderTooSlow(gpointer data)
{
    auto* sender = static_cast<Sender*>(data);
    sender->timeout = 0;
    HsLog("a later start of Tonevault sent no whole message in time: nothing opened");
    Forget(sender);
    return G_SOURCE_REMOVE;
}

gboolean OnSenderReadable(gint fd, GIOCondition, gpointer data)
{
    auto* sender = static_cast<Sender*>(data);
    char chunk[8192];
    const ssize_t n = recv(fd, chunk, sizeof chunk, 0);
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return G_SOURCE_CONTINUE;
    if (n > 0) {
        sender->bytes.append(chunk, static_cast<size_t>(n));
        if (sender->bytes.size() <= kHsHandOverMaxBytes)
            return G_SOURCE_CONTINUE;
    }
    sender->watch = 0;
    std::vector<std::string> paths;
    const bool whole = n == 0 && HsParseHandOver(reinterpret_cast<const uint8_t*>(sender->bytes.data()),
                                                 sender->bytes.size(), &paths);
    Answer(fd, whole ? "OK\n" : "NO\n");
    if (whole)
        Take(paths);
    else
        HsLog("a later start of Tonevault sent what is no list of documents: nothing opened");
    Forget(sender);
    return G_SOURCE_REMOVE;
}

gboolean OnConnection(gint listener, GIOCondition, gpointer)
{
    for (;;) {
        const int fd = accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0)
            return G_SOURCE_CONTINUE;
        ucred peer{};
        socklen_t length = sizeof peer;
        // The folder lets no one else in; the check keeps it so should its mode change.
        if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.uid != geteuid()) {
            close(fd);
            continue;
        }
        auto* sender = new Sender;
        sender->fd = fd;
        sender->watch = g_unix_fd_add(fd, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR),
                                      OnSenderReadable, sender);
        sender->timeout = g_timeout_add(kSenderWithinMs, OnSenderTooSlow, sender);
    }
}

// Listens on the channel's socket; the lock is held already, so a socket file there is stale.
bool Serve(const Channel& channel)
{
    sockaddr_un address{};
    if (!Address(channel.socket, &address))
        return false;
    unlink(channel.socket.c_str());
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const mode_t mask = umask(077);
    const bool bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    umask(mask);
    if (!bound || chmod(channel.socket.c_str(), 0600) != 0 || listen(fd, 8) != 0) {
        close(fd);
        return false;
    }
    g_listener = fd;
    g_socketPath = channel.socket;
    g_listenWatch = g_unix_fd_add(fd, G_IO_IN, OnConnection, nullptr);
    return true;
}

}  // namespace

bool HsHandOverToRunningProgram(int argc, char** argv)
{
    // Options are for GApplication (--help and the like): such a start stays by itself.
    for (int i = 1; i < argc; ++i)
        if (argv[i] != nullptr && argv[i][0] == '-')
            return false;
    Channel channel;
    if (!FindChannel(&channel)) {
        HsLog("no private folder for the hand-over socket: documents opened later start another "
              "Tonevault");
        return false;
    }
    const int lock = open(channel.lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lock < 0)
        return false;
    const std::string message = HsHandOverMessage(Documents(argc, argv));
    sockaddr_un address{};
    Address(channel.socket, &address);
    // Until the lock is ours (no program runs, or the running one ended meanwhile) or the
    // running program is reached.
    const auto end = std::chrono::steady_clock::now() + kConnectFor;
    do {
        if (flock(lock, LOCK_EX | LOCK_NB) == 0) {
            g_lock = lock;
            if (!Serve(channel))
                HsLog("the hand-over socket %s could not be made: documents opened later start "
                      "another Tonevault",
                      channel.socket.c_str());
            return false;
        }
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
            const bool taken = Send(fd, message);
            close(fd);
            if (taken) {
                close(lock);
                return true;
            }
            break;
        }
        if (fd >= 0)
            close(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (std::chrono::steady_clock::now() < end);
    close(lock);
    HsLog("the running Tonevault did not take the documents: this one starts by itself");
    return false;
}

void HsEndHandOver()
{
    if (g_listenWatch != 0)
        g_source_remove(g_listenWatch);
    g_listenWatch = 0;
    if (g_listener >= 0) {
        close(g_listener);
        unlink(g_socketPath.c_str());
    }
    g_listener = -1;
    if (g_deliverRetry != 0)
        g_source_remove(g_deliverRetry);
    g_deliverRetry = 0;
    g_pending.clear();
}
