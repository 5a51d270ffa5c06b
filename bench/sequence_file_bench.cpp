// Building sequences by calls, saving them and opening their files, at 1,000, 10,000 and 100,000
// steps; and the first open in a fresh process with the peak memory of that process after it has
// opened and run the sequence once.
//
// The fresh-process figures come from this program started again with "--fresh-open <file>": it
// opens the file, runs it once with result records and no-op callbacks, and prints its figures.
// "--write <steps> <file>" writes a sequence file of that many steps.
#include "bench_sequences.h"
#include "module_binding.h"
#include "sequence_open.h"

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <sstream>

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

bench::ScratchFolder &Scratch() {
    static bench::ScratchFolder folder;
    return folder;
}

// A sequence file of this many steps, written once per process.
const std::string &SequenceFile(int steps) {
    static std::map<int, std::string> files;
    auto found = files.find(steps);
    if (found != files.end())
        return found->second;
    const std::string path = Scratch().File("bench" + std::to_string(steps) + ".squ");
    const int seq = bench::BuildSequence(steps);
    bench::AddPreconditions(seq);
    TX_SaveSequenceFile(path.c_str(), seq);
    TX_UnloadSequence(seq);
    return files.emplace(steps, path).first->second;
}

double FileMegabytes(const std::string &path) {
    std::error_code ec;
    return static_cast<double>(std::filesystem::file_size(path, ec)) / (1024.0 * 1024.0);
}

void BM_BuildByCalls(benchmark::State &state) {
    bench::OpenEngine();
    const int steps = static_cast<int>(state.range(0));
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        const int seq = bench::BuildSequence(steps);
        state.SetIterationTime(SecondsSince(start));
        TX_UnloadSequence(seq);
    }
    TX_CloseEngine();
}

void BM_Save(benchmark::State &state) {
    bench::OpenEngine();
    const int steps = static_cast<int>(state.range(0));
    const int seq = bench::BuildSequence(steps);
    bench::AddPreconditions(seq);
    const std::string path = Scratch().File("saved" + std::to_string(steps) + ".squ");
    for (auto _ : state) {
        if (TX_SaveSequenceFile(path.c_str(), seq) != 0) {
            state.SkipWithError("the save failed");
            break;
        }
    }
    state.counters["file_MB"] = FileMegabytes(path);
    TX_CloseEngine();
}

void BM_Open(benchmark::State &state) {
    bench::OpenEngine();
    const std::string &path = SequenceFile(static_cast<int>(state.range(0)));
    double closing = 0.0;
    for (auto _ : state) {
        int seq = -1;
        const Clock::time_point start = Clock::now();
        const int status = TX_OpenSequence(path.c_str(), 0, 0, &seq);
        state.SetIterationTime(SecondsSince(start));
        if (status != 0) {
            state.SkipWithError("the open failed");
            break;
        }
        const Clock::time_point closeStart = Clock::now();
        TX_CloseSequence(seq, 0, 0);
        closing += SecondsSince(closeStart);
    }
    state.counters["close_ms"] = benchmark::Counter(closing * 1000.0, benchmark::Counter::kAvgIterations);
    state.counters["file_MB"] = FileMegabytes(path);
    TX_CloseEngine();
}

// Figures of one fresh process, read from its output.
struct FreshFigures {
    double openSeconds = 0, runSeconds = 0, baseMegabytes = 0, peakMegabytes = 0;
};

bool RunFreshProcess(const std::string &path, FreshFigures &figures) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    std::string self = "/proc/self/exe", flag = "--fresh-open", file = path;
    char *argv[] = {self.data(), flag.data(), file.data(), nullptr};
    pid_t child = 0;
    const int spawned = posix_spawn(&child, self.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    std::string output;
    char buffer[256];
    for (ssize_t got; (got = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, static_cast<size_t>(got));
    close(pipeEnds[0]);
    int waitStatus = 0;
    if (spawned != 0 || waitpid(child, &waitStatus, 0) != child || !WIFEXITED(waitStatus) ||
        WEXITSTATUS(waitStatus) != 0)
        return false;
    std::istringstream in(output);
    return static_cast<bool>(in >> figures.openSeconds >> figures.runSeconds >> figures.baseMegabytes >>
                             figures.peakMegabytes);
}

void BM_FreshProcessOpen(benchmark::State &state) {
    bench::OpenEngine();
    const std::string &path = SequenceFile(static_cast<int>(state.range(0)));
    TX_CloseEngine();
    FreshFigures sum;
    int runs = 0;
    for (auto _ : state) {
        FreshFigures figures;
        if (!RunFreshProcess(path, figures)) {
            state.SkipWithError("the fresh process failed");
            break;
        }
        state.SetIterationTime(figures.openSeconds);
        sum.runSeconds += figures.runSeconds;
        sum.baseMegabytes = figures.baseMegabytes;
        sum.peakMegabytes = std::max(sum.peakMegabytes, figures.peakMegabytes);
        ++runs;
    }
    if (runs > 0) {
        state.counters["run_ms"] = sum.runSeconds * 1000.0 / runs;
        state.counters["base_MB"] = sum.baseMegabytes;
        state.counters["peak_MB"] = sum.peakMegabytes;
    }
}

// The child's side: open the file, run it once, print open and run seconds, the peak memory before
// the open and the peak memory at the end.
int FreshOpen(const char *path) {
    bench::OpenEngine();
    const double base = bench::PeakMegabytes();
    int seq = -1;
    const Clock::time_point start = Clock::now();
    if (TX_OpenSequence(path, 0, 0, &seq) != 0)
        return 1;
    const double opening = SecondsSince(start);
    const Clock::time_point runStart = Clock::now();
    int result = -1;
    if (TX_RunSeqOrTest(seq, TX_RUN_SEQ_ONCE, 1, 1, &result) != 0 || result != TX_RESULT_PASS)
        return 1;
    const double running = SecondsSince(runStart);
    std::printf("%.6f %.6f %.1f %.1f\n", opening, running, base, bench::PeakMegabytes());
    return 0;
}

} // namespace

BENCHMARK(BM_BuildByCalls)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Save)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Open)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FreshProcessOpen)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Writes a sequence file of a number of steps, for measuring one open by itself (under a profiler).
int WriteSequenceFile(int steps, const char *path) {
    bench::OpenEngine();
    const int seq = bench::BuildSequence(steps);
    bench::AddPreconditions(seq);
    return TX_SaveSequenceFile(path, seq) == 0 ? 0 : 1;
}

int main(int argc, char **argv) {
    if (argc == 3 && std::string(argv[1]) == "--fresh-open")
        return FreshOpen(argv[2]);
    if (argc == 4 && std::string(argv[1]) == "--write")
        return WriteSequenceFile(std::atoi(argv[2]), argv[3]);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
