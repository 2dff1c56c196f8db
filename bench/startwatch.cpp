// Starts programs in turn, RUNS rounds, on the X display in $DISPLAY, and
// measures for every start the time from fork to the first complete paint of
// its window, and the peak resident memory of the process at that moment.
// Prints the medians and, for the first program against each other one, the
// medians of the round-by-round ratios.
//
//   startwatch [--quiet MS] [--shots DIR] [--no-compare] [--trace] RUNS
//              LABEL PROGRAM [ARGS...] [-- LABEL PROGRAM [ARGS...]]...
//
// The first paint is read from the X server, not from the program: the
// DAMAGE extension reports every drawing into a top-level window. It starts
// with the first damage after the window's map and ends with the last damage
// of that burst, the one after which the window stays unchanged for MS
// milliseconds (default 100). At that moment the peak memory and the page
// faults so far are read from /proc, the window's pixels are taken and the program gets SIGTERM; under
// callgrind that ends the count right after the first paint.
//
// In the first round of each program the pixels taken at the first paint are
// compared with those of the same window one second later; the number of
// pixels that differ is printed, so a burst that ended too early shows. So
// are the pixels that differ between the first program's first paint and
// each other one's, which shows whether the windows compared draw the same. With
// --shots both images are written to DIR as LABEL-paint.ppm and LABEL-later.ppm;
// --no-compare leaves the check out, so the program gets SIGTERM at once.
// --trace prints every damage of the window with its time after the map, so
// a later repaint that ends the burst shows.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <csignal>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

double msBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

struct Program {
    std::string label;
    std::vector<char *> argv;
};

struct Image {
    int width = 0, height = 0;
    std::vector<unsigned long> pixels;
};

struct Sample {
    double mapMs = 0, firstDamageMs = 0, paintMs = 0;
    long peakKb = 0;
    long faults = 0; // page faults, minor and major
    double cpuMs = 0; // of the main thread
    int damages = 0;
    long differingPixels = -1; // -1: not compared
    Image paint; // the pixels at the first paint, when compared
};

struct Options {
    int quietMs = 100;
    std::string shots;
    bool compare = true;
    bool trace = false;
};

int damageEventBase = 0;

// A window may be gone before its damage object is made or destroyed; such
// errors are expected and must not end the benchmark.
int ignoreError(Display *, XErrorEvent *)
{
    return 0;
}

long peakKbOf(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    long kb = 0;
    while (status >> key) {
        if (key == "VmHWM:") {
            status >> kb;
            return kb;
        }
        status.ignore(1 << 12, '\n');
    }
    return 0;
}

long faultsOf(pid_t pid)
{
    // Fields 10 and 12 of /proc/PID/stat, after the command name in parentheses.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const auto end = text.rfind(')');
    if (end == std::string::npos)
        return 0;
    std::istringstream fields(text.substr(end + 2));
    std::string field;
    long minor = 0, major = 0;
    for (int i = 3; fields >> field && i <= 12; ++i) {
        if (i == 10)
            minor = std::atol(field.c_str());
        if (i == 12)
            major = std::atol(field.c_str());
    }
    return minor + major;
}

double cpuMsOf(pid_t pid)
{
    std::ifstream schedstat("/proc/" + std::to_string(pid) + "/schedstat");
    double ns = 0;
    schedstat >> ns;
    return ns / 1e6;
}

Image takeImage(Display *display, Window window)
{
    Image image;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes))
        return image;
    XImage *x = XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    if (!x)
        return image;
    image.width = attributes.width;
    image.height = attributes.height;
    for (int y = 0; y < image.height; ++y)
        for (int col = 0; col < image.width; ++col)
            image.pixels.push_back(XGetPixel(x, col, y));
    XDestroyImage(x);
    return image;
}

void writePpm(const Image &image, const std::string &path)
{
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << image.width << ' ' << image.height << "\n255\n";
    for (unsigned long p : image.pixels) {
        const char rgb[3] = {char((p >> 16) & 0xFF), char((p >> 8) & 0xFF), char(p & 0xFF)};
        out.write(rgb, 3);
    }
}

long differingPixels(const Image &a, const Image &b)
{
    if (a.width != b.width || a.height != b.height)
        return long(std::max(a.pixels.size(), b.pixels.size()));
    long n = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i)
        n += a.pixels[i] != b.pixels[i];
    return n;
}

[[noreturn]] void giveUp(const Program &program, const char *what)
{
    std::fprintf(stderr, "%s: %s\n", program.label.c_str(), what);
    std::exit(1);
}

Sample startOnce(Display *display, const Program &program, const Options &options, bool compare)
{
    XSync(display, True); // drop events of earlier runs
    const auto start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        execvp(program.argv[0], program.argv.data());
        std::perror("exec");
        _exit(127);
    }
    const Window root = DefaultRootWindow(display);
    std::map<Window, Damage> damages;
    const auto watch = [&](Window window) {
        if (!damages.count(window))
            damages[window] = XDamageCreate(display, window, XDamageReportRawRectangles);
    };
    Sample sample;
    std::optional<Window> mapped;
    std::optional<Clock::time_point> lastDamage;
    const int fd = ConnectionNumber(display);
    for (;;) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            const auto now = Clock::now();
            if (event.type == CreateNotify && event.xcreatewindow.parent == root) {
                // Watched from its creation, so no drawing after the map is missed.
                watch(event.xcreatewindow.window);
            } else if (event.type == MapNotify && event.xmap.event == root && !mapped) {
                mapped = event.xmap.window;
                watch(*mapped);
                sample.mapMs = msBetween(start, now);
            } else if (event.type == damageEventBase + XDamageNotify && mapped) {
                const auto &damage = reinterpret_cast<const XDamageNotifyEvent &>(event);
                if (damage.drawable != *mapped)
                    continue;
                if (!lastDamage)
                    sample.firstDamageMs = msBetween(start, now);
                if (options.trace)
                    std::fprintf(stderr, "%s: damage %6.2f ms after the map, %dx%d+%d+%d\n", program.label.c_str(),
                        msBetween(start, now) - sample.mapMs, damage.area.width, damage.area.height, damage.area.x,
                        damage.area.y);
                lastDamage = now;
                sample.paintMs = msBetween(start, now);
                sample.peakKb = peakKbOf(child);
                sample.faults = faultsOf(child);
                sample.cpuMs = cpuMsOf(child);
                ++sample.damages;
            }
        }
        int timeout = 60000;
        if (lastDamage) {
            const double left = options.quietMs - msBetween(*lastDamage, Clock::now());
            if (left <= 0)
                break;
            timeout = int(left) + 1;
        }
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, timeout) == 0 && !lastDamage)
            giveUp(program, mapped ? "no paint within 60 s of the map" : "no window within 60 s");
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child)
            giveUp(program, "ended before its first paint");
    }

    if (compare) {
        const Image paint = takeImage(display, *mapped);
        usleep(1000 * 1000);
        const Image later = takeImage(display, *mapped);
        sample.differingPixels = differingPixels(paint, later);
        sample.paint = paint;
        if (!options.shots.empty()) {
            writePpm(paint, options.shots + "/" + program.label + "-paint.ppm");
            writePpm(later, options.shots + "/" + program.label + "-later.ppm");
        }
    }
    kill(child, SIGTERM);
    int status = 0;
    waitpid(child, &status, 0);
    return sample;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char *argv[])
{
    Options options;
    int i = 1;
    for (; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--quiet") == 0)
            options.quietMs = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--shots") == 0)
            options.shots = argv[++i];
        else if (std::strcmp(argv[i], "--no-compare") == 0)
            options.compare = false;
        else if (std::strcmp(argv[i], "--trace") == 0)
            options.trace = true;
        else
            break;
    }
    if (argc - i < 3) {
        std::fprintf(stderr,
            "usage: startwatch [--quiet MS] [--shots DIR] [--no-compare] [--trace] RUNS LABEL PROGRAM [ARGS...] [-- "
            "LABEL "
            "PROGRAM [ARGS...]]...\n");
        return 2;
    }
    const int runs = std::atoi(argv[i++]);
    std::vector<Program> programs(1);
    for (; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0)
            programs.emplace_back();
        else if (programs.back().label.empty())
            programs.back().label = argv[i];
        else
            programs.back().argv.push_back(argv[i]);
    }
    for (auto &p : programs)
        p.argv.push_back(nullptr);

    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "cannot open display\n");
        return 1;
    }
    int damageErrorBase = 0;
    if (!XDamageQueryExtension(display, &damageEventBase, &damageErrorBase)) {
        std::fprintf(stderr, "the X server has no DAMAGE extension\n");
        return 1;
    }
    XSetErrorHandler(ignoreError);
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);

    const std::size_t n = programs.size();
    std::vector<std::vector<Sample>> samples(n);
    for (int run = 0; run < runs; ++run) {
        // Rotate which goes first, so none always gets the warmer cache.
        for (std::size_t k = 0; k < n; ++k) {
            const std::size_t p = (run + k) % n;
            samples[p].push_back(startOnce(display, programs[p], options, options.compare && run == 0));
        }
    }

    std::size_t width = 0;
    for (const auto &p : programs)
        width = std::max(width, p.label.size());
    for (std::size_t p = 0; p < n; ++p) {
        std::vector<double> paint, map, mapToPaint, cpu, kb, faults, damages;
        for (const Sample &s : samples[p]) {
            paint.push_back(s.paintMs);
            map.push_back(s.mapMs);
            mapToPaint.push_back(s.paintMs - s.mapMs);
            kb.push_back(double(s.peakKb));
            faults.push_back(double(s.faults));
            cpu.push_back(s.cpuMs);
            damages.push_back(s.damages);
        }
        const long differing = samples[p].front().differingPixels;
        std::printf("%-*s first paint %6.1f ms (map %5.1f, map to paint %4.1f, main thread on CPU %5.1f, %2.0f "
                    "damages)   peak memory %5.1f MB, "
                    "%5.0f page faults",
            int(width), programs[p].label.c_str(), median(paint), median(map), median(mapToPaint), median(cpu),
            median(damages), median(kb) / 1024, median(faults));
        if (differing >= 0)
            std::printf("   %ld pixels differ 1 s later", differing);
        std::printf("\n");
    }
    for (std::size_t p = 1; p < n; ++p) {
        std::vector<double> msRatio, kbRatio;
        for (int run = 0; run < runs; ++run) {
            msRatio.push_back(samples[0][run].paintMs / samples[p][run].paintMs);
            kbRatio.push_back(double(samples[0][run].peakKb) / double(samples[p][run].peakKb));
        }
        std::printf("%s / %s: time ratio %.3f   memory ratio %.3f", programs[0].label.c_str(),
            programs[p].label.c_str(), median(msRatio), median(kbRatio));
        if (samples[0].front().differingPixels >= 0 && samples[p].front().differingPixels >= 0)
            std::printf("   %ld pixels differ at the first paint",
                differingPixels(samples[0].front().paint, samples[p].front().paint));
        std::printf("\n");
    }
    std::printf("(medians of %d interleaved rounds)\n", runs);
    XCloseDisplay(display);
    return 0;
}
