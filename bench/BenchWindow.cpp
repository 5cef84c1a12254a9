// bench_window [--runs N] [--idle-seconds S] [--silent-wm] [--program PATH]:
// score-query's start-up (to its first frame, and to its window being
// mapped), peak memory and idle cost against a yardstick, a Qt window with the
// query window's captions in its fonts (caption-window), watched from outside
// over X11 so neither program is changed by being measured. Without a display
// it runs itself again on a private Xvfb with openbox (tests/run-x11.sh).
// --silent-wm measures start-up alone on a private Xvfb without openbox,
// under a stand-in that announces a window manager which never answers frame
// requests. --program measures another build of score-query, e.g. an older
// one.
#include "tests/support/SilentWindowManager.h"

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char **environ;

namespace {

double nowMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

void sleepMs(double ms)
{
    std::this_thread::sleep_for(std::chrono::microseconds(long(ms * 1e3)));
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

std::string readFile(const std::string &path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A "Key:   value kB" line of /proc/<pid>/status, in kB.
std::optional<long> statusField(pid_t pid, const std::string &key)
{
    std::istringstream in(readFile("/proc/" + std::to_string(pid) + "/status"));
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(key + ":", 0) == 0)
            return std::strtol(line.c_str() + key.size() + 1, nullptr, 10);
    }
    return std::nullopt;
}

struct ProcStat
{
    std::string comm;
    pid_t ppid = 0;
    unsigned long long cpuTicks = 0; // utime + stime, all threads
};

std::optional<ProcStat> procStat(pid_t pid)
{
    const std::string s = readFile("/proc/" + std::to_string(pid) + "/stat");
    // comm may hold spaces and parentheses: the fields start after the last ')'.
    const auto open = s.find('(');
    const auto close = s.rfind(')');
    if (open == std::string::npos || close == std::string::npos)
        return std::nullopt;
    ProcStat st;
    st.comm = s.substr(open + 1, close - open - 1);
    std::istringstream in(s.substr(close + 2));
    std::vector<std::string> f; // f[0] is field 3 (state)
    std::string w;
    while (in >> w)
        f.push_back(w);
    if (f.size() < 13)
        return std::nullopt;
    st.ppid = pid_t(std::stol(f[1]));
    st.cpuTicks = std::stoull(f[11]) + std::stoull(f[12]);
    return st;
}

// Voluntary and involuntary switches of every thread: how often it woke up.
unsigned long long contextSwitches(pid_t pid)
{
    unsigned long long total = 0;
    std::error_code ec;
    for (const auto &t :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        std::istringstream in(readFile(t.path().string() + "/status"));
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0 ||
                line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
                total += std::strtoull(line.c_str() + line.find(':') + 1, nullptr, 10);
        }
    }
    return total;
}

// The X server and window manager run-x11.sh started beside us, if it did.
pid_t siblingNamed(const std::string &comm)
{
    std::error_code ec;
    for (const auto &e : std::filesystem::directory_iterator("/proc", ec)) {
        const std::string name = e.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const pid_t pid = pid_t(std::stol(name));
        const auto st = procStat(pid);
        if (st && st->ppid == getppid() && st->comm == comm)
            return pid;
    }
    return 0;
}

pid_t spawn(const std::vector<std::string> &args)
{
    std::vector<char *> argv;
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    // Qt's start-up chatter would drown the figures.
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    return rc == 0 ? pid : 0;
}

void stop(pid_t pid)
{
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
}

// Sees every top-level window come and go (SubstructureNotify on the root)
// and tells when one of a given process is viewable: mapped, and inside a
// mapped frame when a window manager reparents it; and when the program
// first drew into it (the Damage extension), so that a program that loads its
// fonts only to paint pays for them as much as one that loads them earlier.
class Watcher
{
public:
    bool open()
    {
        m_c = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_c))
            return false;
        fcntl(xcb_get_file_descriptor(m_c), F_SETFD, FD_CLOEXEC);
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_c, m_root, XCB_CW_EVENT_MASK, &mask);
        const char name[] = "_NET_WM_PID";
        auto *atom = xcb_intern_atom_reply(
            m_c, xcb_intern_atom(m_c, 0, uint16_t(std::strlen(name)), name), nullptr);
        if (!atom)
            return false;
        m_pidAtom = atom->atom;
        std::free(atom);
        const xcb_query_extension_reply_t *damage = xcb_get_extension_data(m_c, &xcb_damage_id);
        if (!damage || !damage->present)
            return false;
        m_damageEvent = damage->first_event + XCB_DAMAGE_NOTIFY;
        auto *version = xcb_damage_query_version_reply(
            m_c, xcb_damage_query_version(m_c, XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION),
            nullptr);
        std::free(version);
        return version != nullptr;
    }

    ~Watcher()
    {
        if (m_c)
            xcb_disconnect(m_c);
    }

    // Forget earlier windows; call just before starting the next program.
    void reset()
    {
        drain();
        for (xcb_damage_damage_t d : m_damages)
            xcb_damage_destroy(m_c, d);
        xcb_flush(m_c);
        m_damages.clear();
        m_created.clear();
        m_firstDrawn.clear();
    }

    // When the program first drew into the window, or nothing once it exits
    // or the time runs out.
    std::optional<double> waitDrawn(xcb_window_t w, pid_t pid, double timeoutMs)
    {
        const double deadline = nowMs() + timeoutMs;
        for (;;) {
            drain();
            if (const auto it = m_firstDrawn.find(w); it != m_firstDrawn.end())
                return it->second;
            if (xcb_connection_has_error(m_c) || nowMs() > deadline)
                return std::nullopt;
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid)
                return std::nullopt;
            pollfd p{xcb_get_file_descriptor(m_c), POLLIN, 0};
            poll(&p, 1, 5);
        }
    }

    // The viewable top-level window of `pid`, or nothing once it exits or the
    // time runs out.
    std::optional<xcb_window_t> waitShown(pid_t pid, double timeoutMs)
    {
        const double deadline = nowMs() + timeoutMs;
        for (;;) {
            if (drain()) {
                if (auto w = shownWindow(pid))
                    return w;
                continue; // reading replies may have queued more events
            }
            if (xcb_connection_has_error(m_c) || nowMs() > deadline)
                return std::nullopt;
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid)
                return std::nullopt;
            pollfd p{xcb_get_file_descriptor(m_c), POLLIN, 0};
            // The timeout only guards against a change no root event tells of.
            if (poll(&p, 1, 5) == 0) {
                if (auto w = shownWindow(pid))
                    return w;
            }
        }
    }

    std::pair<int, int> size(xcb_window_t w)
    {
        auto *g = xcb_get_geometry_reply(m_c, xcb_get_geometry(m_c, w), nullptr);
        std::pair<int, int> s{0, 0};
        if (g)
            s = {g->width, g->height};
        std::free(g);
        return s;
    }

private:
    // True if anything that can change viewability happened.
    bool drain()
    {
        bool changed = false;
        while (xcb_generic_event_t *ev = xcb_poll_for_event(m_c)) {
            const uint8_t type = ev->response_type & 0x7f;
            if (type == m_damageEvent) {
                const auto *d = reinterpret_cast<xcb_damage_notify_event_t *>(ev);
                m_firstDrawn.emplace(d->drawable, nowMs());
                std::free(ev);
                continue;
            }
            switch (type) {
            case XCB_CREATE_NOTIFY: {
                const xcb_window_t w = reinterpret_cast<xcb_create_notify_event_t *>(ev)->window;
                m_created.push_back(w);
                // Before it can be drawn into: it is not even mapped yet.
                const xcb_damage_damage_t d = xcb_generate_id(m_c);
                xcb_damage_create(m_c, d, w, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
                xcb_flush(m_c);
                m_damages.push_back(d);
                changed = true;
                break;
            }
            case XCB_MAP_NOTIFY:
            case XCB_REPARENT_NOTIFY:
                changed = true;
                break;
            default:
                break;
            }
            std::free(ev);
        }
        return changed;
    }

    std::optional<xcb_window_t> shownWindow(pid_t pid)
    {
        std::vector<xcb_get_window_attributes_cookie_t> attrs;
        std::vector<xcb_get_property_cookie_t> pids;
        for (xcb_window_t w : m_created) {
            attrs.push_back(xcb_get_window_attributes(m_c, w));
            pids.push_back(xcb_get_property(m_c, 0, w, m_pidAtom, XCB_ATOM_CARDINAL, 0, 1));
        }
        std::optional<xcb_window_t> found;
        for (std::size_t i = 0; i < m_created.size(); ++i) {
            auto *a = xcb_get_window_attributes_reply(m_c, attrs[i], nullptr);
            auto *p = xcb_get_property_reply(m_c, pids[i], nullptr);
            if (!found && a && p && a->map_state == XCB_MAP_STATE_VIEWABLE &&
                !a->override_redirect && xcb_get_property_value_length(p) == 4 &&
                *static_cast<uint32_t *>(xcb_get_property_value(p)) == uint32_t(pid))
                found = m_created[i];
            std::free(a);
            std::free(p);
        }
        return found;
    }

    xcb_connection_t *m_c = nullptr;
    xcb_window_t m_root = 0;
    xcb_atom_t m_pidAtom = 0;
    uint8_t m_damageEvent = 0;
    std::vector<xcb_window_t> m_created;
    std::vector<xcb_damage_damage_t> m_damages;
    std::map<xcb_window_t, double> m_firstDrawn;
};

struct Run
{
    double shownMs = 0;
    double drawnMs = 0; // the first frame the program drew

    double peakKiB = 0;
    double anonKiB = 0; // what it holds then, to tell heap from mapped files
    double fileKiB = 0;
    std::pair<int, int> size{0, 0};
};

constexpr double kShowTimeoutMs = 10000;
// Long enough for the first paint to be done before the peak is read.
constexpr double kSettleMs = 300;

std::optional<Run> startOnce(Watcher &watcher, const std::vector<std::string> &args)
{
    watcher.reset();
    const double t0 = nowMs();
    const pid_t pid = spawn(args);
    if (!pid)
        return std::nullopt;
    const auto w = watcher.waitShown(pid, kShowTimeoutMs);
    const double t1 = nowMs();
    if (!w) {
        stop(pid);
        return std::nullopt;
    }
    const auto drawn = watcher.waitDrawn(*w, pid, kShowTimeoutMs);
    if (!drawn) {
        stop(pid);
        return std::nullopt;
    }
    Run r;
    r.shownMs = t1 - t0;
    r.drawnMs = *drawn - t0;
    r.size = watcher.size(*w);
    sleepMs(kSettleMs);
    r.peakKiB = double(statusField(pid, "VmHWM").value_or(0));
    r.anonKiB = double(statusField(pid, "RssAnon").value_or(0));
    r.fileKiB = double(statusField(pid, "RssFile").value_or(0));
    stop(pid);
    // Let the window manager finish with the old window before the next start.
    sleepMs(100);
    return r;
}

double cpuPercent(unsigned long long ticks, double ms)
{
    return 100.0 * double(ticks) / double(sysconf(_SC_CLK_TCK)) / (ms / 1e3);
}

struct Sample
{
    double atMs = 0;
    unsigned long long program = 0, yardstick = 0, server = 0, wm = 0;
    unsigned long long programSwitches = 0;
};

struct Figures
{
    std::vector<double> ms, drawnMs, peakKiB, anonKiB, fileKiB;

    void add(const Run &r)
    {
        ms.push_back(r.shownMs);
        drawnMs.push_back(r.drawnMs);
        peakKiB.push_back(r.peakKiB);
        anonKiB.push_back(r.anonKiB);
        fileKiB.push_back(r.fileKiB);
    }
};

std::string range(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    char s[64];
    std::snprintf(s, sizeof s, "%.1f..%.1f", v.front(), v.back());
    return s;
}

// Starts each program `runs` times, interleaved, first one then the next so
// that any drift over the run falls on all alike.
std::optional<std::vector<Figures>>
startEach(Watcher &watcher, const std::vector<std::vector<std::string>> &programs, int runs)
{
    // One unmeasured start of each warms the file cache.
    for (const auto &args : programs) {
        if (!startOnce(watcher, args))
            return std::nullopt;
    }
    std::vector<Figures> figures(programs.size());
    for (int i = 0; i < runs; ++i) {
        // Alternating who goes first cancels any drift between neighbours.
        for (std::size_t k = 0; k < programs.size(); ++k) {
            const std::size_t which = (std::size_t(i) + k) % programs.size();
            const auto r = startOnce(watcher, programs[which]);
            if (!r)
                return std::nullopt;
            figures[which].add(*r);
        }
    }
    return figures;
}

} // namespace

int main(int argc, char **argv)
{
    int runs = 10;
    double idleSeconds = 30;
    bool silentWm = false;
    std::string programPath = SQ_SCORE_QUERY;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--silent-wm") == 0)
            silentWm = true;
        else if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--idle-seconds") == 0 && i + 1 < argc)
            idleSeconds = std::max(1.0, std::atof(argv[++i]));
        else if (std::strcmp(argv[i], "--program") == 0 && i + 1 < argc)
            programPath = argv[++i];
    }

    const char *display = std::getenv("DISPLAY");
    const char *wmName = std::getenv("RUN_X11_WM");
    // The silent stand-in must not meet a real window manager: always a
    // display of its own.
    const bool again =
        silentWm ? !wmName || std::strcmp(wmName, "none") != 0 : !display || !*display;
    if (again) {
        std::vector<char *> args{const_cast<char *>(SQ_RUN_X11)};
        if (silentWm)
            args.push_back(const_cast<char *>("--no-wm"));
        args.push_back(const_cast<char *>("--"));
        const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
        args.push_back(const_cast<char *>(self.c_str()));
        for (int i = 1; i < argc; ++i)
            args.push_back(argv[i]);
        args.push_back(nullptr);
        execv(SQ_RUN_X11, args.data());
        std::perror("bench_window: " SQ_RUN_X11);
        return 1;
    }
    const std::string where =
        wmName ? std::string("Xvfb with ") + (silentWm ? "a silent window manager" : wmName)
               : std::string("display ") + display;

    Watcher watcher;
    if (!watcher.open()) {
        std::fprintf(stderr, "bench_window: cannot connect to the X server\n");
        return 1;
    }
    std::optional<testsupport::SilentWindowManager> silent;
    if (silentWm && !silent.emplace().ready()) {
        std::fprintf(stderr, "bench_window: cannot announce the silent window manager\n");
        return 1;
    }

    const std::vector<std::string> program{programPath};
    const std::vector<std::string> yardstick{SQ_CAPTION_WINDOW};
    const std::vector<std::string> withBoxes{SQ_CAPTION_WINDOW, "--boxes"};

    const auto shown = startOnce(watcher, program);
    if (!shown) {
        std::fprintf(stderr, "bench_window: score-query showed no window within %.0f s\n",
                     kShowTimeoutMs / 1e3);
        return 1;
    }
    const std::string size =
        std::to_string(shown->size.first) + "x" + std::to_string(shown->size.second);
    const std::vector<std::string> bare{SQ_BARE_WINDOW, size};

    if (silentWm) {
        const auto f = startEach(watcher, {program, yardstick}, runs);
        if (!f) {
            std::fprintf(stderr, "bench_window: a window did not show\n");
            return 1;
        }
        const Figures &p = (*f)[0], &y = (*f)[1];
        std::printf("under a window manager that never answers frame requests, start to first "
                    "frame: score-query %.1f ms, caption window %.1f ms, ratio %.2f\n",
                    median(p.drawnMs), median(y.drawnMs), median(p.drawnMs) / median(y.drawnMs));
        std::printf("  start to window mapped: %.1f ms and %.1f ms; medians of %d starts each, "
                    "alternating, on %s; first-frame ranges %s ms and %s ms\n",
                    median(p.ms), median(y.ms), runs, where.c_str(), range(p.drawnMs).c_str(),
                    range(y.drawnMs).c_str());
        return 0;
    }

    const auto f = startEach(watcher, {program, yardstick, bare, withBoxes}, runs);
    if (!f) {
        std::fprintf(stderr, "bench_window: a window did not show\n");
        return 1;
    }
    const Figures &p = (*f)[0], &y = (*f)[1], &b = (*f)[2], &boxed = (*f)[3];
    std::printf("start to first frame: score-query %.1f ms, caption window %.1f ms, "
                "ratio %.2f (goal <= 1.05)\n",
                median(p.drawnMs), median(y.drawnMs), median(p.drawnMs) / median(y.drawnMs));
    std::printf("  medians of %d starts each, interleaved, on %s, window %s; "
                "ranges %s ms and %s ms\n",
                runs, where.c_str(), size.c_str(), range(p.drawnMs).c_str(),
                range(y.drawnMs).c_str());
    // The caption window loads its faces only to paint, after it is mapped;
    // score-query's text boxes make Qt load the window's face before.
    std::printf("  start to window mapped: score-query %.1f ms, caption window %.1f ms, "
                "ratio %.2f\n",
                median(p.ms), median(y.ms), median(p.ms) / median(y.ms));
    std::printf("peak resident memory: score-query %.1f MiB, caption window %.1f MiB, "
                "ratio %.3f (goal <= 1.02)\n",
                median(p.peakKiB) / 1024, median(y.peakKiB) / 1024,
                median(p.peakKiB) / median(y.peakKiB));
    std::printf("  resident %.0f ms after shown: score-query %.1f MiB anonymous + %.1f MiB files, "
                "caption window %.1f + %.1f MiB\n",
                kSettleMs, median(p.anonKiB) / 1024, median(p.fileKiB) / 1024,
                median(y.anonKiB) / 1024, median(y.fileKiB) / 1024);
    std::printf("  for reference, first frame and peak: a bare Qt window %.1f ms, %.1f MiB; "
                "the caption window with its two text boxes %.1f ms, %.1f MiB\n",
                median(b.drawnMs), median(b.peakKiB) / 1024, median(boxed.drawnMs),
                median(boxed.peakKiB) / 1024);
    std::fflush(stdout);

    // Idle: both windows up, score-query started last so it is the active
    // window, as a candidate leaves it.
    watcher.reset();
    const pid_t other = spawn(yardstick);
    if (!other || !watcher.waitShown(other, kShowTimeoutMs)) {
        std::fprintf(stderr, "bench_window: the caption window did not show\n");
        return 1;
    }
    watcher.reset();
    const pid_t prog = spawn(program);
    if (!prog || !watcher.waitShown(prog, kShowTimeoutMs)) {
        stop(other);
        std::fprintf(stderr, "bench_window: score-query showed no window\n");
        return 1;
    }
    const pid_t server = siblingNamed("Xvfb");
    const pid_t wm = siblingNamed("openbox");
    const auto ticks = [](pid_t pid) {
        const auto st = pid ? procStat(pid) : std::nullopt;
        return st ? st->cpuTicks : 0ULL;
    };
    const auto sample = [&] {
        Sample s;
        s.atMs = nowMs();
        s.program = ticks(prog);
        s.yardstick = ticks(other);
        s.server = ticks(server);
        s.wm = ticks(wm);
        s.programSwitches = contextSwitches(prog);
        return s;
    };
    sleepMs(2000); // start-up work done, the first ticks past
    // Idle twice: with the instructions panel hidden (docked at every tick
    // all the same), then shown after a click on its button.
    for (const bool panelShown : {false, true}) {
        if (panelShown) {
            // The button's centre, from its designed place in twips.
            const int x = (8760 + 375 / 2) / 15;
            const int y = (1560 + 1575 / 2) / 15;
            const std::string click =
                "xdotool mousemove --window \"$(xdotool search --onlyvisible --pid " +
                std::to_string(prog) + " | head -n1)\" " + std::to_string(x) + " " +
                std::to_string(y) + " click 1";
            if (std::system(click.c_str()) != 0)
                std::fprintf(stderr, "bench_window: could not click the panel button\n");
            sleepMs(1000);
        }
        const Sample before = sample();
        sleepMs(idleSeconds * 1e3);
        const Sample after = sample();
        const bool alive = waitpid(prog, nullptr, WNOHANG) == 0;
        const double ms = after.atMs - before.atMs;
        std::printf("idle %.0f s with Timer1 running, panel %s: score-query %.2f %% of a core "
                    "(goal <= 0.5 %%), caption window %.2f %%\n",
                    ms / 1e3, panelShown ? "shown" : "hidden",
                    cpuPercent(after.program - before.program, ms),
                    cpuPercent(after.yardstick - before.yardstick, ms));
        if (server)
            std::printf("  X server over the same time: %.2f %% of a core; openbox %.2f %%\n",
                        cpuPercent(after.server - before.server, ms),
                        cpuPercent(after.wm - before.wm, ms));
        else
            std::printf("  X server: not started by this run, not measured\n");
        std::printf("  score-query woke %.1f times a second; clock tick %ld Hz%s\n",
                    double(after.programSwitches - before.programSwitches) / (ms / 1e3),
                    sysconf(_SC_CLK_TCK), alive ? "" : "; it exited during the wait");
        std::fflush(stdout);
    }
    stop(prog);
    stop(other);
    return 0;
}
