// Receive assembler and decoder throughput.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "link/decoders.h"
#include "link/rx_assembler.h"

namespace {
// The frame is start byte 0x06, code 0x44, length 86, then 86 data bytes. Each data byte is seed +
// 7·i, wrapping mod 256, and a final checksum byte follows.
std::vector<uint8_t> EngineeringReply(uint8_t seed)
{
    std::vector<uint8_t> f{0x06, 0x44, 86};
    unsigned sum = 0x06 + 0x44 + 86;
    for (int i = 0; i < 86; ++i) {
        const uint8_t b = uint8_t(seed + i * 7);
        f.push_back(b);
        sum += b;
    }
    // uint8_t(-sum) makes all bytes of the frame add up to 0 mod 256. For example, if sum ends in
    // 0x3A, the checksum is 0xC6, and 0x3A + 0xC6 = 0x100.
    f.push_back(uint8_t(-sum));
    return f;
}

// About 1 MB of back-to-back replies, optionally with noise bytes between them. Noise with start
// bytes makes the assembler begin false frames and rescan after each failed checksum.
std::vector<uint8_t> Stream(double noiseShare, bool startBytesInNoise = false)
{
    // A fixed seed gives every run the same stream.
    std::mt19937 rng(42);
    std::uniform_real_distribution<double> u(0, 1);
    std::uniform_int_distribution<int> noiseByte(0x20, 0x7E); // never a start byte
    const uint8_t falseStarts[] = {0x15, 0x06, 0x00, 0x15};   // noise seen on real lines
    std::vector<uint8_t> s;
    // The uint8_t seed wraps after 256 frames, so the frames repeat. The stream stops at the first
    // frame that takes it past 1 MiB, so it can end slightly over.
    for (uint8_t i = 0; s.size() < (1u << 20); ++i) {
        const auto f = EngineeringReply(i);
        for (uint8_t b : f) {
            s.push_back(b);
        }
        // u(rng) averages 0.5, so the mean noise after a frame is size·share/(1−share). For
        // example, 90 bytes at 0.10 gives about 10 bytes, which is a tenth of the stream.
        const size_t noise = size_t(double(f.size()) * noiseShare / (1 - noiseShare) * 2 * u(rng));
        for (size_t n = 0; n < noise; ++n)
            s.push_back(startBytesInNoise ? falseStarts[n % 4] : uint8_t(noiseByte(rng)));
    }
    return s;
}

void Assemble(benchmark::State& state, double noiseShare, bool startBytesInNoise = false)
{
    const auto stream = Stream(noiseShare, startBytesInNoise);
    RxState rx;
    size_t frames = 0;
    for (auto _ : state) {
        // The stream is fed in 256-byte chunks copied into rx.RxChunk; the last chunk is shorter.
        for (size_t at = 0; at < stream.size(); at += 256) {
            const int n = int(std::min<size_t>(256, stream.size() - at));
            std::copy_n(stream.begin() + at, n, rx.RxChunk.begin());
            AssembleChunk(rx, n, false, [&](const RxFrame& f) {
                benchmark::DoNotOptimize(f);
                ++frames;
            });
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(stream.size()));
    // frames adds up over all iterations, and kIsRate divides it by the elapsed time to report
    // frames per second.
    state.counters["frames"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
}

void BM_AssembleClean(benchmark::State& state) { Assemble(state, 0.0); }
void BM_AssembleTenPercentNoise(benchmark::State& state) { Assemble(state, 0.10); }
void BM_AssembleTenPercentFalseStarts(benchmark::State& state) { Assemble(state, 0.10, true); }

void BM_DecodeEngineeringData(benchmark::State& state)
{
    // The same fixed frame is decoded every iteration. ClobberMemory keeps the writes into b from
    // being optimised away.
    const auto bytes = EngineeringReply(3);
    RxFrame f;
    f.Start = bytes[0];
    f.Code = bytes[1];
    f.Length = bytes[2];
    std::copy_n(bytes.begin() + 3, 86, f.Data.begin());
    BenchRecord b;
    for (auto _ : state) {
        benchmark::DoNotOptimize(StoreEngineeringData(b, f));
        benchmark::ClobberMemory();
    }
}
} // namespace

BENCHMARK(BM_AssembleClean);
BENCHMARK(BM_AssembleTenPercentNoise);
BENCHMARK(BM_AssembleTenPercentFalseStarts);
BENCHMARK(BM_DecodeEngineeringData);
BENCHMARK_MAIN();
