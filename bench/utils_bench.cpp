// Helpers on the hot paths of replies and screens: Base64 of lock commands, hex, null removal, dates.
#include <benchmark/benchmark.h>

#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Random.h"
#include "Utils/Base64.h"
#include "Utils/JsonString.h"
#include "Utils/NSStringHex.h"

// Times small pure helpers one call at a time, with inputs prepared before the loop and results
// passed to DoNotOptimize so the calls are not dropped. The Base64 and null-removal inputs are
// shaped like server replies, and the two date benchmarks move their time forward on each pass.
static void BM_Base64DecodeCommand(benchmark::State& state) {
    // A lock command of a few hundred bytes, with line breaks as servers sometimes send.
    const auto plain = base64Encode(platform::Random::bytes(static_cast<std::size_t>(state.range(0))));
    std::string text;
    // The last append takes only what is left. For 64 bytes the encoding has 88 characters, cut
    // into lines of 76 and 12, so the text is 90 long, and throughput counts this text rather than
    // the decoded bytes.
    for (std::size_t i = 0; i < plain.size(); i += 76) text.append(plain, i, 76).push_back('\n');
    for (auto _ : state) benchmark::DoNotOptimize(base64Decode(text));
    state.SetBytesProcessed(state.iterations() * static_cast<long long>(text.size()));
}
BENCHMARK(BM_Base64DecodeCommand)->Arg(64)->Arg(4096);

static void BM_StringToHex(benchmark::State& state) {
    const std::string text = "0A1B2C3D4E5F60718293A4B5C6D7E8F9";
    for (auto _ : state) benchmark::DoNotOptimize(stringToHex(text));
}
BENCHMARK(BM_StringToHex);

static void BM_FiltNullObjectValue(benchmark::State& state) {
    nlohmann::json reply = {{"rlt_code", "HH0000"}, {"rlt_msg", nullptr}};
    auto rows = nlohmann::json::array();
    for (int i = 0; i < 20; ++i) rows.push_back({{"lock_id", i}, {"remark_name", nullptr}, {"name", "前门"}});
    // Nulls now sit at the top level, in each of the 20 array rows and in a nested object, so the
    // filter must descend through both arrays and objects.
    reply["data"] = {{"rows", rows}, {"extra", {{"a", nullptr}, {"b", 1}}}};
    for (auto _ : state) benchmark::DoNotOptimize(filtNullObjectValue(reply));
}
BENCHMARK(BM_FiltNullObjectValue);

static void BM_DateFormatShanghai(benchmark::State& state) {
    platform::Micros t = platform::date::fromMillis(1767540600000);
    for (auto _ : state) {
        benchmark::DoNotOptimize(platform::date::format(t, "yyyy-MM-dd HH:mm", platform::date::kShanghai));
        t += 60 * platform::kMicrosPerSecond;
    }
}
BENCHMARK(BM_DateFormatShanghai);

static void BM_WeekdayShanghai(benchmark::State& state) {
    platform::Micros t = platform::date::fromMillis(1767540600000);
    for (auto _ : state) {
        benchmark::DoNotOptimize(platform::date::components(t, platform::date::kShanghai));
        // Steps of an hour reach a new day at least every 24 iterations, so the weekday varies.
        t += 3600 * platform::kMicrosPerSecond;
    }
}
BENCHMARK(BM_WeekdayShanghai);
