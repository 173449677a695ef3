// How the time to read outside JSON grows with its shape: parse time per MB of an object of 1k
// and of 200k keys, against the same bytes as an array (an array's cost grows with its size
// whatever it holds, so it is the linear baseline), for our bounded parse and for the library's
// own ordered parse in the same run. The rounds alternate the kinds, so all of them see the
// machine in the same state; the figure printed last is the median of each.
#include "core/utils/bounded_json.h"

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using json = nlohmann::ordered_json;

// {"k0000001":1000001,"k0000002":1000002,...} and, byte for byte as long,
// ["k0000001",1000001,"k0000002",1000002,...].
struct Documents
{
    std::string object;
    std::string array;
};

Documents documents(int keys)
{
    Documents d;
    d.object.reserve(std::size_t(keys) * 20);
    d.object += '{';
    for (int i = 1; i <= keys; ++i) {
        char member[40];
        std::snprintf(member, sizeof(member), "%s\"k%07d\":%d", i == 1 ? "" : ",", i, 1000000 + i);
        d.object += member;
    }
    d.object += '}';
    d.array = d.object;
    d.array.front() = '[';
    d.array.back() = ']';
    std::replace(d.array.begin(), d.array.end(), ':', ',');
    return d;
}

const Documents &documentsOf(int keys)
{
    static const Documents small = documents(1000);
    static const Documents large = documents(200000);
    return keys == 1000 ? small : large;
}

std::size_t bounded(const std::string &text)
{
    const std::optional<json> value = parseBoundedJson(text);
    if (!value)
        std::abort();
    return value->size();
}

std::size_t library(const std::string &text)
{
    return json::parse(text).size();
}

using Parse = std::size_t (*)(const std::string &);

void run(benchmark::State &state, Parse parse, bool asObject)
{
    const Documents &d = documentsOf(int(state.range(0)));
    const std::string &text = asObject ? d.object : d.array;
    for (auto _ : state)
        benchmark::DoNotOptimize(parse(text));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void boundedObject(benchmark::State &state)
{
    run(state, bounded, true);
}
void boundedArray(benchmark::State &state)
{
    run(state, bounded, false);
}
void libraryObject(benchmark::State &state)
{
    run(state, library, true);
}
void libraryArray(benchmark::State &state)
{
    run(state, library, false);
}

BENCHMARK(boundedObject)->Arg(1000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(boundedArray)->Arg(1000)->Arg(200000)->Unit(benchmark::kMillisecond);
// The library's ordered object looks every key up in a list: one pass over 200k keys is enough.
BENCHMARK(libraryObject)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(libraryObject)->Arg(200000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(libraryArray)->Arg(1000)->Arg(200000)->Unit(benchmark::kMillisecond);

double millisecondsPerMegabyte(Parse parse, const std::string &text)
{
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(parse(text));
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    return took.count() / (double(text.size()) / (1024.0 * 1024.0));
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void printFigures()
{
    struct Size
    {
        int keys;
        int rounds;
        // The library's object parse of 200k keys takes seconds; fewer rounds of it.
        int libraryObjectEvery;
    };
    for (const Size size : {Size{1000, 400, 1}, Size{200000, 9, 3}}) {
        const Documents &d = documentsOf(size.keys);
        std::vector<double> ourObject, ourArray, theirObject, theirArray;
        for (int round = 0; round < size.rounds; ++round) {
            ourObject.push_back(millisecondsPerMegabyte(bounded, d.object));
            ourArray.push_back(millisecondsPerMegabyte(bounded, d.array));
            if (round % size.libraryObjectEvery == 0)
                theirObject.push_back(millisecondsPerMegabyte(library, d.object));
            theirArray.push_back(millisecondsPerMegabyte(library, d.array));
        }
        const double oo = median(ourObject), oa = median(ourArray);
        const double to = median(theirObject), ta = median(theirArray);
        std::printf("%d keys (%.2f MB): bounded parse %.1f ms/MB as an object, %.1f ms/MB as an array (ratio %.2f); "
                    "library ordered parse %.1f ms/MB as an object, %.1f ms/MB as an array (ratio %.2f)\n",
                    size.keys, double(d.object.size()) / (1024.0 * 1024.0), oo, oa, oo / oa, to, ta, to / ta);
    }
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printFigures();
    return 0;
}
