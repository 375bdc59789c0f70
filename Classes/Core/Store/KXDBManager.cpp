/*
 * Opens and shares the application's two databases: a file in the documents directory and the
 * region file shipped in the bundle. Each manager type has one holder in the registry, whose mutex
 * guards making and closing the manager. A manager opens its database while being constructed, and
 * after close the next defaultKXDBManager call makes a new one.
 */
#include "Classes/Core/Store/KXDBManager.h"

#include <filesystem>
#include <mutex>

#include "Platform/Foundation/Environment.h"
#include "Platform/Foundation/Registry.h"

namespace fs = std::filesystem;

namespace {
// The registry keeps the holder; close() empties it so that the next use makes a new manager.
// The timing screen's background read may be the first use, hence the guard.
template <class Manager>
struct Instance {
    std::mutex mutex;
    std::shared_ptr<Manager> manager;
};

template <class Manager>
std::shared_ptr<Manager> sharedManager() {
    auto holder = platform::Registry::shared<Instance<Manager>>();
    std::lock_guard lock(holder->mutex);
    // Construction runs under the lock, and the mutex is not recursive, so a manager's constructor
    // must not ask for its own shared instance.
    if (!holder->manager) holder->manager = std::make_shared<Manager>();
    return holder->manager;
}

template <class Manager>
void closeManager() {
    auto holder = platform::Registry::shared<Instance<Manager>>();
    std::lock_guard lock(holder->mutex);
    // Closed explicitly because others, such as AddressDB, hold the database by shared pointer;
    // dropping the manager alone would not be sure to close it.
    if (holder->manager && holder->manager->dataBase()) holder->manager->dataBase()->close();
    holder->manager.reset();
}
}  // namespace

void KXDatabaseHolder::connect() {
    if (!dataBase_) {
        dataBase_ = StoreDatabase::create(name_, readOnly_);
        dataBase_->setShouldCacheStatements(cache_);
    }
    dataBase_->open();
}

// --- KXDBManager ------------------------------------------------------------------------------

std::shared_ptr<KXDBManager> KXDBManager::defaultKXDBManager() {
    return sharedManager<KXDBManager>();
}

void KXDBManager::close() {
    closeManager<KXDBManager>();
}

KXDBManager::KXDBManager() : KXDatabaseHolder(false, true) {
    initializeDBWithName(kFileName);
}

KXDBManager::~KXDBManager() {
    if (dataBase_) dataBase_->close();
}

// Returns -1 without a name, 1 when the file was already there and 0 when it was not.
int KXDBManager::initializeDBWithName(const std::optional<std::string>& name) {
    if (!name) return -1;
    auto dir = platform::Paths::ensureDir(platform::Paths::documents());
    name_ = (dir / *name).string();
    // Must be tested before connect, since opening may create the file.
    int existed = fs::exists(name_) ? 1 : 0;
    connect();
    return existed;
}

// --- KXSQLiteManager --------------------------------------------------------------------------

std::shared_ptr<KXSQLiteManager> KXSQLiteManager::defaultKXDBManager() {
    return sharedManager<KXSQLiteManager>();
}

void KXSQLiteManager::close() {
    closeManager<KXSQLiteManager>();
}

KXSQLiteManager::KXSQLiteManager() : KXDatabaseHolder(true, false) {
    initializeDBWithName(KXDBManager::kFileName);
}

KXSQLiteManager::~KXSQLiteManager() {
    if (dataBase_) dataBase_->close();
}

int KXSQLiteManager::initializeDBWithName(const std::optional<std::string>& name) {
    // The name is only checked for being present; the path is that of the bundled address.sqlite
    // whatever name is given.
    if (!name) return -1;
    auto path = platform::Bundle::pathForResource("address", "sqlite");
    name_ = path ? path->string() : (platform::Bundle::resourcesDir() / "address.sqlite").string();
    // A missing resource cannot be opened read-only: every region query then finds nothing.
    connect();
    return path ? 1 : 0;
}
