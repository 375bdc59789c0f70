#include "Classes/Core/Models/RecordModels.h"

BaseModel::FieldList HFUnlockHisClearModel::ownFields() {
    using M = HFUnlockHisClearModel;
    return {textField<M>("lock_id", &M::lock_id), textField<M>("base64DataString", &M::base64DataString)};
}
