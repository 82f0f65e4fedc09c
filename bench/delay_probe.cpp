// delay-probe: how long a marked sample takes from the simulator's write to the screen. It
// watches one window through the X server's damage reports (XDamage, one report per rectangle
// drawn) and, for each mark the simulator logged (sensor-sim --marks), finds when it was drawn.
// The band is a rectangle of the window where the wave itself never reaches:
//
//   by default           a mark shows as a white wave pixel in the band: the first report
//                        after the write whose rectangle holds the new mark's pixel is the paint
//                        that showed it
//   --any-damage         for a terminal showing the bytes as text: the first report meeting the
//                        band after the write (a lower bound: that paint may show the bytes
//                        before the mark, and the mark only in a later one)
//
// Times are CLOCK_MONOTONIC, shared with the simulator on one machine: a paint's time is when
// the probe received its report, so a figure is the delay to the pixel plus the probe's own
// wake-up ("probe lag": receipt against the server's millisecond stamp of the same report).
// Run by bench/delay_bench.sh; never part of the tests.
//
//   delay-probe --window ID --marks FILE --seconds S --band X0,Y0,X1,Y1 [--any-damage]
//               [--name NAME] [--delays FILE]
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::int64_t NowNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::int64_t{ts.tv_sec} * 1000000000 + ts.tv_nsec;
}

struct Options {
    Window window = 0;
    std::string marks;
    double seconds = 0;
    bool anyDamage = false;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    std::string name = "window";
    std::string delays;  // each delay in ms is added to this file, one a line
};

bool Parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--any-damage") {
            o.anyDamage = true;
            continue;
        }
        if (i + 1 == argc) return false;
        const std::string v = argv[++i];
        if (a == "--window")
            o.window = std::strtoul(v.c_str(), nullptr, 0);
        else if (a == "--marks")
            o.marks = v;
        else if (a == "--seconds")
            o.seconds = std::atof(v.c_str());
        else if (a == "--name")
            o.name = v;
        else if (a == "--delays")
            o.delays = v;
        else if (a == "--band")
            std::sscanf(v.c_str(), "%d,%d,%d,%d", &o.x0, &o.y0, &o.x1, &o.y1);
        else
            return false;
    }
    return o.window != 0 && !o.marks.empty() && o.seconds > 0 && o.x1 > o.x0 && o.y1 > o.y0;
}

// One damage report: when it reached the probe, the server's stamp, the rectangle drawn.
struct Paint {
    std::int64_t atNs = 0;
    std::int64_t serverMs = 0;
    XRectangle area{};
};

// A mark that appeared, with every report that may have drawn it, in the server's order.
struct Sighting {
    std::vector<Paint> candidates;
};

bool Holds(const XRectangle& r, int x, int y) {
    return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
}

class CProbe {
  public:
    CProbe(Display* dpy, const Options& o, int damageEvent)
        : dpy_(dpy), o_(o), damageEvent_(damageEvent) {
        shown_.assign(static_cast<size_t>(std::max(0, o.x1 - o.x0)), false);
    }
    void Run();
    const std::vector<Paint>& Paints() const { return paints_; }
    const std::vector<Sighting>& Sightings() const { return sightings_; }

  private:
    // Moves the reports Xlib holds into batch_; reads the connection first when asked.
    void TakeQueued(bool read);
    bool Meets(const XRectangle& r) const {
        return r.x < o_.x1 && r.x + r.width > o_.x0 && r.y < o_.y1 && r.y + r.height > o_.y0;
    }
    void LookAtBatch();
    void Prime();
    // Notes which band columns of img (at left, top) show a mark; with drawn, a sighting for
    // each new one.
    void Look(XImage* img, int left, int top, const std::vector<Paint>* drawn);
    bool WavePixel(XImage* img, int x, int y) const;
    void NewMark(int x, int y, const std::vector<Paint>& late);

    Display* dpy_;
    const Options& o_;
    int damageEvent_;
    std::vector<Paint> batch_;
    std::vector<Paint> paints_;
    std::vector<Sighting> sightings_;
    std::vector<bool> shown_;  // band columns showing a mark at the last look
};

void CProbe::TakeQueued(bool read) {
    const int n = XEventsQueued(dpy_, read ? QueuedAfterReading : QueuedAlready);
    const std::int64_t now = NowNs();
    for (int i = 0; i < n; ++i) {
        XEvent ev;
        XNextEvent(dpy_, &ev);
        if (ev.type != damageEvent_) continue;
        const auto& d = reinterpret_cast<const XDamageNotifyEvent&>(ev);
        batch_.push_back({now, static_cast<std::int64_t>(d.timestamp), d.area});
    }
}

void CProbe::Run() {
    const std::int64_t endNs = NowNs() + static_cast<std::int64_t>(o_.seconds * 1e9);
    pollfd fd{ConnectionNumber(dpy_), POLLIN, 0};
    if (!o_.anyDamage) Prime();
    for (std::int64_t now = NowNs(); now < endNs; now = NowNs()) {
        TakeQueued(true);
        if (batch_.empty()) {
            poll(&fd, 1, static_cast<int>((endNs - now) / 1000000) + 1);
            continue;
        }
        if (o_.anyDamage) {
            for (const Paint& p : batch_)
                if (Meets(p.area)) paints_.push_back(p);
            batch_.clear();
        } else {
            paints_.insert(paints_.end(), batch_.begin(), batch_.end());
            LookAtBatch();
        }
    }
}

bool CProbe::WavePixel(XImage* img, int x, int y) const {
    const unsigned long p = XGetPixel(img, x, y);
    return ((p >> 16) & 0xFF) >= 0xC0 && ((p >> 8) & 0xFF) >= 0xC0 && (p & 0xFF) >= 0xC0;
}

// Reads back the band where this batch drew and notes the marks that were not there before.
// Reports that arrive while the image is fetched may have drawn what it shows: they count as
// candidates too, and start the next batch.
void CProbe::LookAtBatch() {
    int left = o_.x1, top = o_.y1, right = o_.x0, bottom = o_.y0;
    for (const Paint& p : batch_) {
        left = std::min(left, std::max<int>(o_.x0, p.area.x));
        top = std::min(top, std::max<int>(o_.y0, p.area.y));
        right = std::max(right, std::min<int>(o_.x1, p.area.x + p.area.width));
        bottom = std::max(bottom, std::min<int>(o_.y1, p.area.y + p.area.height));
    }
    std::vector<Paint> drawn;
    drawn.swap(batch_);
    if (right <= left || bottom <= top) return;
    XImage* img = XGetImage(dpy_, o_.window, left, top, static_cast<unsigned>(right - left),
                            static_cast<unsigned>(bottom - top), AllPlanes, ZPixmap);
    TakeQueued(false);
    if (!img) return;
    drawn.insert(drawn.end(), batch_.begin(), batch_.end());
    Look(img, left, top, &drawn);
    XDestroyImage(img);
}

// What the band shows before the run: marks already there are not new.
void CProbe::Prime() {
    XImage* img = XGetImage(dpy_, o_.window, o_.x0, o_.y0, static_cast<unsigned>(o_.x1 - o_.x0),
                            static_cast<unsigned>(o_.y1 - o_.y0), AllPlanes, ZPixmap);
    if (!img) return;
    Look(img, o_.x0, o_.y0, nullptr);
    XDestroyImage(img);
}

// A mark draws a line a column or two wide, the second often in the next paint: a column is a
// new mark only when none near it showed one at the last look or does so now.
void CProbe::Look(XImage* img, int left, int top, const std::vector<Paint>* drawn) {
    const std::vector<bool> before = shown_;
    const auto near = [&](int x) {
        for (int c = std::max(o_.x0, x - 2); c < std::min(o_.x1, x + 3); ++c)
            if (before[static_cast<size_t>(c - o_.x0)]) return true;
        return false;
    };
    int lastNew = -10;
    for (int x = left; x < left + img->width; ++x) {
        int y = top;
        while (y < top + img->height && !WavePixel(img, x - left, y - top)) ++y;
        const bool mark = y < top + img->height;
        if (mark && drawn && !near(x) && x - lastNew > 2) {
            NewMark(x, y, *drawn);
            lastNew = x;
        }
        shown_[static_cast<size_t>(x - o_.x0)] = mark;
    }
}

void CProbe::NewMark(int x, int y, const std::vector<Paint>& drawn) {
    Sighting s;
    for (const Paint& p : drawn) {
        if (Holds(p.area, x, y)) s.candidates.push_back(p);
    }
    if (!s.candidates.empty()) sightings_.push_back(s);
}

std::vector<std::int64_t> ReadMarks(const std::string& path, std::int64_t fromNs) {
    std::vector<std::int64_t> marks;
    std::ifstream in(path);
    long long ns = 0;
    while (in >> ns) {
        if (ns >= fromNs) marks.push_back(ns);
    }
    return marks;
}

double Percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t i = static_cast<size_t>(q * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

// Pairs each sighting with the last mark written before its last candidate; the first
// candidate at or after the write is the paint that showed it.
struct Figures {
    std::vector<double> delaysMs;
    int ambiguous = 0;
};

Figures BandDelays(const std::vector<Sighting>& sightings, const std::vector<std::int64_t>& marks) {
    Figures f;
    for (const Sighting& s : sightings) {
        const std::int64_t last = s.candidates.back().atNs;
        const auto after = std::upper_bound(marks.begin(), marks.end(), last);
        if (after == marks.begin()) continue;
        const std::int64_t w = *(after - 1);
        int count = 0;
        std::int64_t first = 0;
        for (const Paint& p : s.candidates) {
            if (p.atNs < w) continue;
            if (count++ == 0) first = p.atNs;
        }
        if (count > 1) ++f.ambiguous;
        f.delaysMs.push_back(static_cast<double>(first - w) / 1e6);
    }
    return f;
}

Figures AnyDelays(const std::vector<Paint>& paints, const std::vector<std::int64_t>& marks) {
    Figures f;
    size_t i = 0;
    for (const std::int64_t w : marks) {
        while (i < paints.size() && paints[i].atNs < w) ++i;
        if (i == paints.size()) break;
        f.delaysMs.push_back(static_cast<double>(paints[i].atNs - w) / 1e6);
    }
    return f;
}

void Append(const std::string& path, const std::vector<double>& delaysMs) {
    std::FILE* f = std::fopen(path.c_str(), "a");
    if (!f) return;
    for (const double d : delaysMs) std::fprintf(f, "%.3f\n", d);
    std::fclose(f);
}

void Print(const Options& o, const Figures& f, size_t written, const std::vector<Paint>& paints) {
    std::vector<double> lag;
    for (const Paint& p : paints)
        lag.push_back(static_cast<double>(p.atNs) / 1e6 - static_cast<double>(p.serverMs));
    const auto over =
        std::count_if(f.delaysMs.begin(), f.delaysMs.end(), [](double d) { return d > 150.0; });
    std::printf(
        "%s: %zu marks written, %zu seen; delay median %.1f ms, 99th percentile %.1f ms, max %.1f "
        "ms; %d ambiguous, %ld over 150 ms; %zu paints; probe lag median %.1f ms, 99th %.1f ms\n",
        o.name.c_str(), written, f.delaysMs.size(), Percentile(f.delaysMs, 0.5),
        Percentile(f.delaysMs, 0.99), Percentile(f.delaysMs, 1.0), f.ambiguous,
        static_cast<long>(over), paints.size(), Percentile(lag, 0.5), Percentile(lag, 0.99));
}

int NoteError(Display*, XErrorEvent* e) {
    std::fprintf(stderr, "delay-probe: X error %d\n", e->error_code);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!Parse(argc, argv, o)) {
        std::fprintf(stderr,
                     "usage: delay-probe --window ID --marks FILE --seconds S --band "
                     "X0,Y0,X1,Y1 [--any-damage] [--name NAME] [--delays FILE]\n");
        return 2;
    }
    Display* dpy = XOpenDisplay(nullptr);
    int event = 0, error = 0;
    if (!dpy || !XDamageQueryExtension(dpy, &event, &error)) {
        std::fprintf(stderr, "delay-probe: no X display with the damage extension\n");
        return 1;
    }
    XSetErrorHandler(NoteError);
    XDamageCreate(dpy, o.window, XDamageReportRawRectangles);
    XSync(dpy, False);
    const std::int64_t startNs = NowNs();
    CProbe probe(dpy, o, event + XDamageNotify);
    probe.Run();
    const std::vector<std::int64_t> marks = ReadMarks(o.marks, startNs);
    const Figures f =
        o.anyDamage ? AnyDelays(probe.Paints(), marks) : BandDelays(probe.Sightings(), marks);
    Print(o, f, marks.size(), probe.Paints());
    if (!o.delays.empty()) Append(o.delays, f.delaysMs);
    XCloseDisplay(dpy);
    return 0;
}
