// Every control the flows' screens offer is operated in some case of the sweep, or the table of
// controls left alone says why. Each shard of the sweep keeps what its cases showed and operated in a
// file of its own (LOCKAPP_SWEEP_COVERAGE, a folder); once every shard has run, this test sums them
// (LOCKAPP_SWEEP_COVERAGE_OF, the same folder, and LOCKAPP_SWEEP_SHARDS).

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/App/Sweep/Sweep.h"
#include "tests/App/Sweep/SweepCoverage.h"
#include "tests/App/Sweep/SweepOffers.h"

namespace {

using namespace sweep;

std::string shardFile(const std::string& folder, const std::string& index) {
    return folder + "/shard-" + index + ".txt";
}

// A shard's file is removed as it starts and written as it ends, so that a shard that died leaves none.
class CoverageKept : public ::testing::Environment {
  public:
    void SetUp() override {
        if (file().empty()) return;
        std::filesystem::create_directories(std::filesystem::path(file()).parent_path());
        std::filesystem::remove(file());
    }
    void TearDown() override {
        if (!file().empty()) return Coverage::shared().save(file());
        if (std::getenv("LOCKAPP_SWEEP_SHOW"))
            for (const auto& [control, flow] : Coverage::shared().neverOperated())
                std::printf("never operated: %s (shown in %s)\n", control.c_str(), flow.c_str());
    }

  private:
    static std::string file() {
        const char* folder = std::getenv("LOCKAPP_SWEEP_COVERAGE");
        const char* index = std::getenv("GTEST_SHARD_INDEX");
        return folder ? shardFile(folder, index ? index : "0") : "";
    }
};
const auto* const kCoverageKept = ::testing::AddGlobalTestEnvironment(new CoverageKept);

TEST(SweepCoverageTest, EveryControlOfTheFlowsScreensIsOperatedOrSaysWhyNot) {
    const char* folder = std::getenv("LOCKAPP_SWEEP_COVERAGE_OF");
    const char* shards = std::getenv("LOCKAPP_SWEEP_SHARDS");
    if (!folder || !shards) GTEST_SKIP() << "sums the shards' coverage once they have run (ctest test_sweep/coverage)";
    Coverage all;
    for (int i = 0; i < std::atoi(shards); ++i) {
        const auto file = shardFile(folder, std::to_string(i));
        ASSERT_TRUE(std::filesystem::exists(file)) << "shard " << i + 1 << " kept no coverage: did it run to its end?";
        all.load(file);
    }
    std::map<std::string, const char*> why;
    for (const auto& left : kLeftAlone) why[left.control] = left.why;
    for (const auto& [control, flow] : all.neverOperated())
        if (!why.count(control)) ADD_FAILURE() << "never operated: " << control << " (shown in \"" << flow << "\")";
    for (const auto& row : all.pickedFirstOnly())
        ADD_FAILURE() << "picked only at its list's first row: " << row
                      << " (a slip of index that opens the first record for the one picked looks right there)";
    // Every kind of offer is judged in some run: a kind whose screen or field no run reaches any more is
    // judged nowhere.
    for (const auto& kind : offerKinds())
        EXPECT_TRUE(all.wasOperated(kOfferJudged + kind)) << "no run judged what a screen offers: " << kind;
    for (const auto& [control, reason] : why) {
        EXPECT_TRUE(all.shown().count(control)) << "left alone, but no flow's screen shows it: " << control;
        EXPECT_FALSE(all.wasOperated(control)) << "left alone, but operated: " << control;
    }
}

}  // namespace
