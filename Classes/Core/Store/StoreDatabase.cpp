#include "Classes/Core/Store/StoreDatabase.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <SQLiteCpp/SQLiteCpp.h>
#include <spdlog/spdlog.h>
#include <sqlite3.h>

#include <stdexcept>

#include "Platform/Foundation/Disk.h"

namespace fs = std::filesystem;

// --- StoreResultSet ---------------------------------------------------------------------------

StoreResultSet::StoreResultSet(StoreResultSet&& other) noexcept {
    *this = std::move(other);
}

StoreResultSet& StoreResultSet::operator=(StoreResultSet&& other) noexcept {
    if (this != &other) {
        close();
        db_ = std::move(other.db_);
        statement_ = std::move(other.statement_);
        lock_ = std::move(other.lock_);
        onRow_ = std::exchange(other.onRow_, false);
    }
    return *this;
}

StoreResultSet::~StoreResultSet() {
    close();
}

bool StoreResultSet::next() {
    if (!statement_) return false;
    try {
        onRow_ = statement_->executeStep();
    } catch (const std::exception& e) {
        db_->fail(statement_->getQuery(), e);
        onRow_ = false;
    }
    if (!onRow_) close();
    return onRow_;
}

int StoreResultSet::indexOf(const std::string& column) const {
    if (!onRow_) return -1;
    int count = statement_->getColumnCount();
    for (int i = 0; i < count; ++i) {
        if (column == statement_->getColumnName(i)) return i;
    }
    return -1;
}

std::optional<std::string> StoreResultSet::stringForColumnIndex(int index) const {
    if (!onRow_ || index < 0 || index >= statement_->getColumnCount()) return std::nullopt;
    auto column = statement_->getColumn(index);
    if (column.isNull()) return std::nullopt;
    return column.getString();
}

std::optional<std::string> StoreResultSet::stringForColumn(const std::string& column) const {
    return stringForColumnIndex(indexOf(column));
}

int StoreResultSet::intForColumnIndex(int index) const {
    if (!onRow_ || index < 0 || index >= statement_->getColumnCount()) return 0;
    return statement_->getColumn(index).getInt();
}

int StoreResultSet::intForColumn(const std::string& column) const {
    return intForColumnIndex(indexOf(column));
}

std::int64_t StoreResultSet::longLongIntForColumn(const std::string& column) const {
    int index = indexOf(column);
    if (index < 0) return 0;
    return statement_->getColumn(index).getInt64();
}

double StoreResultSet::doubleForColumn(const std::string& column) const {
    int index = indexOf(column);
    if (index < 0) return 0;
    return statement_->getColumn(index).getDouble();
}

void StoreResultSet::close() {
    if (statement_) {
        statement_->tryReset();
        statement_.reset();
    }
    onRow_ = false;
    if (lock_.owns_lock()) lock_.unlock();
    lock_ = {};
    db_.reset();
}

// --- StoreDatabase ----------------------------------------------------------------------------

std::shared_ptr<StoreDatabase> StoreDatabase::create(fs::path path, bool readOnly) {
    return std::shared_ptr<StoreDatabase>(new StoreDatabase(std::move(path), readOnly));
}

StoreDatabase::StoreDatabase(fs::path path, bool readOnly) : path_(std::move(path)), readOnly_(readOnly) {}

StoreDatabase::~StoreDatabase() {
    close();
}

namespace {

// What no retry mends: the file is not a database, or its pages contradict each other.
bool isDamage(const std::exception& e) {
    const auto* error = dynamic_cast<const SQLite::Exception*>(&e);
    if (!error) return false;
    const int code = error->getErrorCode() & 0xff;
    return code == SQLITE_NOTADB || code == SQLITE_CORRUPT;
}

}  // namespace

bool StoreDatabase::open() {
    std::lock_guard lock(mutex_);
    if (db_) return true;
    try {
        connect();
        if (!readOnly_) {
            // Its tables are the service's, cached: a file that is not a database, or is malformed, would
            // fail every statement for good, so it goes and the next replies fill a new one.
            if (const auto damage = damageOf()) {
                discard(*damage);
                connect();
            }
            // A write-ahead log without a sync per commit: records are inserted one by one. A full disk
            // may refuse the log (a removal there left a rollback journal, inPlace): the file is read
            // all the same, and the next opening tries again.
            try {
                db_->exec("PRAGMA journal_mode=WAL");
                db_->exec("PRAGMA synchronous=NORMAL");
            } catch (const std::exception& e) {
                fail("PRAGMA journal_mode=WAL", e);
            }
        }
        // Deleted content is overwritten, not left in free pages, whatever the build's default: a
        // wipe leaves nothing of an ended account in the file.
        db_->exec("PRAGMA secure_delete=ON");
        hadError_ = false;
        return true;
    } catch (const std::exception& e) {
        fail("open", e);
        db_.reset();
        return false;
    }
}

void StoreDatabase::connect() {
    if (readOnly_) {
        db_ = std::make_unique<SQLite::Database>(path_, SQLite::OPEN_READONLY);
        return;
    }
    // The file holds the user's locks and commands: only the user may read it, from the moment it
    // exists (SQLite takes an empty file as an empty database).
    int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd >= 0) ::close(fd);
    // Through the phone's disk, which may be full or unwritable (Platform/Foundation/Disk.h).
    db_ = std::make_unique<SQLite::Database>(path_, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE, 0,
                                             platform::sqliteVfs());
}

std::optional<std::string> StoreDatabase::damageOf() {
    try {
        SQLite::Statement check(*db_, "PRAGMA quick_check(1)");
        if (!check.executeStep()) return std::nullopt;
        auto verdict = check.getColumn(0).getString();
        if (verdict == "ok") return std::nullopt;
        return verdict;
    } catch (const std::exception& e) {
        // A busy file, a disk that refuses a read, are no damage: they may pass.
        if (isDamage(e)) return e.what();
        return std::nullopt;
    }
}

bool StoreDatabase::discard(const std::string& damage) {
    cache_.clear();
    db_.reset();
    // Its log and journal first: a log left over would be played into the new file.
    bool removed = true;
    for (const char* suffix : {"-wal", "-shm", "-journal"})
        removed = platform::removeAll(path_.string() + suffix) && removed;
    removed = removed && platform::removeAll(path_);
    if (removed)
        spdlog::warn("SQLite: {} is damaged ({}): removed, and made anew", path_.string(), damage);
    else
        spdlog::error("SQLite: {} is damaged ({}) and could not be removed", path_.string(), damage);
    return removed;
}

std::string StoreDatabase::lastErrorMessage() const {
    std::lock_guard lock(mutex_);
    return lastError_;
}

bool StoreDatabase::isOpen() const {
    std::lock_guard lock(mutex_);
    return db_ != nullptr;
}

void StoreDatabase::close() {
    std::lock_guard lock(mutex_);
    cache_.clear();
    db_.reset();
}

void StoreDatabase::setShouldCacheStatements(bool cache) {
    std::lock_guard lock(mutex_);
    cacheStatements_ = cache;
    if (!cache) cache_.clear();
}

void StoreDatabase::fail(const std::string& sql, const std::exception& e) {
    hadError_ = true;
    lastError_ = e.what();
    // Statements carry no values (they are bound), so the text is safe to log.
    spdlog::warn("SQLite: {} ({})", lastError_, sql);
}

std::shared_ptr<SQLite::Statement> StoreDatabase::prepare(const std::string& sql, const SqlArgs& args) {
    std::shared_ptr<SQLite::Statement> statement;
    if (cacheStatements_) {
        auto it = cache_.find(sql);
        // A cached statement still stepped by an open result set cannot be shared.
        if (it != cache_.end() && it->second.use_count() == 1) {
            statement = it->second;
            // A statement that failed last time answers reset with that failure: it is tried afresh.
            statement->tryReset();
            statement->clearBindings();
        }
    }
    if (!statement) {
        statement = std::make_shared<SQLite::Statement>(*db_, sql);
        if (cacheStatements_ && !cache_.count(sql)) cache_[sql] = statement;
    }
    int index = 1;
    for (const auto& arg : args) {
        std::visit(
            [&](const auto& value) {
                using T = std::decay_t<decltype(value)>;
                if constexpr (std::is_same_v<T, std::nullptr_t>) {
                    statement->bind(index);
                } else {
                    statement->bind(index, value);
                }
            },
            arg);
        ++index;
    }
    return statement;
}

bool StoreDatabase::executeUpdate(const std::string& sql, const SqlArgs& args) {
    std::lock_guard lock(mutex_);
    hadError_ = false;
    if (!db_) {
        hadError_ = true;
        lastError_ = "database not open";
        return false;
    }
    try {
        auto statement = prepare(sql, args);
        while (statement->executeStep()) {
        }
        statement->reset();
        foldGrowth();
        return true;
    } catch (const std::exception& e) {
        fail(sql, e);
        return false;
    }
}

StoreResultSet StoreDatabase::executeQuery(const std::string& sql, const SqlArgs& args) {
    StoreResultSet rows;
    std::unique_lock lock(mutex_);
    hadError_ = false;
    if (!db_) {
        hadError_ = true;
        lastError_ = "database not open";
        return rows;
    }
    try {
        rows.statement_ = prepare(sql, args);
        rows.db_ = shared_from_this();
        rows.lock_ = std::move(lock);
    } catch (const std::exception& e) {
        fail(sql, e);
    }
    return rows;
}

std::optional<std::string> StoreDatabase::stringForQuery(const std::string& sql, const SqlArgs& args) {
    std::lock_guard lock(mutex_);
    auto rows = executeQuery(sql, args);
    if (!rows.next()) return std::nullopt;
    return rows.stringForColumnIndex(0);
}

bool StoreDatabase::inTransaction(const std::function<bool()>& body) {
    std::lock_guard lock(mutex_);
    if (!executeUpdate("BEGIN TRANSACTION")) return false;
    bool ok = false;
    try {
        ok = body();
    } catch (const std::exception& e) {
        fail("transaction", e);
    }
    if (ok && executeUpdate("COMMIT")) return true;
    bool failed = hadError_.load();
    std::string error = lastError_;
    executeUpdate("ROLLBACK");
    hadError_ = failed;
    lastError_ = error;
    return false;
}

bool StoreDatabase::foldJournal() {
    std::lock_guard lock(mutex_);
    const std::string sql = "PRAGMA wal_checkpoint(TRUNCATE)";
    auto rows = executeQuery(sql);
    if (!rows.next()) return false;
    // The row: whether a reader kept the log from being folded, the log's frames, those folded.
    if (rows.intForColumnIndex(0) == 0) return true;
    rows.close();
    fail(sql, std::runtime_error("the write-ahead log is in use"));
    return false;
}

// A page the file lacks lives in the log alone until the log is folded back; on a full disk the file
// could then take neither the page nor the log, and nothing of the log could be removed. So the file
// takes its new pages as they come, while there is room.
void StoreDatabase::foldGrowth() {
    if (readOnly_ || !sqlite3_get_autocommit(db_->getHandle())) return;
    // The write went through whatever comes of this: a fold refused now is tried at the next growth.
    try {
        if (!pageSize_) pageSize_ = db_->execAndGet("PRAGMA page_size").getInt64();
        std::error_code ec;
        const auto fileSize = static_cast<std::int64_t>(fs::file_size(path_, ec));
        if (!ec && db_->execAndGet("PRAGMA page_count").getInt64() * pageSize_ > fileSize)
            db_->exec("PRAGMA wal_checkpoint(PASSIVE)");
    } catch (const std::exception& e) {
        spdlog::warn("SQLite: the log not folded back ({})", e.what());
    }
}

bool StoreDatabase::setJournalMode(const std::string& mode) {
    return stringForQuery("PRAGMA journal_mode=" + mode) == mode;
}

bool StoreDatabase::inPlace(const std::function<bool()>& body) {
    std::lock_guard lock(mutex_);
    if (!foldJournal() || !setJournalMode("memory")) return false;
    bool done = false;
    try {
        done = body();
    } catch (const std::exception& e) {
        fail("in place", e);
    }
    // Not the log again: its index would need room of its own. A rollback journal needs none until a
    // write, which then finds room or fails whole.
    if (setJournalMode("delete")) executeUpdate("PRAGMA synchronous=FULL");
    return done;
}

bool StoreDatabase::tableExists(const std::string& table) {
    auto count =
        stringForQuery("select count(*) from sqlite_master where type ='table' and name = ?", {table});
    return count && *count != "0";
}

std::vector<std::string> StoreDatabase::columnNames(const std::string& table) {
    std::vector<std::string> names;
    auto rows = executeQuery("select name from pragma_table_info(?)", {table});
    while (rows.next()) {
        if (auto name = rows.stringForColumnIndex(0)) names.push_back(*name);
    }
    return names;
}
