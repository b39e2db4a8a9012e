// Row feed: the cost a row adds to the user-interface thread, and how fast a
// backlog drains once the broker is back, against the arrival rate of four
// benches at 115200 baud (576 rows/s each).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include "feed/feed_publisher.h"
#include "support/loopback_port.h"

namespace {
// Four benches at 576 rows a second each make 4 × 576 = 2304 rows a second. The drain rate below
// is divided by this figure.
constexpr double kArrivalPerSecond = 4 * 576.0;

// The publisher is pointed at a loopback broker on the given port. queue is passed as QueueSize,
// the number of messages the publisher is set to hold.
FeedSettings Settings(int port, int queue)
{
    FeedSettings s;
    s.Enabled = true;
    s.Host = QStringLiteral("127.0.0.1");
    s.Port = port;
    s.Station = QStringLiteral("bench");
    s.QueueSize = queue;
    return s;
}

FeedRow GasRow(int bench)
{
    FeedRow r;
    r.TimeSeconds = 1700000000;
    r.Bench = bench;
    r.Values = {{"Gas concentrations", "CO2", "%", "   1.25"},
                {"Gas concentrations", "Freon", "ppm", "      512"},
                {"Gas concentrations", "O2", "%", "  20.90"},
                {"Gas concentrations", "NO", "ppm", "    17"}};
    return r;
}
} // namespace

// One grid row of four benches handed to the feed (message building and queueing), broker absent.
static void BM_FeedRowOfFourBenches(benchmark::State& state)
{
    // FreeLoopbackPort gives a port with no broker behind it. Rows are therefore built and queued
    // but never delivered, so only the cost on the calling thread is timed.
    FeedPublisher feed(Settings(FreeLoopbackPort(), 1000));
    const FeedRow rows[4] = {GasRow(1), GasRow(2), GasRow(3), GasRow(4)};
    for (auto _ : state)
        for (const FeedRow& r : rows)
            feed.Row(r);
    // One item per iteration, which is one grid row made of four bench rows.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FeedRowOfFourBenches)->Unit(benchmark::kMicrosecond);

// A backlog of messages, queued while no broker listened, drained once one starts.
static void BM_FeedDrainAfterReconnect(benchmark::State& state)
{
    // Only these two system folders are searched. Without the broker program the case is skipped
    // instead of timed.
    const QString program = QStandardPaths::findExecutable(QStringLiteral("mosquitto"), {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin")});
    if (program.isEmpty()) {
        state.SkipWithError("no mosquitto program");
        return;
    }
    // The queue size is set to the backlog so the publisher is configured to hold every row queued
    // before the broker starts.
    const int backlog = static_cast<int>(state.range(0));
    double seconds = 0;
    for (auto _ : state) {
        // Writing the configuration, queueing the backlog, starting the broker and connecting are
        // all left out of the timing. Only the drain loop is measured, and it is also measured on
        // its own with steady_clock.
        state.PauseTiming();
        QTemporaryDir dir;
        const int port = FreeLoopbackPort();
        QFile conf(dir.filePath(QStringLiteral("b.conf")));
        conf.open(QIODevice::WriteOnly);
        // The configuration opens a listener on the free loopback port, allows anonymous clients
        // and turns off the broker's logging.
        std::string text = "listener " + std::to_string(port) + " 127.0.0.1\nallow_anonymous true\nlog_dest none\n";
        if (const passwd* pw = getpwuid(getuid()))
            text += std::string("user ") + pw->pw_name + "\n";
        conf.write(text.c_str());
        conf.close();
        FeedPublisher feed(Settings(port, backlog));
        // First and maximum retry delays are both 20 ms, so the client tries to reconnect every 20
        // ms once the broker listens.
        feed.Client().RetryFirstMs = 20;
        feed.Client().RetryMaxMs = 20;
        const FeedRow row = GasRow(1);
        for (int i = 0; i < backlog; ++i)
            feed.Row(row);
        QProcess broker;
        broker.start(program, {QStringLiteral("-c"), conf.fileName()});
        broker.waitForStarted();
        // Timing must not start until the port accepts connections and the client reports that it
        // is connected.
        while (!Accepts(port))
            QThread::msleep(2);
        while (!feed.Client().Statistics().Connected)
            QThread::usleep(200);
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        // The backlog counts as drained once nothing is queued and nothing is in flight. Polling
        // every 200 µs can add up to that much to each measured time.
        for (;;) {
            const MqttFeed::Stats s = feed.Client().Statistics();
            if (s.Queued == 0 && s.InFlight == 0)
                break;
            QThread::usleep(200);
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.PauseTiming();
        feed.Client().Stop();
        broker.terminate();
        broker.waitForFinished();
        state.ResumeTiming();
    }
    // The rate comes from the steady_clock total. For example, 20000 rows × 3 iterations in 1.5 s
    // gives 40000 rows/s, which is 40000 / 2304 ≈ 17.4 times the arrival rate.
    const double rate = backlog * static_cast<double>(state.iterations()) / seconds;
    state.counters["drained_per_s"] = rate;
    state.counters["times_arrival_rate"] = rate / kArrivalPerSecond;
}
BENCHMARK(BM_FeedDrainAfterReconnect)->Arg(20000)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    // A QCoreApplication must exist before any case creates the publisher or a QProcess.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
