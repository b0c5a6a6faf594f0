// Starts one program in a process group of its own, waits until any top-level window on the
// display carries a given title, and prints the time that took together with the memory of
// the program's whole process tree at that moment: PSS and RSS summed over the program and
// every process it started (web, network and GPU helpers included), from smaps_rollup. Then
// ends the process group.
//
//     startup_probe TITLE TIMEOUT_MS -- PROGRAM ARGS...
//     -> "ms=<elapsed> pss_kb=<sum> rss_kb=<sum> procs=<count>"   (exit 0)
//     -> "timeout"                                                   (exit 1)
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <dirent.h>
#include <signal.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::string WindowTitle(Display* d, Window w) {
    static const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    static const Atom net_name = XInternAtom(d, "_NET_WM_NAME", False);
    Atom type;
    int format;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    std::string out;
    if (XGetWindowProperty(d, w, net_name, 0, 1024, False, utf8, &type, &format, &n, &after, &data) == Success &&
        data) {
        out.assign(reinterpret_cast<char*>(data), n);
        XFree(data);
        return out;
    }
    char* name = nullptr;
    if (XFetchName(d, w, &name) && name) {
        out = name;
        XFree(name);
    }
    return out;
}

// Windows come and go while they are looked at; a request on one already gone is not fatal.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

void Watch(Display* d, Window w) { XSelectInput(d, w, PropertyChangeMask | SubstructureNotifyMask); }

// Parent of each process, from /proc.
std::map<int, int> Parents() {
    std::map<int, int> out;
    DIR* dir = opendir("/proc");
    if (!dir) return out;
    while (dirent* e = readdir(dir)) {
        const int pid = std::atoi(e->d_name);
        if (pid <= 0) continue;
        std::ifstream f("/proc/" + std::string(e->d_name) + "/stat");
        std::string line;
        if (!std::getline(f, line)) continue;
        const size_t close = line.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(line.substr(close + 2));
        char state;
        int ppid = 0;
        rest >> state >> ppid;
        out[pid] = ppid;
    }
    closedir(dir);
    return out;
}

std::set<int> Tree(int root) {
    const std::map<int, int> parents = Parents();
    std::set<int> tree{root};
    for (bool grew = true; grew;) {
        grew = false;
        for (const auto& [pid, ppid] : parents)
            if (tree.count(ppid) && tree.insert(pid).second) grew = true;
    }
    return tree;
}

long Field(const std::string& rollup, const char* name) {
    const size_t at = rollup.find(name);
    return at == std::string::npos ? 0 : std::atol(rollup.c_str() + at + std::strlen(name));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5 || std::strcmp(argv[3], "--") != 0) {
        std::fprintf(stderr, "usage: startup_probe TITLE TIMEOUT_MS -- PROGRAM ARGS...\n");
        return 2;
    }
    const std::string want = argv[1];
    const long timeout_ms = std::atol(argv[2]);
    Display* d = XOpenDisplay(nullptr);
    if (!d) return 2;
    XSetErrorHandler(IgnoreXError);
    const Window root = DefaultRootWindow(d);
    XSelectInput(d, root, SubstructureNotifyMask);
    XSync(d, False);

    const Clock::time_point start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        setpgid(0, 0);
        // The program's output is not wanted, and a helper that outlives it must not hold
        // the caller's pipe open.
        if (FILE* null = std::fopen("/dev/null", "w")) {
            dup2(fileno(null), 1);
            dup2(fileno(null), 2);
        }
        execvp(argv[4], argv + 4);
        _exit(127);
    }
    setpgid(child, child);

    bool found = false;
    const int fd = ConnectionNumber(d);
    while (!found) {
        const long left =
            timeout_ms - std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        if (left <= 0) break;
        while (XPending(d) && !found) {
            XEvent e;
            XNextEvent(d, &e);
            if (e.type == CreateNotify) {
                Watch(d, e.xcreatewindow.window);
                found = WindowTitle(d, e.xcreatewindow.window) == want;
            } else if (e.type == PropertyNotify) {
                found = WindowTitle(d, e.xproperty.window) == want;
            }
        }
        if (found) break;
        fd_set fds;
        FD_ZERO(&fds);
        FD_SET(fd, &fds);
        timeval tv{0, 20000};
        select(fd + 1, &fds, nullptr, nullptr, &tv);
    }
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();

    long pss = 0, rss = 0;
    size_t procs = 0;
    if (found) {
        for (int pid : Tree(child)) {
            std::ifstream f("/proc/" + std::to_string(pid) + "/smaps_rollup");
            std::stringstream ss;
            ss << f.rdbuf();
            const std::string rollup = ss.str();
            if (rollup.empty()) continue;
            pss += Field(rollup, "\nPss:");
            rss += Field(rollup, "\nRss:");
            ++procs;
        }
    }
    // End the whole tree: the group, then anything that left it.
    const std::set<int> tree = Tree(child);
    kill(-child, SIGTERM);
    for (int pid : tree) kill(pid, SIGTERM);
    for (int i = 0; i < 50 && waitpid(child, nullptr, WNOHANG) == 0; ++i) usleep(100000);
    kill(-child, SIGKILL);
    for (int pid : Tree(child)) kill(pid, SIGKILL);
    for (int pid : tree) kill(pid, SIGKILL);
    waitpid(child, nullptr, 0);
    XCloseDisplay(d);
    if (!found) {
        std::printf("timeout\n");
        return 1;
    }
    std::printf("ms=%.1f pss_kb=%ld rss_kb=%ld procs=%zu\n", ms, pss, rss, procs);
    return 0;
}
