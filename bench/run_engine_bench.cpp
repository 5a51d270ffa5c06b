// Sequence runs of 100, 1,000 and 10,000 steps through the run engine, with result records and a
// no-op run callback in every slot. Each step's test sets a measurement that its limits judge.
// The "per_step" counter is the time of one step.
#include "testexec.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

void Measure(TXTestData *data, TXTestError *) {
    data->measurement = 5.0;
}

int NoOp(int, int, int, int) {
    return 0;
}

// A sequence of steps whose test measures 5.0 against the limits 0 to 10.
int BuildSequence(int steps) {
    const int seq = TX_NewSequence();
    for (int i = 1; i <= steps; ++i) {
        const std::string name = "step" + std::to_string(i);
        TX_AddTestNext(seq, name.c_str(), "", "/opt/station/bench.obj", "Measure", "", "", "", "");
        TXStep *step = TX_FindSequence(seq)->currentStep;
        step->testFunc = &Measure;
        step->params = "T" + std::to_string(1000 + i);
        step->compareType = TX_COMP_GELE;
        step->lowLimit = 0.0;
        step->highLimit = 10.0;
    }
    return seq;
}

void BM_SequenceRun(benchmark::State &state) {
    TX_OpenEngine();
    for (int attr = TX_ATTR_PRE_TEST_CALLBACK; attr <= TX_ATTR_BREAKPOINT_CALLBACK; ++attr)
        tx::SetEngineAttribute(attr, &NoOp);
    const int steps = static_cast<int>(state.range(0));
    const int seq = BuildSequence(steps);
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

BENCHMARK(BM_SequenceRun)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
