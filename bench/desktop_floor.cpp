// What a program on this machine cannot go below, printed beside the desktop benchmark's figures:
//
//   desktop-floor paint          a bare Qt widget repainting a 33 x 140 strip every 33 ms, the
//                                least a wave view painted 30 times a second costs (measured
//                                from outside, like the programs);
//   desktop-floor wake S RATE    a thread woken RATE times a second for S seconds by 28-byte
//                                writes to a pseudo-terminal, waiting in poll() and reading, as
//                                zintra's reader waits for frames; prints that thread's share
//                                of one core and its microseconds per wake-up.
//
// On a virtual machine a wake-up's cost depends on where the host runs the two threads, so the
// wake figure varies more from run to run than the programs' own.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "ui/qt/paint_transfer.h"

namespace {

constexpr int kStripWidth = 33;
constexpr int kStripTop = 80;
constexpr int kStripHeight = 140;

// Black, with a white line through what each paint covers.
class Strip : public QWidget {
  public:
    explicit Strip(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

  protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        const QRect r = event->rect();
        painter.fillRect(r, Qt::black);
        painter.setPen(Qt::white);
        std::array<QPoint, kStripWidth + 1> line;
        for (int i = 0; i <= kStripWidth; ++i) {
            const int x = r.left() + i;
            line[static_cast<size_t>(i)] =
                QPoint(x, kStripTop + kStripHeight / 2 +
                              static_cast<int>(60 * std::sin(static_cast<double>(x) * 0.05)));
        }
        painter.drawPolyline(line.data(), static_cast<int>(line.size()));
    }
};

int Paint(int argc, char** argv) {
    orv::SendPaintsOverTheXConnection();
    QApplication app(argc, argv);
    QWidget top;
    top.setWindowTitle("desktop-floor");
    top.resize(1100, 700);
    Strip strip(&top);
    strip.setGeometry(8, 160, 1084, 350);
    top.show();
    int x = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        x = (x + kStripWidth) % (strip.width() - kStripWidth);
        strip.update(QRect(x, kStripTop, kStripWidth, kStripHeight));
    });
    tick.start(33);
    return QApplication::exec();
}

double ThreadCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

int Wake(int seconds, int rate) {
    int master = -1, slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
        std::perror("openpty");
        return 1;
    }
    termios raw{};
    tcgetattr(slave, &raw);
    cfmakeraw(&raw);
    tcsetattr(slave, TCSANOW, &raw);
    fcntl(slave, F_SETFL, O_NONBLOCK);
    const int stop = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    double cpu = 0;
    long wakes = 0;
    std::thread reader([&] {
        std::array<std::uint8_t, 4096> buffer;
        const double start = ThreadCpuSeconds();
        for (;;) {
            pollfd fds[2] = {{stop, POLLIN, 0}, {slave, POLLIN, 0}};
            if (poll(fds, 2, -1) < 0 || (fds[0].revents & POLLIN) != 0) break;
            if (read(slave, buffer.data(), buffer.size()) > 0) ++wakes;
        }
        cpu = ThreadCpuSeconds() - start;
    });
    std::array<std::uint8_t, 28> frame;
    frame.fill(0x55);
    const auto period = std::chrono::nanoseconds(1000000000LL / rate);
    auto next = std::chrono::steady_clock::now();
    for (long i = 0; i < static_cast<long>(seconds) * rate; ++i) {
        next += period;
        std::this_thread::sleep_until(next);
        if (write(master, frame.data(), frame.size()) < 0) break;
    }
    const std::uint64_t one = 1;
    if (write(stop, &one, sizeof one) < 0) std::perror("eventfd");
    reader.join();
    std::printf("%.2f %% %ld wake-ups/s %.1f us/wake-up\n", 100.0 * cpu / seconds, wakes / seconds,
                wakes > 0 ? cpu * 1e6 / static_cast<double>(wakes) : 0.0);
    close(stop);
    close(master);
    close(slave);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "paint") == 0) return Paint(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], "wake") == 0) {
        const int seconds = std::atoi(argv[2]);
        const int rate = std::atoi(argv[3]);
        if (seconds > 0 && rate > 0 && rate <= 100000) return Wake(seconds, rate);
    }
    std::fprintf(stderr, "usage: desktop-floor paint | desktop-floor wake SECONDS RATE\n");
    return 2;
}
