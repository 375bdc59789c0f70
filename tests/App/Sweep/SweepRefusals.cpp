// The inputs each field a flow types into must refuse, with the text its screen tells each by.
//
// No screen trims: blanks around a valid value are kept as typed (the kinds' "spaces around and inside"
// inputs). A name of blanks only is no name: a screen that asks for one refuses it as it refuses an empty
// field. A limit counts UTF-16 units (a Chinese character one, an emoji two), or, on the member details
// and the family member's form, a width (a character below U+0100 one, most Chinese characters two);
// the keystroke past it is refused whole, never halved, and the field holds what came before it.

#include <algorithm>

#include "tests/App/Sweep/Sweep.h"

namespace sweep {

namespace {

// So many characters of the pattern, repeated.
std::string repeated(const std::vector<const char*>& pattern, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += pattern[i % pattern.size()];
    return text;
}
const std::vector<const char*> kMixed = {"门", "锁", "A", "0"};
const std::vector<const char*> kAscii = {"a", "B", "3"};
const std::vector<const char*> kWide = {"车"};

// Spaces, an ideographic one among them: blank, as an empty field is.
Input blanksOnly(const char* told) {
    return {"blanks only", "  \u3000 ", {}, true, told};
}

// A limit of so many units, by the characters that count one each: the character past it refused.
Input pastLimit(const std::vector<const char*>& pattern, std::size_t limit, const char* told) {
    const auto held = repeated(pattern, limit);
    return {"past its limit by one", held + pattern[limit % pattern.size()], {held}, false, told};
}

// A character that counts two where one is left: refused whole.
Input cutAtLimit(const std::vector<const char*>& pattern, std::size_t limit, const char* wide, const char* told) {
    const auto held = repeated(pattern, limit - 1);
    return {"a character its limit cuts", held + wide, {held}, false, told};
}

// A limit of so many UTF-16 units.
std::vector<Input> limited(std::size_t limit, const char* told) {
    return {pastLimit(kMixed, limit, told), cutAtLimit(kMixed, limit, "🔑", told)};
}

struct FieldRefusals {
    const char* flow;
    const char* field;
    std::vector<Input> inputs;
};

std::vector<Input> joined(std::vector<Input> first, const std::vector<Input>& then) {
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

// A member's or a card's remark on the details: a width of 1 to 45.
std::vector<Input> detailsRemark() {
    return {blanksOnly("备注名不能为空"), pastLimit(kAscii, 45, "备注名过长"),
            cutAtLimit(kAscii, 45, "车", "备注名过长")};
}

const std::vector<FieldRefusals> kFieldRefusals = {
    {"rename a lock", "nameTextField", joined({blanksOnly("备注不能为空")}, limited(100, "门锁备注过长"))},
    {"change the account's name from the system settings", "nameTextField",
     joined({blanksOnly("备注不能为空")}, limited(45, "用户昵称过长"))},
    // The older editors refuse a keystroke past their 20 units without a word.
    {"rename a lock on the older remark screen", "remarkField", joined({blanksOnly("输入不能为空")}, limited(20, nullptr))},
    {"change a key holder's remark on the older screens", "nameTextFile",
     joined({blanksOnly("输入不能为空")}, limited(20, nullptr))},
    // The older name editor sends blanks only, and the service refuses them in its own words.
    {"change the account's name", "nameTextField",
     joined({blanksOnly("昵称不能为空且不超过45个字")}, limited(20, nullptr))},
    {"change a family member's remark", "remarkFiled", detailsRemark()},
    {"change a door card's remark", "remarkFiled", detailsRemark()},
    // The family member's form: fewer than 45 characters, and a width of at most 45.
    {"add a family member", "remarkFiled",
     {blanksOnly("备注不能为空"), pastLimit(kAscii, 44, "备注名过长"),
      {"a character its limit cuts", repeated(kWide, 21) + "ab车", {repeated(kWide, 21) + "ab"}, false, "备注名过长"}}},
    {"send a one-time password on the older send-key screen", "nameTextField", {blanksOnly("请输入用户名称")}},
    {"grant a key on the older send-key screen", "nameTextField", {blanksOnly("请输入用户名称")}},
    {"send a one-time password over Bluetooth", "sendOneTimePWUserRemarkNameTF", {blanksOnly("备注名不能为空")}},
    {"send a period password", "sendLongTimePWUserRemarkNameTF", {blanksOnly("备注名不能为空")}},
    // The recipient's name is optional; past 20 units a keystroke is refused without a word.
    {"send a one-time password of a networked lock", "userNameTF", limited(20, nullptr)},
    {"bind a lock on the older screens", "renameTextField", {blanksOnly("锁名称不能为空")}},
    // A password may be blanks. The sign-in takes 20 units as typed but signs in with 6 to 16 only; the
    // password editor takes 16 units in each field.
    {"sign in", "passwordField",
     {{"past its limit by one", repeated(kMixed, 17), {}, true, "密码输入错误,请输入6-16位字符"},
      {"a character its limit cuts", repeated(kMixed, 15) + "🔑", {}, true, "密码输入错误,请输入6-16位字符"}}},
    {"change the sign-in password", "logInPassWordTextField",
     joined({blanksOnly("旧密码不能为空")}, limited(16, nullptr))},
    {"change the sign-in password", "newLogInPassWordTextField",
     joined({blanksOnly("新密码不能为空")}, limited(16, nullptr))},
};

}  // namespace

const std::vector<Input>& refusalsOf(const std::string& flow, const std::string& field) {
    static const std::vector<Input> kNone;
    const auto it = std::find_if(kFieldRefusals.begin(), kFieldRefusals.end(),
                                 [&](const FieldRefusals& row) { return row.flow == flow && row.field == field; });
    return it == kFieldRefusals.end() ? kNone : it->inputs;
}

}  // namespace sweep
