#pragma once
// The one thin database object over SQLite that the store uses: open by path, statement cache,
// updates and queries with bound arguments only, rows read by column name or index.
//
// Every call takes the connection's lock, and an open result set keeps holding it until it is
// closed, so a connection is never used by two threads at the same moment. Failures are never
// thrown: updates answer false, queries give no rows, and hadError() tells what the last call did.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace SQLite {
class Database;
class Statement;
}  // namespace SQLite

// A bound argument: NULL, an integer, a double or a text.
using SqlValue = std::variant<std::nullptr_t, std::int64_t, double, std::string>;
using SqlArgs = std::vector<SqlValue>;

// A statement text with its bound arguments.
struct SqlStatement {
    std::string sql;
    SqlArgs args;
};

class StoreDatabase;

// A row cursor. Columns are read from the current row; NULL reads as absent text or 0.
class StoreResultSet {
  public:
    StoreResultSet() = default;
    StoreResultSet(StoreResultSet&&) noexcept;
    StoreResultSet& operator=(StoreResultSet&&) noexcept;
    ~StoreResultSet();

    // Advances to the next row; false after the last one (the set then closes itself).
    bool next();
    std::optional<std::string> stringForColumn(const std::string& column) const;
    std::optional<std::string> stringForColumnIndex(int index) const;
    int intForColumn(const std::string& column) const;
    int intForColumnIndex(int index) const;
    std::int64_t longLongIntForColumn(const std::string& column) const;
    double doubleForColumn(const std::string& column) const;
    // Ends the query and lets other threads use the connection.
    void close();

  private:
    friend class StoreDatabase;
    int indexOf(const std::string& column) const;

    std::shared_ptr<StoreDatabase> db_;
    std::shared_ptr<SQLite::Statement> statement_;
    std::unique_lock<std::recursive_mutex> lock_;
    bool onRow_ = false;
};

class StoreDatabase : public std::enable_shared_from_this<StoreDatabase> {
  public:
    // A database on `path`, not yet open. A read-only database never creates its file.
    static std::shared_ptr<StoreDatabase> create(std::filesystem::path path, bool readOnly = false);
    ~StoreDatabase();

    // Opens the file (a read-write one is created when missing, with mode 0600). An open
    // database stays open and answers true. A read-write file that is not a database, or is
    // malformed, is removed with its log and made anew, logged.
    bool open();
    bool isOpen() const;
    void close();
    const std::filesystem::path& path() const { return path_; }

    // Keeps prepared statements by their text for reuse.
    void setShouldCacheStatements(bool cache);
    bool shouldCacheStatements() const { return cacheStatements_; }

    bool executeUpdate(const std::string& sql, const SqlArgs& args = {});
    bool executeUpdate(const SqlStatement& statement) { return executeUpdate(statement.sql, statement.args); }
    StoreResultSet executeQuery(const std::string& sql, const SqlArgs& args = {});
    StoreResultSet executeQuery(const SqlStatement& statement) {
        return executeQuery(statement.sql, statement.args);
    }
    // The first column of the first row as text, absent when there is no row or it is NULL.
    std::optional<std::string> stringForQuery(const std::string& sql, const SqlArgs& args = {});

    // Runs `body` inside one transaction: committed when it answers true, rolled back otherwise.
    bool inTransaction(const std::function<bool()>& body);

    // Copies the write-ahead log back into the file and empties the log, so that what was deleted
    // leaves no copy there; false when another reader keeps it (an open result set, another
    // connection).
    bool foldJournal();
    // Runs `body` with the journal in memory, so that its writes go over the file's own pages and
    // need no new room, which a full disk refuses a log: for removals it would refuse otherwise (a
    // kill while it runs may leave the file torn). The log is folded back first (false, and `body`
    // not run, when it cannot be); afterwards the connection keeps a rollback journal on disk, which
    // needs no log index, until it is opened again. Answers what `body` answered.
    bool inPlace(const std::function<bool()>& body);

    bool tableExists(const std::string& table);
    // The table's column names in their order (empty for a missing table).
    std::vector<std::string> columnNames(const std::string& table);

    bool hadError() const { return hadError_; }
    std::string lastErrorMessage() const;

  private:
    StoreDatabase(std::filesystem::path path, bool readOnly);
    void connect();
    // What a check of every page found wrong, when the file is not a database or is malformed.
    std::optional<std::string> damageOf();
    // Closes the connection and removes the file with its log; false when something stayed.
    bool discard(const std::string& damage);
    std::shared_ptr<SQLite::Statement> prepare(const std::string& sql, const SqlArgs& args);
    void fail(const std::string& sql, const std::exception& e);
    bool setJournalMode(const std::string& mode);
    void foldGrowth();

    friend class StoreResultSet;
    std::filesystem::path path_;
    bool readOnly_;
    bool cacheStatements_ = false;
    std::atomic<bool> hadError_ = false;
    std::string lastError_;
    std::int64_t pageSize_ = 0;
    std::unique_ptr<SQLite::Database> db_;
    std::map<std::string, std::shared_ptr<SQLite::Statement>> cache_;
    mutable std::recursive_mutex mutex_;
};
