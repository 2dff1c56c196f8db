// Starts two programs in turn, N times each, on the X display in $DISPLAY and
// measures for every start the time from fork to the map of its first
// top-level window and the peak resident memory of the process. Prints the
// medians and the median of the pair-by-pair ratios.
//
//   startwatch RUNS LABEL_A PROGRAM_A [ARGS...] -- LABEL_B PROGRAM_B [ARGS...]
#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <csignal>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Sample {
    double ms = 0;
    long peakKb = 0;
};

struct Program {
    std::string label;
    std::vector<char *> argv;
};

Sample startOnce(Display *display, const Program &program)
{
    XSync(display, True); // drop events of earlier runs
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        execvp(program.argv[0], program.argv.data());
        std::perror("exec");
        _exit(127);
    }
    Sample sample;
    const int fd = ConnectionNumber(display);
    bool mapped = false;
    while (!mapped) {
        while (!mapped && XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            mapped = event.type == MapNotify;
        }
        if (mapped)
            break;
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 20000) <= 0) {
            std::fprintf(stderr, "%s: no window within 20 s\n", program.label.c_str());
            std::exit(1);
        }
    }
    sample.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    kill(child, SIGTERM);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    sample.peakKb = usage.ru_maxrss;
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
    if (argc < 6) {
        std::fprintf(stderr, "usage: startwatch RUNS LABEL_A PROGRAM_A [ARGS...] -- LABEL_B PROGRAM_B [ARGS...]\n");
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    Program programs[2];
    int which = 0;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0) {
            which = 1;
            continue;
        }
        if (programs[which].label.empty())
            programs[which].label = argv[i];
        else
            programs[which].argv.push_back(argv[i]);
    }
    for (auto &p : programs)
        p.argv.push_back(nullptr);

    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "cannot open display\n");
        return 1;
    }
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);

    std::vector<double> ms[2], kb[2], msRatio, kbRatio;
    for (int run = 0; run < runs; ++run) {
        Sample s[2];
        // Alternate which goes first, so neither always gets the warmer cache.
        for (int k = 0; k < 2; ++k) {
            const int p = (run + k) % 2;
            s[p] = startOnce(display, programs[p]);
        }
        for (int p = 0; p < 2; ++p) {
            ms[p].push_back(s[p].ms);
            kb[p].push_back(double(s[p].peakKb));
        }
        msRatio.push_back(s[0].ms / s[1].ms);
        kbRatio.push_back(double(s[0].peakKb) / double(s[1].peakKb));
    }
    for (int p = 0; p < 2; ++p)
        std::printf("%-18s start to window %7.1f ms   peak memory %7.1f MB   (median of %d)\n",
            programs[p].label.c_str(), median(ms[p]), median(kb[p]) / 1024, runs);
    std::printf("%-18s time ratio %.3f   memory ratio %.3f   (median of paired runs)\n",
        (programs[0].label + "/" + programs[1].label).c_str(), median(msRatio), median(kbRatio));
    XCloseDisplay(display);
    return 0;
}
