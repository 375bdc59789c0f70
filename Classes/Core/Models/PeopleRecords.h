#pragma once
// A member of a lock, a door card, a key holder of the older key screens and the signed-in user's
// profile, as the lock service sends them.

#include "Classes/Core/Models/LockRecords.h"

// One member of a lock whose lock_kind is not "1". The server's "id" of a member is dropped.
class HFMemberListDataModel : public ModelOf<HFMemberListDataModel> {
  public:
    static constexpr const char* kClassName = "HFMemberListDataModel";
    static FieldList ownFields();

    OptText user_id;
    OptText name;
    OptText remark_user_name;
    OptText mobile;
    OptText allow_auth;
    OptText auth_time_start;
    OptText auth_time_end;
    OptText auth_type;
};

// One member of a lock whose lock_kind is "1", as "%@lock/auth_user.do" lists it: the fields of
// the other kinds' member, then who authorised it. The flags are computed at each read from their
// text (exactly "Y" only); the last result is kept.
class HFBleMemberListDataModel : public ModelOf<HFBleMemberListDataModel, HFMemberListDataModel> {
  public:
    static constexpr const char* kClassName = "HFBleMemberListDataModel";
    static FieldList ownFields();

    // `user_id` is the "rcv_id" of the removal and edit requests.
    OptText child_flag;  // "Y" when the viewer authorised the member
    OptText from_user_name;
    OptText from_user_id;

    bool isChild() const { return isChild_ = child_flag == "Y"; }
    bool is_allow_auth() const { return isAllowAuth_ = allow_auth == "Y"; }

  private:
    mutable bool isChild_ = false;
    mutable bool isAllowAuth_ = false;
};

// One door card; "id" fills `ID`.
class HFCardDataModel : public ModelOf<HFCardDataModel> {
  public:
    static constexpr const char* kClassName = "HFCardDataModel";
    static FieldList ownFields();
    void setValuesForKeys(const nlohmann::json& dictionary) override;

    OptText ID;
    OptText name;
    OptText remark_name;
    OptText auth_time_start;
    OptText auth_time_end;
};

// One holder of a key to a lock, as the older key screens list it; "id" fills `Id`.
class MyUseringKeyDataModel : public ModelOf<MyUseringKeyDataModel> {
  public:
    static constexpr const char* kClassName = "MyUseringKeyDataModel";
    static FieldList ownFields();
    void setValuesForKeys(const nlohmann::json& dictionary) override;

    OptText Id;
    OptText user_id;
    OptText account;
    OptText email;
    OptText mobile;
    OptText name;
    OptText nick_name;
    OptText certificate_type;
    OptText certificate_id;
    OptText header_img;
    OptText allow_auth;       // "Y": may authorise others
    OptText auth_time_start;  // milliseconds since 1970
    OptText auth_time_end;
    OptText remark_name;
    OptText remark_user_name;  // shown instead of the name when set
    OptText auth_type;         // "20": the lock's owner
};

// The signed-in user's profile; user_id is kept as the server sent it (a number).
class UserBasicMassageDataModel : public ModelOf<UserBasicMassageDataModel> {
  public:
    static constexpr const char* kClassName = "UserBasicMassageDataModel";
    static FieldList ownFields();

    nlohmann::json user_id;
    OptText account;
    OptText mobile;
    OptText name;
    OptText certificate_id;
    OptText header_img;
    OptText role_code;
    OptText email;
};
