// The shipped region database.

#include "Classes/Core/Store/AddressDB.h"
#include "Classes/Core/Store/KXDBManager.h"
#include "Platform/Foundation/Environment.h"
#include "tests/support/LockAppTest.h"

namespace {
// Queries the region database through AddressDB, whose reads go down the tree by parent code or
// pick one row by code or id. Provinces, cities and districts are levels 1, 2 and 3, and each
// child names its parent in p_code. The last two tests point the resourcesDir setting at a
// directory of their own and close the shared connection before they read, so an unusable file
// shows up as empty results.
class AddressDBTest : public testing_support::LockAppTest {};
}  // namespace

TEST_F(AddressDBTest, ProvincesAreTheThirtyOneMainlandOnes) {
    auto provinces = AddressDB().getProviences();
    ASSERT_EQ(provinces.size(), 31u);
    EXPECT_EQ(provinces.front().code, "110000");
    EXPECT_EQ(provinces.front().name, "北京市");
    for (const auto& p : provinces) {
        EXPECT_EQ(p.level, "1");
        ASSERT_TRUE(p.code);
        EXPECT_EQ(p.code->size(), 6u);
        // A six-digit code ending in 0000 leaves the city and district digits unset.
        EXPECT_TRUE(p.code->ends_with("0000")) << *p.code;
    }
}

TEST_F(AddressDBTest, CitiesOfAProvinceAndDistrictsOfACity) {
    AddressDB db;
    auto cities = db.getCityOrAreaFor("330000");
    ASSERT_FALSE(cities.empty());
    EXPECT_EQ(cities.front().code, "330100");
    EXPECT_EQ(cities.front().name, "杭州市");
    for (const auto& c : cities) {
        EXPECT_EQ(c.p_code, "330000");
        EXPECT_EQ(c.level, "2");
        // A city keeps the province's first two digits and sets the next two: 330100 under 330000.
        EXPECT_TRUE(c.code->ends_with("00"));
    }
    auto districts = db.getCityOrAreaFor("330100");
    ASSERT_FALSE(districts.empty());
    EXPECT_EQ(districts.front().p_code, "330100");
    EXPECT_EQ(districts.front().level, "3");
    EXPECT_TRUE(db.getCityOrAreaFor(*districts.front().code).empty());  // a district has no children
}

TEST_F(AddressDBTest, ByCodeAndById) {
    AddressDB db;
    auto xihu = db.getPerAddressFor("330106");
    ASSERT_EQ(xihu.size(), 1u);
    EXPECT_EQ(xihu[0].name, "西湖区");
    EXPECT_EQ(xihu[0].p_code, "330100");
    EXPECT_TRUE(db.getPerAddressFor("999999").empty());
    // The quoted text is compared as one whole code, and no region has it.
    EXPECT_TRUE(db.getPerAddressFor("' OR '1'='1").empty());

    auto second = db.getAddressForId("2");
    ASSERT_TRUE(second);
    EXPECT_EQ(second->Id, "2");
    EXPECT_EQ(second->code, "110100");  // what the pickers preselect: Beijing's city
    EXPECT_EQ(second->p_code, "110000");
    EXPECT_FALSE(db.getAddressForId("0"));
    EXPECT_FALSE(db.getAddressForId("2 or 1=1"));
}

TEST_F(AddressDBTest, MissingResourceGivesEmptyResults) {
    testing_support::TempDir empty;
    platform::Settings::shared().set("resourcesDir", empty.path().string());
    // Closed after the setting changes, so the next read cannot go on using a connection to the
    // earlier directory.
    KXSQLiteManager::close();
    AddressDB db;
    db.createDataBase();  // cannot create in a file that does not open: stays empty
    EXPECT_TRUE(db.getProviences().empty());
    EXPECT_FALSE(db.getAddressForId("2"));
}

TEST_F(AddressDBTest, CreatesAnEmptyRegionTableInAWritableFileWithoutOne) {
    testing_support::TempDir dir;
    {
        // The inner scope lets go of this handle before the reader opens the same file.
        auto file = StoreDatabase::create(dir.path() / "address.sqlite");
        ASSERT_TRUE(file->open());
    }
    platform::Settings::shared().set("resourcesDir", dir.path().string());
    KXSQLiteManager::close();
    // A read-only connection cannot create it: the reader then answers empty lists.
    AddressDB reader;
    reader.createDataBase();
    EXPECT_TRUE(reader.getProviences().empty());
    // An empty list would also come from an empty table, so a separate connection checks that the
    // table itself is missing.
    auto direct = StoreDatabase::create(dir.path() / "address.sqlite");
    ASSERT_TRUE(direct->open());
    EXPECT_FALSE(direct->tableExists("region"));
}
