// Sequence runs of 100, 1,000, 10,000 and 100,000 steps through the run engine, with result records
// and a no-op run callback in every slot. Each step's test sets a measurement that its limits judge;
// every tenth step has a precondition. The "per_step" counter is the time of one step: it should
// not grow with the size of the sequence.
#include "bench_sequences.h"
#include "sequence_open.h"

#include <benchmark/benchmark.h>

namespace {

void BM_SequenceRun(benchmark::State &state) {
    bench::OpenEngine();
    const int steps = static_cast<int>(state.range(0));
    const int seq = bench::BuildSequence(steps);
    bench::AddPreconditions(seq);
    bench::BindSequence(seq);
    for (auto _ : state) {
        int result = -1;
        const int status = TX_RunSeqOrTest(seq, TX_RUN_SEQ_ONCE, 1, 1, &result);
        if (status != 0 || result != TX_RESULT_PASS) {
            state.SkipWithError("the sequence did not pass");
            break;
        }
    }
    state.counters["per_step"] =
        benchmark::Counter(static_cast<double>(steps),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    TX_CloseEngine();
}

} // namespace

BENCHMARK(BM_SequenceRun)->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
