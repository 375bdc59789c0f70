/*
 * Guards registration and password resets with two one-time codes kept in two SQLite tables:
 * `image_signs` ties a sign to the code in its picture, and `sms_codes` holds the current code of
 * a mobile number. A caller gets a sign, fetches its picture, answers it to have an SMS code sent,
 * and spends that code on a new account or a new password. The form handlers check their fields
 * first, so a malformed form uses up nothing. `issueSmsCode` and `takeSmsCode` work on a database
 * the caller already holds, and need the tables that `addSmsCodeRoutes` creates.
 */
#include "Peers/LockService/SmsCodeRoutes.h"

#include <openssl/rand.h>
#include <png.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

#include "Peers/LockService/RouteSupport.h"

namespace lockservice {

namespace {

constexpr const char* kImageCodeLetters = "23456789ABCDEFGHJKLMNPQRSTUVWXYZ";
constexpr int kPictureWidth = 80;
constexpr int kPictureHeight = 32;

// With `mobile` as the primary key a number has at most one current code, which is what lets
// `issueSmsCode` replace the earlier one in a single statement.
void createCodeTables(SQLite::Database& db) {
    db.exec(
        "CREATE TABLE IF NOT EXISTS image_signs (sign TEXT PRIMARY KEY, code TEXT NOT NULL,"
        " expires_at INTEGER NOT NULL, used INTEGER NOT NULL DEFAULT 0);"
        "CREATE TABLE IF NOT EXISTS sms_codes (mobile TEXT PRIMARY KEY, code TEXT NOT NULL,"
        " expires_at INTEGER NOT NULL, wrong_tries INTEGER NOT NULL DEFAULT 0);");
}

std::uint32_t randomNumber() {
    std::uint32_t value = 0;
    RAND_bytes(reinterpret_cast<unsigned char*>(&value), sizeof value);
    return value;
}

std::string randomImageCode() {
    const std::string letters = kImageCodeLetters;
    std::string code;
    // There are 32 letters and 32 divides the range of a 32-bit number evenly, so the remainder
    // favours no letter. Changing the alphabet's length to one that is not a power of two would
    // lose that.
    for (int i = 0; i < 4; ++i) code.push_back(letters[randomNumber() % letters.size()]);
    return code;
}

std::string randomSmsCode() {
    char text[8];
    // The padding keeps six digits for small numbers: 42 becomes "000042". Six digits and the
    // terminator fit in the eight bytes.
    std::snprintf(text, sizeof text, "%06u", static_cast<unsigned>(randomNumber() % 1000000));
    return text;
}

// The sizes are compared first because `std::equal` reads as many characters of `b` as `a` has.
// The lambda takes unsigned characters since `std::tolower` is undefined for negative values.
bool sameIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

// A small grey picture whose stripes follow the code; nothing reads its pixels.
std::string codePicture(const std::string& code) {
    std::vector<std::uint8_t> pixels(kPictureWidth * kPictureHeight, 0xF0);
    for (std::size_t i = 0; i < code.size(); ++i) {
        // For a four-character code the bars start at columns 6, 24, 42 and 60, each 12 wide, so
        // the last ends before column 72 of the 80.
        const int left = 6 + static_cast<int>(i) * 18;
        // Shades run from 0x30 to 0xA0, darker than the 0xF0 ground. 'A' is 65, 65 % 8 is 1, so
        // its bar is 0x40; characters eight apart share a shade.
        const auto shade = static_cast<std::uint8_t>(0x30 + (static_cast<unsigned char>(code[i]) % 8) * 0x10);
        for (int y = 8; y < 24; ++y)
            for (int x = left; x < left + 12; ++x) pixels[y * kPictureWidth + x] = shade;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = kPictureWidth;
    image.height = kPictureHeight;
    image.format = PNG_FORMAT_GRAY;
    png_alloc_size_t size = 0;
    // Called without a buffer, libpng only reports the size needed; the second call writes. The
    // stride of 0 means rows packed without gaps, as `pixels` is laid out. A failure of either
    // call gives an empty string.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr)) return {};
    std::string out(size, '\0');
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr)) return {};
    out.resize(size);
    return out;
}

Json parameterError() {
    return reply(kCodeParameterError, "参数错误");
}

// The answer carries the sign alone; the code can be seen only through the picture. A fixed image
// code, when one is set, takes the place of the random one.
Json newSign(LockService& service) {
    const auto sign = LockService::randomHex(16);
    const auto fixed = service.fixedImageCode();
    const auto code = fixed.empty() ? randomImageCode() : fixed;
    service.withDatabase([&](SQLite::Database& db) {
        // Clearing expired rows here only keeps the table small: the lookups test `expires_at`
        // themselves and do not depend on it.
        SQLite::Statement purge(db, "DELETE FROM image_signs WHERE expires_at <= ?");
        purge.bind(1, nowSeconds());
        purge.exec();
        SQLite::Statement insert(db, "INSERT INTO image_signs (sign, code, expires_at) VALUES (?,?,?)");
        insert.bind(1, sign);
        insert.bind(2, code);
        insert.bind(3, nowSeconds() + kImageSignLifetime);
        insert.exec();
    });
    return success({{"sign", sign}});
}

RawReply signPicture(LockService& service, const Form& query) {
    const auto sign = field(query, "sign");
    // The optional tells an unknown or expired sign from a found code. The picture is drawn after
    // the callback has returned, outside the database work.
    auto code = service.withDatabase([&](SQLite::Database& db) -> std::optional<std::string> {
        SQLite::Statement find(db, "SELECT code FROM image_signs WHERE sign = ? AND expires_at > ?");
        find.bind(1, sign);
        find.bind(2, nowSeconds());
        if (!find.executeStep()) return std::nullopt;
        return find.getColumn(0).getString();
    });
    if (!code) return {404, {}, {}};
    return {200, "image/png", codePicture(*code)};
}

Json sendWithImage(LockService& service, const Form& form) {
    const auto mobile = field(form, "mobile");
    const auto sign = field(form, "sign");
    const auto imageCode = field(form, "image_code");
    if (!fieldFits(form, "mobile") || sign.empty() || imageCode.empty()) return parameterError();
    return service.withDatabase([&](SQLite::Database& db) {
        SQLite::Statement find(db,
                               "SELECT code FROM image_signs WHERE sign = ? AND expires_at > ? AND used = 0");
        find.bind(1, sign);
        find.bind(2, nowSeconds());
        if (!find.executeStep()) return reply(kImageSignInvalid, "动态码已失效，请刷新后重试");
        // The code is copied out before the reset, as the column can be read only while the
        // statement stands on its row.
        const auto expected = find.getColumn(0).getString();
        find.reset();
        // One guess per sign, right or wrong.
        SQLite::Statement use(db, "UPDATE image_signs SET used = 1 WHERE sign = ?");
        use.bind(1, sign);
        use.exec();
        if (!sameIgnoringCase(imageCode, expected)) return reply(kImageCodeWrong, "动态码错误");
        issueSmsCode(service, db, mobile);
        return success();
    });
}

// The checks the account routes share: the form's mobile number, code and password.
bool codeFormFits(const Form& form) {
    // The SMS code need only be present here; `takeSmsCode` judges it later, so a form refused at
    // this point costs no try.
    return fieldFits(form, "mobile") && !field(form, "verify_code").empty() &&
           passwordFits(field(form, "password"));
}

// A new salt and the password's hash with it.
std::pair<std::string, std::string> saltedHash(const LockService& service, const std::string& password) {
    auto salt = LockService::randomHex(16);
    auto hash = service.hashPassword(password, salt);
    return {std::move(salt), std::move(hash)};
}

Json registerUser(LockService& service, const Form& form) {
    const auto mobile = field(form, "mobile");
    const auto name = field(form, "name");
    if (!codeFormFits(form) || !fieldFits(form, "name")) return parameterError();
    return service.withDatabase([&](SQLite::Database& db) {
        // Looked up before the code is taken, so a number that already has an account is refused
        // without spending its SMS code.
        if (userOfMobile(db, mobile)) return reply(kMobileRegistered, "该手机号已注册");
        if (auto refusal = takeSmsCode(db, mobile, field(form, "verify_code"))) return *refusal;
        const auto [salt, hash] = saltedHash(service, field(form, "password"));
        SQLite::Statement insert(db,
                                 "INSERT INTO users (account, salt, hash, name, mobile) VALUES (?,?,?,?,?)");
        // The mobile number serves as the account name too, hence it is bound twice.
        insert.bind(1, mobile);
        insert.bind(2, salt);
        insert.bind(3, hash);
        insert.bind(4, name);
        insert.bind(5, mobile);
        insert.exec();
        return success();
    });
}

Json forgetPassword(LockService& service, const Form& form) {
    const auto mobile = field(form, "mobile");
    if (!codeFormFits(form)) return parameterError();
    return service.withDatabase([&](SQLite::Database& db) {
        const auto userId = userOfMobile(db, mobile);
        if (!userId) return reply(kMobileNotRegistered, "该手机号未注册");
        if (auto refusal = takeSmsCode(db, mobile, field(form, "verify_code"))) return *refusal;
        const auto [salt, hash] = saltedHash(service, field(form, "password"));
        SQLite::Statement update(db, "UPDATE users SET salt = ?, hash = ? WHERE user_id = ?");
        update.bind(1, salt);
        update.bind(2, hash);
        update.bind(3, *userId);
        update.exec();
        // Removing the user's session rows along with the old hash keeps a session opened under
        // the old password from outliving it.
        SQLite::Statement revoke(db, "DELETE FROM sessions WHERE user_id = ?");
        revoke.bind(1, *userId);
        revoke.exec();
        return success();
    });
}

}  // namespace

std::string issueSmsCode(LockService& service, SQLite::Database& db, const std::string& mobile) {
    const auto fixed = service.fixedSmsCode();
    const auto code = fixed.empty() ? randomSmsCode() : fixed;
    // Replacing the row also sets `wrong_tries` back to 0, so a new code starts with its full
    // number of tries.
    SQLite::Statement insert(db,
                             "INSERT OR REPLACE INTO sms_codes (mobile, code, expires_at, wrong_tries)"
                             " VALUES (?,?,?,0)");
    insert.bind(1, mobile);
    insert.bind(2, code);
    insert.bind(3, nowSeconds() + kSmsCodeLifetime);
    insert.exec();
    service.sendSms(mobile, "您的验证码是" + code + "，10分钟内有效，请勿泄露。");
    return code;
}

std::optional<Json> takeSmsCode(SQLite::Database& db, const std::string& mobile, const std::string& code) {
    SQLite::Statement find(db, "SELECT code, wrong_tries FROM sms_codes WHERE mobile = ? AND expires_at > ?");
    find.bind(1, mobile);
    find.bind(2, nowSeconds());
    if (!find.executeStep()) return reply(kSmsCodeInvalid, "验证码已失效，请重新获取");
    const auto expected = find.getColumn(0).getString();
    const auto wrongTries = find.getColumn(1).getInt();
    find.reset();
    if (code == expected) {
        SQLite::Statement use(db, "DELETE FROM sms_codes WHERE mobile = ?");
        use.bind(1, mobile);
        use.exec();
        return std::nullopt;
    }
    // `wrongTries` is the count before this try. With a limit of 5, four wrong codes raise it from
    // 0 to 4; the fifth finds 4 + 1 >= 5 and deletes the row. That fifth try is still answered as
    // wrong, and later ones as invalid, since no row is left.
    if (wrongTries + 1 >= kSmsCodeWrongTries) {
        SQLite::Statement voidCode(db, "DELETE FROM sms_codes WHERE mobile = ?");
        voidCode.bind(1, mobile);
        voidCode.exec();
    } else {
        SQLite::Statement count(db, "UPDATE sms_codes SET wrong_tries = wrong_tries + 1 WHERE mobile = ?");
        count.bind(1, mobile);
        count.exec();
    }
    return reply(kSmsCodeWrong, "验证码错误");
}

void addSmsCodeRoutes(LockService& service) {
    const LockService::ParameterErrorScope parameterError(service, kCodeParameterError);
    service.withDatabase([](SQLite::Database& db) { createCodeTables(db); });
    service.route("system/reg_sign", [&service](const Form&) { return newSign(service); });
    service.getRoute("system/code_image",
                     [&service](const Form& query) { return signPicture(service, query); });
    service.route("common/sms/send_with_image",
                  [&service](const Form& form) { return sendWithImage(service, form); });
    service.route("common/user/register",
                  [&service](const Form& form) { return registerUser(service, form); });
    service.route("common/user/forget_pwd",
                  [&service](const Form& form) { return forgetPassword(service, form); });
}

}  // namespace lockservice
