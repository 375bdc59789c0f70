// The local store: 10,000 unlock records written and read one table object at a time, as the
// unlock history code does, and the region pickers' lookups.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Classes/Core/Store/AddressDB.h"
#include "Classes/Core/Store/RecordTables.h"
#include "Platform/Foundation/Environment.h"
#include "Platform/Foundation/Registry.h"

namespace {

// Times the local store from an empty temporary home, so no run sees another's data. The insert
// and read benchmarks share one generator and one insert loop, which builds a new table object for
// each record, so set-up and opening count in the cost per row. Reading sums the rows found per
// lock and checks the total against what was written. The region benchmark writes nothing itself
// and only looks codes up.
constexpr int kRecords = 10000;

// A fresh home in a temporary folder for the length of one benchmark.
class TemporaryHome {
  public:
    TemporaryHome() {
        std::string pattern = (std::filesystem::temp_directory_path() / "lockapp-bench-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
        platform::Registry::reset();
        platform::Paths::setHome(path_);
    }
    ~TemporaryHome() {
        platform::Registry::reset();
        std::error_code ignored;
        // Taking an error code keeps a failed removal from throwing out of the destructor.
        std::filesystem::remove_all(path_, ignored);
    }

  private:
    std::filesystem::path path_;
};

// Every field follows from the index, so runs write the same rows. Record 4321 gets locker "1",
// type 1, position 121 and time 1700004321. With 10,000 records over 20 lockers, each locker holds
// 500.
UnlockHistoryModel record(int i) {
    UnlockHistoryModel m;
    m.lockerId = std::to_string(i % 20);
    m.unlockerType = i % 5;
    m.lockerPos = static_cast<std::int16_t>(i % 300);
    m.unlockTime = 1700000000 + i;
    m.userId = "10086";
    return m;
}

void insertRecords() {
    for (int i = 0; i < kRecords; ++i) {
        UnlockHistoryDB table;
        table.createDataBase();
        table.insertUnlockHistoryModel(record(i));
    }
}

}  // namespace

static void BM_InsertUnlockRecords(benchmark::State& state) {
    TemporaryHome home;
    for (auto _ : state) {
        insertRecords();
        state.PauseTiming();
        // Deleting between iterations, with the clock paused, keeps the table from growing and its
        // removal out of the result.
        UnlockHistoryDB().deleteTable();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_InsertUnlockRecords)->Unit(benchmark::kMillisecond);

static void BM_ReadUnlockRecords(benchmark::State& state) {
    TemporaryHome home;
    insertRecords();
    std::size_t read = 0;
    for (auto _ : state) {
        for (int lock = 0; lock < 20; ++lock) {
            UnlockHistoryDB table;
            table.createDataBase();
            read += table.getAllUnlockHistoryFor(std::to_string(lock)).size();
        }
    }
    // Each iteration should read 20 lockers of 500 rows, which is kRecords. A missing or extra row
    // turns the run into an error instead of a flattering time.
    if (read != static_cast<std::size_t>(state.iterations()) * kRecords)
        state.SkipWithError("records missing");
    state.SetItemsProcessed(static_cast<std::int64_t>(read));
}
BENCHMARK(BM_ReadUnlockRecords)->Unit(benchmark::kMillisecond);

// A picker's round: the provinces, one province's cities, one city's districts, a code's name.
static void BM_RegionLookup(benchmark::State& state) {
    TemporaryHome home;
    std::size_t rows = 0;
    for (auto _ : state) {
        AddressDB db;
        rows += db.getProviences().size();
        rows += db.getCityOrAreaFor("330000").size();
        rows += db.getCityOrAreaFor("330100").size();
        rows += db.getPerAddressFor("330106").size();
    }
    // The sum covers all four lookups, so this trips only when every one of them came back empty.
    if (rows == 0) state.SkipWithError("region database not found");
    state.SetItemsProcessed(static_cast<std::int64_t>(rows));
}
BENCHMARK(BM_RegionLookup)->Unit(benchmark::kMicrosecond);
