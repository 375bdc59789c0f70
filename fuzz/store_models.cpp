// Server dictionaries into the data models: any JSON reply row fills the models, and what they
// then build for their tables never fails.
#include <cstddef>
#include <cstdint>

#include <nlohmann/json.hpp>

#include "Classes/Core/Models/CommandModels.h"
#include "Classes/Core/Models/LockRecords.h"
#include "Classes/Core/Models/PeopleRecords.h"
#include "Classes/Core/Models/RecordModels.h"

namespace {
// Loads one JSON row into a model in two ways: initWithDictionary with a second fill over the same
// object, and setValuesForKeys on a fresh one. Only the fresh one goes on to build SQL and text
// values. The entry point parses the input once and repeats this for each model type it lists.
template <class Model>
void fill(const nlohmann::json& row) {
    Model viaInit;
    viaInit.initWithDictionary(row);
    viaInit.setValuesForKeys(row);
    Model viaKeys;
    viaKeys.setValuesForKeys(row);
    (void)viaKeys.getInsertSqlWithTableName("T");
    (void)viaKeys.getUpdateSqlWithTableName("T", "Id", "1");
    (void)viaKeys.textValues();
    (void)Model::modelListWithArray(row);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The final false makes malformed text give a discarded value instead of a throw. What passes
    // may be an array, a number or null as well as an object.
    auto row = nlohmann::json::parse(data, data + size, nullptr, false);
    if (row.is_discarded()) return 0;
    fill<MainDataModel>(row);
    fill<HFUserLockerModel>(row);
    fill<HFMemberListDataModel>(row);
    fill<HFCardDataModel>(row);
    fill<UserBasicMassageDataModel>(row);
    fill<KeyCMDModel>(row);
    fill<DeleteKeyCMDModel>(row);
    fill<UnlockHistoryModel>(row);
    fill<HFUnlockHisClearModel>(row);
    HFUserLockerModel lock;
    lock.setValuesForKeys(row);
    (void)lock.userType();
    (void)lock.getLockerType();
    (void)BaseModel::transformNumberValueToStringFor(row);
    return 0;
}
