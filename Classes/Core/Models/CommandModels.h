#pragma once
// Server-made lock commands: KeyCMDModel carries any of them (only open-door commands are
// cached), DeleteKeyCMDModel is a password deletion the server queued for a lock.

#include "Classes/Core/Models/LockRecords.h"

class KeyCMDModel : public ModelOf<KeyCMDModel> {
  public:
    static constexpr const char* kClassName = "KeyCMDModel";
    static FieldList ownFields();
    // "key_id:%@, lock_id:%@, lock_no:%@ command:%@"
    std::string description() const;

    OptText key_id;  // for cached open-door commands, the lock's id
    OptText lock_id;
    OptText lock_no;
    OptText pwd_no;
    OptText pwd_tex;
    OptText command;          // the lock frame in Base64, relayed unchanged
    OptText cmd_create_time;  // seconds since 1970, fraction allowed
};

class DeleteKeyCMDModel : public ModelOf<DeleteKeyCMDModel> {
  public:
    static constexpr const char* kClassName = "DeleteKeyCMDModel";
    static FieldList ownFields();
    // Copies the server's "id" into `Id`.
    void setValuesForKeys(const nlohmann::json& dictionary) override;

    OptText lock_id;
    OptText Id;
    OptText command_val;  // Base64, relayed unchanged
};
