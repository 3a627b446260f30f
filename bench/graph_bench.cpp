// Strongly connected components and topological sort on sparse directed graphs of 1,000 to
// 100,000 vertices (three edges per vertex), beside a plain reference of the same algorithms on
// the same graph: arrays of out- and in-neighbours in edge order, searched with arrays indexed
// by vertex. Two shapes: "random" (edges between any two vertices: the large sizes also pay for
// cache misses) and "local" (edges to one of the next 32 ids). Prints, per size, the time per
// element (vertices + edges) and the ratio to the reference (min and median of the repetitions),
// both for repeated calls on an unchanged graph (which keeps the layout of its searches) and for
// the first call after a change (which lays the graph out again).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "BenchRatios.h"
#include "runtime/AAdjacencyListGraph.h"

using namespace com_qw_dropwell_util_2_3_3;

namespace {

constexpr unsigned long kEdgesPerVertex = 3;
constexpr long kSizes[] = {1000, 4000, 16000, 64000, 100000};

enum Shape { kRandom, kLocal };
const char* const kShapeNames[] = {"random", "local"};

// The edges of the benchmark graph, in the order they are added (edge ids 1, 2, ...): a fixed
// linear congruential sequence picks them, without repeats.
std::vector<std::pair<unsigned long, unsigned long> > MakeEdges(unsigned long vertices,
                                                                Shape shape) {
    AAdjacencyListGraph seen(vertices, true, false);
    std::vector<std::pair<unsigned long, unsigned long> > edges;
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    auto next = [&state](unsigned long range) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<unsigned long>((state >> 33) % range);
    };
    while (edges.size() < kEdgesPerVertex * vertices) {
        const unsigned long from = 1 + next(vertices);
        const unsigned long to =
            shape == kRandom ? 1 + next(vertices) : 1 + (from + next(32)) % vertices;
        AGraphVertex* source = seen.VertexFromID(from);
        AGraphVertex* target = seen.VertexFromID(to);
        if (seen.IsAdjacent(source, target)) continue;
        seen.AddEdge(source, target);
        edges.emplace_back(from, to);
    }
    return edges;
}

std::unique_ptr<AAdjacencyListGraph> MakeGraph(
    unsigned long vertices, const std::vector<std::pair<unsigned long, unsigned long> >& edges) {
    auto graph = std::make_unique<AAdjacencyListGraph>(vertices, true, false);
    for (const auto& edge : edges) {
        graph->AddEdge(graph->VertexFromID(edge.first), graph->VertexFromID(edge.second));
    }
    return graph;
}

// The reference: vertices 0 to n-1 (id - 1), neighbours in edge-id order.
class ReferenceGraph {
public:
    ReferenceGraph(unsigned long vertices,
                   const std::vector<std::pair<unsigned long, unsigned long> >& edges)
        : fOut(vertices), fIn(vertices) {
        for (const auto& edge : edges) {
            fOut[edge.first - 1].push_back(static_cast<unsigned>(edge.second - 1));
            fIn[edge.second - 1].push_back(static_cast<unsigned>(edge.first - 1));
        }
    }

    // Vertices by decreasing finish time of a search rooted in ascending order.
    std::vector<unsigned> TopologicalSort() const {
        std::vector<unsigned> finished;
        finished.reserve(fOut.size());
        std::vector<char> seen(fOut.size(), 0);
        std::vector<std::pair<unsigned, size_t> > stack;
        for (unsigned root = 0; root < fOut.size(); ++root) {
            if (seen[root]) continue;
            seen[root] = 1;
            stack.emplace_back(root, 0);
            while (!stack.empty()) {
                auto& top = stack.back();
                const std::vector<unsigned>& out = fOut[top.first];
                if (top.second == out.size()) {
                    finished.push_back(top.first);
                    stack.pop_back();
                    continue;
                }
                const unsigned target = out[top.second++];
                if (seen[target]) continue;
                seen[target] = 1;
                stack.emplace_back(target, 0);
            }
        }
        std::reverse(finished.begin(), finished.end());
        return finished;
    }

    // Kosaraju: a search of the transposed graph (the in-neighbours) in topological order; each
    // tree is a component, in discovery order.
    std::vector<std::vector<unsigned> > StronglyConnectedComponents() const {
        const std::vector<unsigned> order = TopologicalSort();
        std::vector<std::vector<unsigned> > components;
        std::vector<char> seen(fIn.size(), 0);
        std::vector<std::pair<unsigned, size_t> > stack;
        for (unsigned root : order) {
            if (seen[root]) continue;
            seen[root] = 1;
            components.emplace_back(1, root);
            stack.emplace_back(root, 0);
            while (!stack.empty()) {
                auto& top = stack.back();
                const std::vector<unsigned>& in = fIn[top.first];
                if (top.second == in.size()) {
                    stack.pop_back();
                    continue;
                }
                const unsigned source = in[top.second++];
                if (seen[source]) continue;
                seen[source] = 1;
                components.back().push_back(source);
                stack.emplace_back(source, 0);
            }
        }
        return components;
    }

private:
    std::vector<std::vector<unsigned> > fOut;
    std::vector<std::vector<unsigned> > fIn;
};

// The library and the reference must agree vertex for vertex before either is timed.
void CheckSameResults(AAdjacencyListGraph& graph, const ReferenceGraph& reference) {
    const std::vector<AGraphVertex*> order = graph.TopologicalSort();
    const std::vector<unsigned> expected = reference.TopologicalSort();
    bool same = order.size() == expected.size();
    for (size_t i = 0; same && i < order.size(); ++i) same = order[i]->GetID() == expected[i] + 1;
    const auto components = graph.StronglyConnectedComponents();
    const auto expectedComponents = reference.StronglyConnectedComponents();
    same = same && components.size() == expectedComponents.size();
    for (size_t c = 0; same && c < components.size(); ++c) {
        same = components[c].size() == expectedComponents[c].size();
        for (size_t i = 0; same && i < components[c].size(); ++i) {
            same = components[c][i]->GetID() == expectedComponents[c][i] + 1;
        }
    }
    if (!same) {
        std::fprintf(stderr, "the library and the reference disagree\n");
        std::abort();
    }
}

struct Fixture {
    std::unique_ptr<AAdjacencyListGraph> graph;
    std::unique_ptr<ReferenceGraph> reference;
    std::pair<unsigned long, unsigned long> absent;  // ids of two vertices with no edge between
};

// Two vertices with no edge from the first to the second.
std::pair<unsigned long, unsigned long> AbsentEdge(AAdjacencyListGraph& graph,
                                                   unsigned long vertices) {
    for (unsigned long to = 2; to <= vertices; ++to) {
        if (!graph.IsAdjacent(graph.VertexFromID(1), graph.VertexFromID(to))) return {1, to};
    }
    std::abort();
}

Fixture& FixtureFor(unsigned long vertices, Shape shape) {
    static std::vector<std::pair<std::pair<unsigned long, Shape>, Fixture> > sFixtures;
    for (auto& entry : sFixtures) {
        if (entry.first == std::make_pair(vertices, shape)) return entry.second;
    }
    const auto edges = MakeEdges(vertices, shape);
    Fixture fixture{MakeGraph(vertices, edges), std::make_unique<ReferenceGraph>(vertices, edges),
                    {}};
    fixture.absent = AbsentEdge(*fixture.graph, vertices);
    CheckSameResults(*fixture.graph, *fixture.reference);
    sFixtures.emplace_back(std::make_pair(vertices, shape), std::move(fixture));
    return sFixtures.back().second;
}

void SetElements(benchmark::State& state, unsigned long vertices) {
    const auto elements = static_cast<benchmark::IterationCount>(vertices * (1 + kEdgesPerVertex));
    state.SetItemsProcessed(state.iterations() * elements);  // vertices + edges per second
}

// Times one algorithm on the fixture of the benchmark's size and shape.
template <class Work>
void Measure(benchmark::State& state, Work work) {
    for (auto _ : state) {
        auto result = work();
        benchmark::DoNotOptimize(result.data());
    }
    SetElements(state, static_cast<unsigned long>(state.range(0)));
}

Fixture& FixtureOf(const benchmark::State& state, Shape shape) {
    return FixtureFor(static_cast<unsigned long>(state.range(0)), shape);
}

void BM_StronglyConnectedComponents(benchmark::State& state, Shape shape) {
    AAdjacencyListGraph& graph = *FixtureOf(state, shape).graph;
    Measure(state, [&graph] { return graph.StronglyConnectedComponents(); });
}

void BM_TopologicalSort(benchmark::State& state, Shape shape) {
    AAdjacencyListGraph& graph = *FixtureOf(state, shape).graph;
    Measure(state, [&graph] { return graph.TopologicalSort(); });
}

// The graph keeps the layout of its searches until it changes; these time the first call after
// a change (an edge added and removed again, which leaves the results as they were).
template <class Algorithm>
void MeasureAfterChange(benchmark::State& state, Shape shape, Algorithm algorithm) {
    Fixture& fixture = FixtureOf(state, shape);
    AAdjacencyListGraph& graph = *fixture.graph;
    AGraphVertex* source = graph.VertexFromID(fixture.absent.first);
    AGraphVertex* target = graph.VertexFromID(fixture.absent.second);
    Measure(state, [&] {
        graph.AddEdge(source, target);
        graph.RemoveEdge(source, target);
        return algorithm(graph);
    });
}

void CHANGED_StronglyConnectedComponents(benchmark::State& state, Shape shape) {
    MeasureAfterChange(state, shape,
                       [](AAdjacencyListGraph& graph) { return graph.StronglyConnectedComponents(); });
}

void CHANGED_TopologicalSort(benchmark::State& state, Shape shape) {
    MeasureAfterChange(state, shape,
                       [](AAdjacencyListGraph& graph) { return graph.TopologicalSort(); });
}

void REF_StronglyConnectedComponents(benchmark::State& state, Shape shape) {
    const ReferenceGraph& reference = *FixtureOf(state, shape).reference;
    Measure(state, [&reference] { return reference.StronglyConnectedComponents(); });
}

void REF_TopologicalSort(benchmark::State& state, Shape shape) {
    const ReferenceGraph& reference = *FixtureOf(state, shape).reference;
    Measure(state, [&reference] { return reference.TopologicalSort(); });
}

void Sizes(benchmark::internal::Benchmark* benchmark) {
    for (long size : kSizes) benchmark->Arg(size);
    benchmark->Unit(benchmark::kMicrosecond)->Repetitions(qwbench::kRepetitions)->MinTime(0.1);
}

#define QW_GRAPH_BENCHMARK(function, shape, name) \
    BENCHMARK_CAPTURE(function, name, shape)->Apply(Sizes)

QW_GRAPH_BENCHMARK(BM_StronglyConnectedComponents, kRandom, random);
QW_GRAPH_BENCHMARK(REF_StronglyConnectedComponents, kRandom, random);
QW_GRAPH_BENCHMARK(CHANGED_StronglyConnectedComponents, kRandom, random);
QW_GRAPH_BENCHMARK(BM_StronglyConnectedComponents, kLocal, local);
QW_GRAPH_BENCHMARK(REF_StronglyConnectedComponents, kLocal, local);
QW_GRAPH_BENCHMARK(CHANGED_StronglyConnectedComponents, kLocal, local);
QW_GRAPH_BENCHMARK(BM_TopologicalSort, kRandom, random);
QW_GRAPH_BENCHMARK(REF_TopologicalSort, kRandom, random);
QW_GRAPH_BENCHMARK(CHANGED_TopologicalSort, kRandom, random);
QW_GRAPH_BENCHMARK(BM_TopologicalSort, kLocal, local);
QW_GRAPH_BENCHMARK(REF_TopologicalSort, kLocal, local);
QW_GRAPH_BENCHMARK(CHANGED_TopologicalSort, kLocal, local);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    qwbench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nnanoseconds per element (vertices + edges), median of the repetitions\n");
    for (const char* algorithm : {"StronglyConnectedComponents", "TopologicalSort"}) {
        for (const char* shape : kShapeNames) {
            for (long size : kSizes) {
                const std::string args = std::string("/") + shape + "/" + std::to_string(size);
                const double ours = qwbench::RatioReporter::Median(
                    reporter.Times(std::string("BM_") + algorithm + args));
                const double changed = qwbench::RatioReporter::Median(
                    reporter.Times(std::string("CHANGED_") + algorithm + args));
                const double theirs = qwbench::RatioReporter::Median(
                    reporter.Times(std::string("REF_") + algorithm + args));
                if (ours <= 0 || theirs <= 0 || changed <= 0) continue;
                const double elements = static_cast<double>(size) * (1 + kEdgesPerVertex);
                std::printf(
                    "%-28s %-7s %7ld vertices: ours %7.1f ns, after a change %7.1f ns, "
                    "reference %6.1f ns\n",
                    algorithm, shape, size, ours * 1e9 / elements, changed * 1e9 / elements,
                    theirs * 1e9 / elements);
            }
        }
    }
    // One ratio line per algorithm, shape and size: `prefix` timings against the reference.
    auto printRatios = [&reporter](const char* heading, const char* prefix, const char* suffix) {
        std::printf("\n%s / the reference on the same graph\n", heading);
        for (const char* algorithm : {"StronglyConnectedComponents", "TopologicalSort"}) {
            for (const char* shape : kShapeNames) {
                for (long size : kSizes) {
                    const std::string args =
                        std::string("/") + shape + "/" + std::to_string(size);
                    reporter.PrintRatio(
                        std::string(algorithm) + " " + shape + " " + std::to_string(size) + suffix,
                        prefix + std::string(algorithm) + args,
                        std::string("REF_") + algorithm + args, "<= 3");
                }
            }
        }
    };
    printRatios("ours", "BM_", "");
    printRatios("the first call after a change", "CHANGED_", " changed");
    benchmark::Shutdown();
    return 0;
}
