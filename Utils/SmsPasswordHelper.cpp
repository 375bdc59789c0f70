/*
 * Builds the SMS texts for a keypad password: both messages put the grouped password between their
 * own opening and a shared closing text. Grouping first cuts the UTF-8 bytes into characters and
 * then joins these, so that group sizes count characters rather than bytes.
 */
#include "Utils/SmsPasswordHelper.h"

#include <vector>

std::string SmsPasswordHelper::groupedPasswordText(std::string_view password) {
    // One UTF-8 text per character (an invalid byte stands alone).
    std::vector<std::string> characters;
    for (std::size_t i = 0; i < password.size();) {
        std::size_t length = 1;
        // Bytes of the form 10xxxxxx continue a UTF-8 character, so they stay with the byte before
        // them.
        while (i + length < password.size() &&
               (static_cast<unsigned char>(password[i + length]) & 0xC0) == 0x80)
            ++length;
        characters.emplace_back(password.substr(i, length));
        i += length;
    }
    const std::vector<std::size_t> tenSplit = {4, 3, 3};
    std::string out;
    std::size_t at = 0, group = 0;
    while (at < characters.size()) {
        // Ten characters fill exactly three groups, so group stays inside tenSplit: "1234567890"
        // gives "1234-567-890", while "123456" gives "1234-56".
        const std::size_t size = characters.size() == 10 ? tenSplit[group] : 4;
        if (!out.empty()) out += "-";
        for (std::size_t k = 0; k < size && at < characters.size(); ++k) out += characters[at++];
        ++group;
    }
    return out;
}

namespace {
// What follows the password in either message.
constexpr const char* kValidityText =
    "，此密码在2小时内有效，且只能使用一次，在门锁按键输入“密码+#”后，便可开门，欢迎下载“岚启智能”手机APP。";
}  // namespace

std::string SmsPasswordHelper::oneTimePasswordMessage(const std::optional<std::string>& password) {
    return "【岚启智能】您的开锁密码是：" + groupedPasswordText(password) + kValidityText;
}

std::string SmsPasswordHelper::lockPasswordMessage(const std::string& lockName,
                                                   const std::optional<std::string>& password) {
    return lockName + "门锁的开锁密码是：" + groupedPasswordText(password) + kValidityText;
}
