#pragma once
// Reader of the shipped region database (table "region"): provinces, the children of a region,
// regions by code and by row id. A missing resource or table gives empty lists.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Core/Store/StoreDatabase.h"

// One row of "region"; every column is text.
struct AddressModel {
    std::optional<std::string> Id;
    std::optional<std::string> code;  // six digits
    std::optional<std::string> name;
    std::optional<std::string> p_code;  // the parent's code
    std::optional<std::string> level;   // "1" province, "2" city, "3" district
    std::optional<std::string> order;
    std::optional<std::string> flag;
    std::optional<std::string> created_by;
    std::optional<std::string> created_time;
    std::optional<std::string> last_updated_by;
    std::optional<std::string> last_updated_time;
};

class AddressDB {
  public:
    static constexpr const char* kTableName = "region";
    AddressDB();

    // Creates an empty "region" table when the file has none (a read-only file stays as it is).
    void createDataBase();
    std::vector<AddressModel> getProviences();
    // The cities of a province, the districts of a city.
    std::vector<AddressModel> getCityOrAreaFor(const std::string& parentCode);
    std::vector<AddressModel> getPerAddressFor(const std::string& code);
    std::optional<AddressModel> getAddressForId(const std::string& rowId);

  private:
    std::vector<AddressModel> query(const std::string& where, const SqlArgs& args);
    std::shared_ptr<StoreDatabase> db_;
};
