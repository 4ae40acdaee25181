// How long the gauge takes: fitting a scale (the usual range and the
// pathological ones, which must stay bounded), repainting for a new value
// (needle only) and repainting after the dial changed.

#include "widgets/functions.h"
#include "widgets/manometer.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <cfloat>

static void fitScaleKbar(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(fitScaleRange(0, 2.5));
}
BENCHMARK(fitScaleKbar);

static void fitScaleWholeDoubleRange(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(fitScaleRange(-DBL_MAX, DBL_MAX));
}
BENCHMARK(fitScaleWholeDoubleRange);

// Wide and off the grid far from zero: the search for a step takes its
// most tries here.
static void fitScaleLongestSearch(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(fitScaleRange(1e15 + 0.5, 1e15 + 0.5 + 1e9));
}
BENCHMARK(fitScaleLongestSearch);

static void fitScaleTinyRange(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(fitScaleRange(5e-324, 1e-323));
}
BENCHMARK(fitScaleTinyRange);

static void repaintForNewValue(benchmark::State& state)
{
    ManoMeter gauge;
    gauge.resize(163, 163);
    gauge.setMaximum(2.5);
    gauge.grab();
    double value = 0;
    for (auto _ : state) {
        value = value > 2.5 ? 0 : value + 0.01;
        gauge.setValue(value);
        benchmark::DoNotOptimize(gauge.grab());
    }
}
BENCHMARK(repaintForNewValue);

static void repaintAfterDialChange(benchmark::State& state)
{
    ManoMeter gauge;
    gauge.resize(163, 163);
    gauge.setMaximum(2.5);
    double nominal = 0;
    for (auto _ : state) {
        nominal = nominal > 2.5 ? 0 : nominal + 0.01;
        gauge.setNominal(nominal);
        benchmark::DoNotOptimize(gauge.grab());
    }
}
BENCHMARK(repaintAfterDialChange);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
