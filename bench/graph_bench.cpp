// Strongly connected components and topological sort on sparse directed graphs of 100 to
// 100,000 vertices (three edges per vertex); complexity is fitted against V + E. Two shapes:
// "random" (edges between any two vertices: the large sizes also pay for cache misses) and
// "local" (edges to one of the next 32 ids: the same work with the memory traffic kept near).
#include "runtime/AAdjacencyListGraph.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

using namespace com_qw_dropwell_util_2_3_3;

namespace {

constexpr unsigned long kEdgesPerVertex = 3;

enum Shape { kRandom, kLocal };

// The same graph on every run: a fixed linear congruential sequence picks the edges.
std::unique_ptr<AAdjacencyListGraph> MakeGraph(unsigned long vertices, Shape shape) {
    auto graph = std::make_unique<AAdjacencyListGraph>(vertices, true, false);
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    auto next = [&state](unsigned long range) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<unsigned long>((state >> 33) % range);
    };
    unsigned long edges = 0;
    while (edges < kEdgesPerVertex * vertices) {
        const unsigned long from = 1 + next(vertices);
        const unsigned long to = shape == kRandom ? 1 + next(vertices)
                                                  : 1 + (from + next(32)) % vertices;
        AGraphVertex* source = graph->VertexFromID(from);
        AGraphVertex* target = graph->VertexFromID(to);
        if (graph->IsAdjacent(source, target))
            continue;
        graph->AddEdge(source, target);
        ++edges;
    }
    return graph;
}

void BM_StronglyConnectedComponents(benchmark::State& state, Shape shape) {
    const auto vertices = static_cast<unsigned long>(state.range(0));
    auto graph = MakeGraph(vertices, shape);
    for (auto _ : state) {
        auto components = graph->StronglyConnectedComponents();
        benchmark::DoNotOptimize(components.data());
    }
    const auto elements = static_cast<benchmark::IterationCount>(vertices * (1 + kEdgesPerVertex));
    state.SetComplexityN(elements);
    state.SetItemsProcessed(state.iterations() * elements); // vertices + edges per second
}

void BM_TopologicalSort(benchmark::State& state, Shape shape) {
    const auto vertices = static_cast<unsigned long>(state.range(0));
    auto graph = MakeGraph(vertices, shape);
    for (auto _ : state) {
        auto order = graph->TopologicalSort();
        benchmark::DoNotOptimize(order.data());
    }
    const auto elements = static_cast<benchmark::IterationCount>(vertices * (1 + kEdgesPerVertex));
    state.SetComplexityN(elements);
    state.SetItemsProcessed(state.iterations() * elements); // vertices + edges per second
}

#define QW_GRAPH_BENCHMARK(function, shape, name)                                            \
    BENCHMARK_CAPTURE(function, name, shape)                                                    \
        ->RangeMultiplier(4)                                                                    \
        ->Range(100, 100000)                                                                    \
        ->Unit(benchmark::kMicrosecond)                                                         \
        ->Complexity(benchmark::oN)

QW_GRAPH_BENCHMARK(BM_StronglyConnectedComponents, kRandom, random);
QW_GRAPH_BENCHMARK(BM_StronglyConnectedComponents, kLocal, local);
QW_GRAPH_BENCHMARK(BM_TopologicalSort, kRandom, random);
QW_GRAPH_BENCHMARK(BM_TopologicalSort, kLocal, local);

} // namespace

BENCHMARK_MAIN();
