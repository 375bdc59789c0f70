#pragma once
// The holders of the two database connections: KXDBManager for the user's read-write file
// "lockerList.sqlite" in the documents directory, KXSQLiteManager for the shipped, read-only
// region database (resource "address" of type "sqlite"). Each is a single instance whose
// connection stays open until close(), after which the next defaultKXDBManager() makes a new one.

#include <memory>
#include <optional>
#include <string>

#include "Classes/Core/Store/StoreDatabase.h"

class KXDatabaseHolder {
  public:
    virtual ~KXDatabaseHolder() = default;

    // 1 when the file existed before opening, 0 when it did not, -1 for an absent name.
    virtual int initializeDBWithName(const std::optional<std::string>& name) = 0;
    // Makes the database object on name() when there is none, and opens it.
    void connect();
    const std::string& name() const { return name_; }
    const std::shared_ptr<StoreDatabase>& dataBase() const { return dataBase_; }

  protected:
    KXDatabaseHolder(bool readOnly, bool cacheStatements) : readOnly_(readOnly), cache_(cacheStatements) {}
    std::string name_;
    std::shared_ptr<StoreDatabase> dataBase_;

  private:
    bool readOnly_;
    bool cache_;
};

class KXDBManager : public KXDatabaseHolder {
  public:
    static constexpr const char* kFileName = "lockerList.sqlite";

    static std::shared_ptr<KXDBManager> defaultKXDBManager();
    // Closes the connection and forgets the single instance.
    static void close();

    KXDBManager();
    ~KXDBManager() override;
    int initializeDBWithName(const std::optional<std::string>& name) override;
};

class KXSQLiteManager : public KXDatabaseHolder {
  public:
    static std::shared_ptr<KXSQLiteManager> defaultKXDBManager();
    static void close();

    KXSQLiteManager();
    ~KXSQLiteManager() override;
    // The name only tells absent from present; the path is always the region resource.
    int initializeDBWithName(const std::optional<std::string>& name) override;
};
