/*
 * Binds the JSON keys of lock members, cards, key holders and the user's profile to the members
 * that hold their values. Each ownFields returns such a table for its class, and setValuesForKeys
 * fills an object from a dictionary. HFCardDataModel and MyUseringKeyDataModel extend that fill,
 * because the service's "id" key differs in case from the names ID and Id in their tables.
 */
#include "Classes/Core/Models/PeopleRecords.h"

BaseModel::FieldList HFMemberListDataModel::ownFields() {
    using M = HFMemberListDataModel;
    return {textField<M>("user_id", &M::user_id),
            textField<M>("name", &M::name),
            textField<M>("remark_user_name", &M::remark_user_name),
            textField<M>("mobile", &M::mobile),
            textField<M>("allow_auth", &M::allow_auth),
            textField<M>("auth_time_start", &M::auth_time_start),
            textField<M>("auth_time_end", &M::auth_time_end),
            textField<M>("auth_type", &M::auth_type)};
}

BaseModel::FieldList HFBleMemberListDataModel::ownFields() {
    using M = HFBleMemberListDataModel;
    // Holds just what this class adds; the member fields come from HFMemberListDataModel, named as
    // the base in ModelOf. Both flags are computed: isChild from child_flag, is_allow_auth from
    // the inherited allow_auth.
    return {textField<M>("child_flag", &M::child_flag), textField<M>("from_user_name", &M::from_user_name),
            textField<M>("from_user_id", &M::from_user_id), computedFlag<M>("isChild", &M::isChild),
            computedFlag<M>("is_allow_auth", &M::is_allow_auth)};
}

BaseModel::FieldList HFCardDataModel::ownFields() {
    using M = HFCardDataModel;
    return {textField<M>("ID", &M::ID), textField<M>("name", &M::name),
            textField<M>("remark_name", &M::remark_name),
            textField<M>("auth_time_start", &M::auth_time_start),
            textField<M>("auth_time_end", &M::auth_time_end)};
}

void HFCardDataModel::setValuesForKeys(const nlohmann::json& dictionary) {
    // The base fill goes first so that the "id" read below has the last word on ID.
    BaseModel::setValuesForKeys(dictionary);
    if (!dictionary.is_object()) return;
    // A dictionary without "id" leaves ID untouched, so refilling the same object can keep the
    // earlier card's id.
    if (auto it = dictionary.find("id"); it != dictionary.end()) ID = textForm(*it);
}

BaseModel::FieldList MyUseringKeyDataModel::ownFields() {
    using M = MyUseringKeyDataModel;
    return {textField<M>("Id", &M::Id),
            textField<M>("user_id", &M::user_id),
            textField<M>("account", &M::account),
            textField<M>("email", &M::email),
            textField<M>("mobile", &M::mobile),
            textField<M>("name", &M::name),
            textField<M>("nick_name", &M::nick_name),
            textField<M>("certificate_type", &M::certificate_type),
            textField<M>("certificate_id", &M::certificate_id),
            textField<M>("header_img", &M::header_img),
            textField<M>("allow_auth", &M::allow_auth),
            textField<M>("auth_time_start", &M::auth_time_start),
            textField<M>("auth_time_end", &M::auth_time_end),
            textField<M>("remark_name", &M::remark_name),
            textField<M>("remark_user_name", &M::remark_user_name),
            textField<M>("auth_type", &M::auth_type)};
}

void MyUseringKeyDataModel::setValuesForKeys(const nlohmann::json& dictionary) {
    BaseModel::setValuesForKeys(dictionary);
    // Anything but a JSON object has no keys to look up, so Id stays as the base call left it.
    if (!dictionary.is_object()) return;
    if (auto it = dictionary.find("id"); it != dictionary.end()) Id = textForm(*it);
}

BaseModel::FieldList UserBasicMassageDataModel::ownFields() {
    using M = UserBasicMassageDataModel;
    // user_id is a JSON value and not OptText, hence objectField: a number stays a number here,
    // and code that needs text must convert it.
    return {objectField<M>("user_id", "NSNumber", &M::user_id),
            textField<M>("account", &M::account),
            textField<M>("mobile", &M::mobile),
            textField<M>("name", &M::name),
            textField<M>("certificate_id", &M::certificate_id),
            textField<M>("header_img", &M::header_img),
            textField<M>("role_code", &M::role_code),
            textField<M>("email", &M::email)};
}
