#pragma once
// A small region database (and, when asked, an "Address.plist") in a temporary resources folder made
// the application's, for the region pickers' tables. The open region connection is closed so the next
// reader opens this file.
//
// The default rows: 北京市 (110000) / 市辖区 (110100) / 东城区, 海淀区; 河北省 (130000) / 石家庄市
// (130100) / 长安区, 桥西区 and 唐山市 (130200) / 路南区 and 空码区, whose code is blank; 无城省
// (150000) without cities; 上海市 (310000) / 市辖区 (310100) / 黄浦区, 浦东新区. Row id "2" is 唐山市,
// so a preselection by row id shows apart from one of the first rows.

#include <fstream>
#include <string>
#include <vector>

#include "Classes/Core/Store/KXDBManager.h"
#include "Classes/Core/Store/StoreDatabase.h"
#include "Platform/Foundation/Environment.h"
#include "tests/support/LockAppTest.h"

namespace testing_support {

struct RegionRow {
    std::string id, code, name, parent, level;
};

inline std::vector<RegionRow> defaultRegionRows() {
    return {{"1", "110000", "北京市", "", "1"},        {"3", "110100", "市辖区", "110000", "2"},
            {"4", "110101", "东城区", "110100", "3"},  {"5", "110108", "海淀区", "110100", "3"},
            {"6", "130000", "河北省", "", "1"},        {"7", "130100", "石家庄市", "130000", "2"},
            {"8", "130102", "长安区", "130100", "3"},  {"9", "130104", "桥西区", "130100", "3"},
            {"2", "130200", "唐山市", "130000", "2"},  {"10", "130202", "路南区", "130200", "3"},
            {"11", "", "空码区", "130200", "3"},       {"12", "150000", "无城省", "", "1"},
            {"13", "310000", "上海市", "", "1"},       {"14", "310100", "市辖区", "310000", "2"},
            {"15", "310101", "黄浦区", "310100", "3"}, {"16", "310115", "浦东新区", "310100", "3"}};
}

class RegionFixture {
  public:
    explicit RegionFixture(const std::vector<RegionRow>& rows = defaultRegionRows()) {
        auto file = StoreDatabase::create(dir_.path() / "address.sqlite");
        file->open();
        file->executeUpdate(
            "CREATE TABLE region (id, code, name, p_code, level, \"order\", flag, created_by, created_time,"
            " last_updated_by, last_updated_time)");
        for (const auto& row : rows) {
            file->executeUpdate("INSERT INTO region (id, code, name, p_code, level) VALUES (?,?,?,?,?)",
                                {row.id, row.code, row.name, row.parent, row.level});
        }
        file.reset();
        platform::Settings::shared().set("resourcesDir", dir_.path().string());
        KXSQLiteManager::close();
    }
    ~RegionFixture() {
        platform::Settings::shared().remove("resourcesDir");
        KXSQLiteManager::close();
    }

    void writeAddressPlist(const std::string& xml) const {
        std::ofstream(dir_.path() / "Address.plist") << xml;
    }
    const std::filesystem::path& dir() const { return dir_.path(); }

  private:
    TempDir dir_;
};

}  // namespace testing_support
