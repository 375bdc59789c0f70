/*
 * Checks how one typed line becomes a command, by handing lines to parseTerminalCommand and
 * comparing the fields of what comes back; no command is carried out here. The result holds either
 * a command or an error text, so a test first asserts that a command is there and then reads its
 * kind and values. The kinds share a few fields (target, text, payload and others), and which
 * field carries which word differs by kind, which is what the tables pin down. Lines to be refused
 * must give no command, and in many tables a reason as well. The last test ties the parser to the
 * help text, so that the verbs it samples are known to both.
 */
#include <gtest/gtest.h>

#include "App/TerminalCommand.h"
#include "Protocol/BleCmdCodec.h"

namespace {

using Kind = TerminalCommand::Kind;
using nlohmann::json;

// A row for the commands whose whole meaning fits in a target, a text and a time. Two later tests
// declare a Case of their own inside their bodies, which hides this one there.
struct Case {
    const char* line;
    Kind kind;
    // The words after the verb, without the quotes around them. Blanks at either end are dropped
    // unless quoted, and those between words stay: `tap   忘记 密码  ` gives `忘记 密码`, while `tap " 注册
    // "` keeps both outer blanks.
    const char* target;
    // The second value where the command takes one. For `type passwordField a b` the first word is
    // the target and the whole rest, `a b`, is the text.
    const char* text;
    // The time given, or 0 when the line gives none: `wait-for 前门` leaves 0, `wait-for -t 5 开锁 成功`
    // gives 5.
    double seconds;
};

// An empty line and a line holding just a comment are accepted as Kind::Nothing rather than
// refused, so a caller can tell them from mistakes. `refresh` shows an optional part: alone it has
// an empty target, and with `until-gone` it takes the text that follows.
TEST(TerminalCommandTest, ParsesEveryCommand) {
    const Case cases[] = {
        {"", Kind::Nothing, "", "", 0},
        {"   # a comment", Kind::Nothing, "", "", 0},
        {"tap 登录", Kind::Tap, "登录", "", 0},
        {"tap   忘记 密码  ", Kind::Tap, "忘记 密码", "", 0},
        {"tap \" 注册 \"", Kind::Tap, " 注册 ", "", 0},
        {"type iphoneField 13800138000", Kind::Type, "iphoneField", "13800138000", 0},
        {"type passwordField a b", Kind::Type, "passwordField", "a b", 0},
        {"clear passwordField", Kind::Clear, "passwordField", "", 0},
        {"choose 海淀区", Kind::Choose, "海淀区", "", 0},
        {"choose \" 市辖区 \"", Kind::Choose, " 市辖区 ", "", 0},
        {"back", Kind::Back, "", "", 0},
        {"alert 确定", Kind::Alert, "确定", "", 0},
        {"refresh", Kind::Refresh, "", "", 0},
        {"refresh until-gone 自定义密码开门", Kind::Refresh, "自定义密码开门", "", 0},
        {"wait 1.5", Kind::Wait, "", "", 1.5},
        {"wait 86400", Kind::Wait, "", "", 86400},
        {"scroll 门未关好", Kind::Scroll, "门未关好", "", 0},
        {"wait-for 前门", Kind::WaitFor, "前门", "", 0},
        {"wait-for -t 5 开锁 成功", Kind::WaitFor, "开锁 成功", "", 5},
        {"wait-gone 我知道了", Kind::WaitGone, "我知道了", "", 0},
        {"wait-gone -t 3 \"<busy>\"", Kind::WaitGone, "<busy>", "", 3},
        {"background", Kind::Background, "", "", 0},
        {"foreground", Kind::Foreground, "", "", 0},
        {"relaunch", Kind::Relaunch, "", "", 0},
        {"phone camera none", Kind::Phone, "camera", "none", 0},
        {"phone sms present", Kind::Phone, "sms", "present", 0},
        {"draw 0125", Kind::Draw, "0125", "", 0},
        {"draw   02 ", Kind::Draw, "02", "", 0},
        {"show", Kind::Show, "", "", 0},
        {"quit", Kind::Quit, "", "", 0},
    };
    for (const auto& c : cases) {
        auto parsed = parseTerminalCommand(c.line);
        // ASSERT rather than EXPECT, since the lines below read through the command. A failure
        // leaves the test at once, so the rows after the failing one go unchecked; the line is
        // printed to tell which row it was.
        ASSERT_TRUE(parsed.command) << c.line << ": " << parsed.error;
        EXPECT_EQ(parsed.command->kind, c.kind) << c.line;
        EXPECT_EQ(parsed.command->target, c.target) << c.line;
        EXPECT_EQ(parsed.command->text, c.text) << c.line;
        EXPECT_DOUBLE_EQ(parsed.command->seconds, c.seconds) << c.line;
    }
}

// A last word refused outside double quotes says the field is to refuse the text; quoted, or the
// text's only word, it is typed.
TEST(TerminalCommandTest, TypeTakesTheRefusalTheLineExpects) {
    const struct {
        const char* line;
        const char* text;
        // True when a bare `refused` ends the line after some other text; it is then taken off the
        // text. A tab parts it as well as a blank does, but `六refused` and `refused.` are ordinary
        // text.
        bool refusal;
    } cases[] = {
        {"type nameTextField 六 refused", "六", true},
        {"type nameTextField 一 二\trefused", "一 二", true},
        {"type nameTextField \"一 refused\"", "一 refused", false},
        {"type nameTextField \"一 refused\" refused", "一 refused", true},
        {"type nameTextField refused", "refused", false},
        {"type nameTextField refused refused", "refused", true},
        {"type nameTextField 六refused", "六refused", false},
        {"type nameTextField 六 refused.", "六 refused.", false},
    };
    // In `refused refused` the first word is the text and the second the mark, which is why the
    // row expects both the text `refused` and a refusal. With a single `refused` there would be no
    // text left, so it counts as the text.
    for (const auto& c : cases) {
        auto parsed = parseTerminalCommand(c.line);
        ASSERT_TRUE(parsed.command) << c.line << ": " << parsed.error;
        EXPECT_EQ(parsed.command->target, "nameTextField") << c.line;
        EXPECT_EQ(parsed.command->text, c.text) << c.line;
        EXPECT_EQ(parsed.command->refusal, c.refusal) << c.line;
    }
    // Quoting nothing does not supply a text: with `""` before the mark the line is refused,
    // unlike `refused refused`, which has a word to type.
    EXPECT_FALSE(parseTerminalCommand("type nameTextField \"\" refused").command);
}

TEST(TerminalCommandTest, OpenTakesAClassAndItsOptions) {
    struct OpenCase {
        const char* line;
        const char* className;
        // An object with no keys when the line gives no options, not null, so a reader of the
        // payload can look keys up the same way in both cases.
        nlohmann::json options;
    };
    // In the second row each inner pair begins with a string, which makes nlohmann::json build an
    // object from the braces rather than an array of arrays. The extra blanks before the class
    // name and after the closing brace must not matter.
    const OpenCase cases[] = {
        {"open HFUnlockRecordsViewCtr", "HFUnlockRecordsViewCtr", nlohmann::json::object()},
        {R"(open  HFSystemSettingViewCtr  {"isFromFirstUsedLocker":true, "lockerType":1} )",
         "HFSystemSettingViewCtr",
         {{"isFromFirstUsedLocker", true}, {"lockerType", 1}}},
    };
    for (const auto& c : cases) {
        auto parsed = parseTerminalCommand(c.line);
        ASSERT_TRUE(parsed.command) << c.line << ": " << parsed.error;
        EXPECT_EQ(parsed.command->kind, Kind::Open);
        EXPECT_EQ(parsed.command->target, c.className);
        // Compares JSON values, not their text, so the spacing and the order of the keys in the
        // typed line play no part.
        EXPECT_EQ(parsed.command->payload, c.options) << c.line;
    }
}

// The side goes into text and the control into target, although the side comes first on the line.
// The target may be missing, and then stays empty.
TEST(TerminalCommandTest, SwipeTakesASideAndATargetAndOpenDrawerIsItsOwnCommand) {
    struct SwipeCase {
        const char* line;
        const char* side;
        const char* target;
    };
    // The rows name their type because a range-for over bare braces has to deduce one element type
    // from them.
    for (const auto& c :
         {SwipeCase{"swipe right", "right", ""}, SwipeCase{"swipe left 意见反馈", "left", "意见反馈"},
          SwipeCase{"swipe right \" 门锁 \"", "right", " 门锁 "}}) {
        auto parsed = parseTerminalCommand(c.line);
        ASSERT_TRUE(parsed.command) << c.line << ": " << parsed.error;
        EXPECT_EQ(parsed.command->kind, Kind::Swipe);
        EXPECT_EQ(parsed.command->text, c.side) << c.line;
        EXPECT_EQ(parsed.command->target, c.target) << c.line;
    }
    // `drawer` stands where a class name would, so the parser has to single it out; otherwise this
    // would come back as Kind::Open with the target `drawer`.
    auto drawer = parseTerminalCommand("open drawer");
    ASSERT_TRUE(drawer.command) << drawer.error;
    EXPECT_EQ(drawer.command->kind, Kind::OpenDrawer);
    // The side is required and must be left or right. `swipe sideways x` is refused rather than
    // read as a swipe on a control called `sideways x`.
    for (const char* line : {"swipe", "swipe up", "swipe sideways x"})
        EXPECT_FALSE(parseTerminalCommand(line).command) << line;
}

// The JSON after `push` becomes the payload with its types kept: action is the number 7,
// locker_index would stay the string "12", and the nested aps object can be read by key.
TEST(TerminalCommandTest, PushAndFingerprint) {
    auto push = parseTerminalCommand(R"(push {"action":7,"locker_index":"12","aps":{"alert":"锁已删除"}})");
    ASSERT_TRUE(push.command) << push.error;
    EXPECT_EQ(push.command->kind, Kind::Push);
    EXPECT_EQ(push.command->payload["action"], 7);
    EXPECT_EQ(push.command->payload["aps"]["alert"], "锁已删除");

    auto cancel = parseTerminalCommand("fingerprint cancel");
    ASSERT_TRUE(cancel.command);
    EXPECT_EQ(cancel.command->answer, TerminalCommand::FingerprintAnswer::Cancel);
    EXPECT_EQ(parseTerminalCommand("fingerprint fail").command->answer,
              TerminalCommand::FingerprintAnswer::Fail);
    EXPECT_EQ(parseTerminalCommand("fingerprint not-enrolled").command->answer,
              TerminalCommand::FingerprintAnswer::NotEnrolled);
    // An unknown answer is refused instead of falling back to one of the known ones.
    EXPECT_FALSE(parseTerminalCommand("fingerprint maybe").command);
}

// The option is any whole number with its sign; -1 and 7 come through unchanged, so it is not held
// to a range while parsing. Words and numbers with letters after them are refused in
// RefusesMalformedLines.
TEST(TerminalCommandTest, GateTakesAnOptionAndGateAnswerYesOrNo) {
    const std::pair<const char*, long long> options[] = {
        {"gate 2", 2}, {"gate 0", 0}, {"gate -1", -1}, {"gate 7", 7}};
    for (auto [line, option] : options) {
        auto parsed = parseTerminalCommand(line);
        ASSERT_TRUE(parsed.command) << line << ": " << parsed.error;
        EXPECT_EQ(parsed.command->kind, Kind::Gate);
        EXPECT_EQ(parsed.command->option, option);
    }
    // The answers are matched in capitals; `gate-answer yes` is among the malformed lines further
    // down.
    for (auto [line, passed] : {std::pair{"gate-answer YES", true}, std::pair{"gate-answer NO", false}}) {
        auto parsed = parseTerminalCommand(line);
        ASSERT_TRUE(parsed.command) << line;
        EXPECT_EQ(parsed.command->kind, Kind::GateAnswer);
        EXPECT_EQ(parsed.command->passed, passed);
    }
}

TEST(TerminalCommandTest, SmsTakesTheComposersOutcome) {
    using Outcome = TerminalCommand::SmsOutcome;
    // The three words map one to one to the outcomes, and there is no default: a bare `sms` is
    // refused in RefusesMalformedLines.
    for (const auto& [line, outcome] :
         {std::pair{"sms sent", Outcome::Sent}, std::pair{"sms failed", Outcome::Failed},
          std::pair{"sms cancelled", Outcome::Cancelled}}) {
        auto parsed = parseTerminalCommand(line);
        ASSERT_TRUE(parsed.command) << line;
        EXPECT_EQ(parsed.command->kind, Kind::Sms);
        EXPECT_EQ(parsed.command->sms, outcome) << line;
    }
}

// The orientation may be left out and is then `up`. A cancel has the same kind as a photo and is
// told apart by its empty file name and empty orientation, so code that handles Kind::Photo must
// look at the target first.
TEST(TerminalCommandTest, PhotoTakesAFileWithItsOrientationOrCancel) {
    struct Case {
        const char *line, *file, *orientation;
    };
    for (const auto& c : {Case{"photo face.jpg", "face.jpg", "up"},
                          Case{"photo \"my face.jpg\" right", "my face.jpg", "right"},
                          Case{"photo /tmp/a.png left-mirrored", "/tmp/a.png", "left-mirrored"},
                          Case{"photo cancel", "", ""}}) {
        auto parsed = parseTerminalCommand(c.line);
        ASSERT_TRUE(parsed.command) << c.line << ": " << parsed.error;
        EXPECT_EQ(parsed.command->kind, Kind::Photo);
        EXPECT_EQ(parsed.command->target, c.file);
        EXPECT_EQ(parsed.command->text, c.orientation);
    }
}

// A card number fills 32 bits without a sign: 0 and 4294967295 are both taken, and 4294967296, one
// more, is refused rather than wrapped round to 0.
TEST(TerminalCommandTest, SimTakesTheAddressWhatAndItsValues) {
    // The `u` on the numbers gives the pairs one type, which the braced list needs, and lets the
    // largest value be written without a change of type.
    for (const auto& [line, number] :
         {std::pair{"sim 10.1.2.3 card 305419896", 305419896u}, std::pair{"sim 10.1.2.3 card 0", 0u},
          std::pair{"sim  10.1.2.3   card  4294967295", 4294967295u}}) {
        auto parsed = parseTerminalCommand(line);
        ASSERT_TRUE(parsed.command) << line << ": " << parsed.error;
        EXPECT_EQ(parsed.command->kind, Kind::Sim);
        EXPECT_EQ(parsed.command->target, "10.1.2.3");
        EXPECT_EQ(parsed.command->text, "card");
        EXPECT_EQ(parsed.command->payload, number) << line;
    }
    // Besides missing, extra and unknown words this tries the ways a number can go wrong: a sign,
    // letters after the digits, and a value too long even for 64 bits, which a wide conversion
    // followed by a range check would have to catch too.
    for (const char* line : {"sim", "sim 10.1.2.3", "sim 10.1.2.3 card", "sim 10.1.2.3 card 4294967296",
                             "sim 10.1.2.3 card -1", "sim 10.1.2.3 card 12a", "sim 10.1.2.3 card 1 2",
                             "sim 10.1.2.3 door 1", "sim 10.1.2.3 card 99999999999999999999"}) {
        auto parsed = parseTerminalCommand(line);
        EXPECT_FALSE(parsed.command) << line;
        // The reason must mention the command, so that someone reading it sees which usage to look
        // up.
        EXPECT_NE(parsed.error.find("sim"), std::string::npos) << line;
    }
}

TEST(TerminalCommandTest, TheSwitchesTakeTheirValuesAndRefuseOthers) {
    struct Case {
        const char* line;
        Kind kind;
        const char* text;
        // The value's JSON form, null when the word alone says it all. The difference counts:
        // `card none` gives null, while `card 0` in the test above gives the number 0.
        nlohmann::json payload;
    };
    // Numbers may be decimal or hexadecimal: `clock 0x10` gives 16, and `mute 24594` is the same
    // as 0x6012. `answer` packs two numbers and a list of data bytes, empty if none are given. A
    // refusal's code stays a string, since `BLM03107` is as valid as `3016`, and its message is
    // empty when left out. `service short` without a count gives 5.
    for (const auto& c :
         {Case{"sim 10.1.2.3 card none", Kind::Sim, "card", nullptr},
          Case{"sim 10.1.2.3 away", Kind::Sim, "away", nullptr},
          Case{"sim 10.1.2.3 near", Kind::Sim, "near", nullptr},
          Case{"sim 10.9.0.2 wifi never", Kind::Sim, "wifi", "never"},
          Case{"sim 10.9.0.2 wifi joins", Kind::Sim, "wifi", "joins"},
          Case{"sim 10.1.2.3 clock -600", Kind::Sim, "clock", -600},
          Case{"sim 10.1.2.3 clock 0x10", Kind::Sim, "clock", 16},
          Case{"sim 10.1.2.3 drop 0x6011", Kind::Sim, "drop", 0x6011},
          Case{"sim 10.1.2.3 mute 24594", Kind::Sim, "mute", 24594},
          Case{"sim 10.1.2.3 answer 0x6014 0x8003", Kind::Sim, "answer", {0x6014, 0x8003, json::array()}},
          Case{"bluetooth off", Kind::Bluetooth, "off", nullptr},
          Case{"bluetooth resetting", Kind::Bluetooth, "resetting", nullptr},
          Case{"bluetooth unknown", Kind::Bluetooth, "unknown", nullptr},
          Case{"bluetooth unauthorized", Kind::Bluetooth, "unauthorized", nullptr},
          Case{"bluetooth silent", Kind::Bluetooth, "silent", nullptr},
          Case{"service down", Kind::Service, "down", nullptr},
          Case{"service clock 301", Kind::Service, "clock", 301},
          Case{"clock 7300", Kind::Clock, "", 7300},
          Case{"clock -300", Kind::Clock, "", -300},
          Case{"service refuse lock/add.do 3016 该锁已被绑定",
               Kind::Service,
               "refuse",
               {"3016", "该锁已被绑定"}},
          Case{"service refuse lock/add.do BLM03107", Kind::Service, "refuse", {"BLM03107", ""}},
          Case{"service hang lock/list.do", Kind::Service, "hang", nullptr},
          Case{"service garble common/user/login", Kind::Service, "garble", nullptr},
          Case{"service short lock/open_lock_his_list.do", Kind::Service, "short", 5},
          Case{"service short lock/list.do 10", Kind::Service, "short", 10},
          Case{"service paths", Kind::Service, "paths", nullptr},
          Case{"network off", Kind::Network, "off", nullptr},
          Case{"network on", Kind::Network, "on", nullptr},
          Case{"disk full", Kind::Disk, "full", nullptr},
          Case{"disk unwritable", Kind::Disk, "unwritable", nullptr},
          Case{"disk ok", Kind::Disk, "ok", nullptr},
          Case{"long-press 删除门锁", Kind::LongPress, "", nullptr}}) {
        auto parsed = parseTerminalCommand(c.line);
        ASSERT_TRUE(parsed.command) << c.line << ": " << parsed.error;
        EXPECT_EQ(parsed.command->kind, c.kind) << c.line;
        EXPECT_EQ(parsed.command->text, c.text) << c.line;
        EXPECT_EQ(parsed.command->payload, c.payload) << c.line;
    }
    // The table has no column for the target, so it is checked here for three kinds of line that
    // put a path or a control's text there.
    EXPECT_EQ(parseTerminalCommand("service refuse lock/add.do 1 x").command->target, "lock/add.do");
    EXPECT_EQ(parseTerminalCommand("service hang lock/list.do").command->target, "lock/list.do");
    EXPECT_EQ(parseTerminalCommand("long-press 删除门锁").command->target, "删除门锁");
    // Values just past what fits are refused, not cut down: 0x10000 needs 17 bits, and `service
    // short` takes neither 0 nor 1001. Fractions are refused for clocks, and so is a stray word
    // after a complete command, such as `away now`.
    for (const char* line :
         {"sim 10.1.2.3 clock", "sim 10.1.2.3 clock 1.5", "sim 10.1.2.3 clock 999999999999",
          "sim 10.1.2.3 drop", "sim 10.1.2.3 drop 0x10000", "sim 10.1.2.3 drop 0x60zz",
          "sim 10.1.2.3 mute 1 2", "sim 10.1.2.3 answer 0x6014", "sim 10.1.2.3 answer 0x6014 -1",
          "sim 10.1.2.3 away now", "sim 10.9.0.2 wifi", "sim 10.9.0.2 wifi off",
          "sim 10.9.0.2 wifi never now", "bluetooth", "bluetooth maybe", "service", "service sideways",
          "service up now", "service clock x", "service refuse lock/add.do",
          "service refuse lock/add.do 30;16", "service hang", "service garble lock/list.do now",
          "service paths lock", "service short", "service short lock/list.do 0",
          "service short lock/list.do x", "service short lock/list.do 1001", "service short lock/list.do 2 3",
          "bluetooth silent now",
          "clock", "clock 1.5", "clock x", "clock 315360001", "clock 60 s", "network", "network down",
          "long-press", "relaunch now", "phone", "phone camera", "phone camera off",
          "phone gps none", "phone sms none now"}) {
        auto parsed = parseTerminalCommand(line);
        EXPECT_FALSE(parsed.command) << line;
        EXPECT_FALSE(parsed.error.empty()) << line;
    }
}

// Another phone's request: the path, then its fields as KEY=VALUE words (a quoted value keeps its blanks).
TEST(TerminalCommandTest, AnotherPhonesRequestTakesAPathAndItsFields) {
    // A raw string, so the quotes around `张 三` reach the parser as typed.
    auto parsed = parseTerminalCommand(
        R"(service other-phone lock/auth_edit.do lock_id=3 remark_user_name="张 三" auth_time_end=now+1d note=)");
    ASSERT_TRUE(parsed.command) << parsed.error;
    EXPECT_EQ(parsed.command->kind, Kind::Service);
    EXPECT_EQ(parsed.command->text, "other-phone");
    EXPECT_EQ(parsed.command->target, "lock/auth_edit.do");
    // Field values stay strings as written: lock_id is "3", not 3, and `now+1d` is not turned into
    // a time at this stage. `note=` keeps the field with an empty value, which is not the same as
    // leaving it out.
    EXPECT_EQ(
        parsed.command->payload,
        (json{{"lock_id", "3"}, {"remark_user_name", "张 三"}, {"auth_time_end", "now+1d"}, {"note", ""}}));
    // With no fields the payload is an empty object rather than null.
    EXPECT_EQ(parseTerminalCommand("service other-phone common/user/view.do").command->payload,
              json::object());
    // In turn: no path, a field where the path belongs, a word without `=`, an empty key, a key
    // given twice, and a quote left open. The repeated key is refused so that neither value
    // silently wins.
    for (const char* line :
         {"service other-phone", "service other-phone name=x", "service other-phone p x",
          "service other-phone p =x", "service other-phone p a=1 a=2", R"(service other-phone p a="1)"}) {
        auto refused = parseTerminalCommand(line);
        EXPECT_FALSE(refused.command) << line;
        EXPECT_NE(refused.error.find("other-phone"), std::string::npos) << line << ": " << refused.error;
    }
}

// The link's faults: a failed connection, a reply with data, a spoiled reply.
TEST(TerminalCommandTest, TheLinkFaultsTakeTheirValuesAndRefuseOthers) {
    // `fail` keeps its value as a string even for 103, because `exchange` is a value too. The data
    // of `answer` is read as pairs of hexadecimal digits in either case: `00A1ff` becomes the
    // bytes 0, 161 and 255.
    const std::pair<const char*, json> cases[] = {
        {"sim 10.1.2.3 fail 103", "103"},
        {"sim 10.1.2.3 fail 106", "106"},
        {"sim 10.1.2.3 fail exchange", "exchange"},
        {"sim 10.1.9.1 answer 0x6001 0x8002 00A1ff", {0x6001, 0x8002, {0x00, 0xA1, 0xFF}}},
        {"sim 10.1.2.3 garble 0x6004 wrong", {0x6004, "wrong"}},
        {"sim 10.1.2.3 garble 24597 short", {0x6015, "short"}},
        {"sim 10.1.2.3 garble 0x6014 broken", {0x6014, "broken"}},
    };
    for (const auto& [line, payload] : cases) {
        auto parsed = parseTerminalCommand(line);
        ASSERT_TRUE(parsed.command) << line << ": " << parsed.error;
        EXPECT_EQ(parsed.command->kind, Kind::Sim) << line;
        EXPECT_EQ(parsed.command->payload, payload) << line;
    }
    // Data must be one word of whole pairs: `0A1` has an odd digit, `0xA1` a prefix that is
    // allowed for the codes but not here, and `00 11` is two words.
    for (const char* line :
         {"sim 10.1.2.3 fail", "sim 10.1.2.3 fail 104", "sim 10.1.2.3 fail 103 now",
          "sim 10.1.2.3 answer 0x6001 0x8002 0A1", "sim 10.1.2.3 answer 0x6001 0x8002 0xA1",
          "sim 10.1.2.3 answer 0x6001 0x8002 zz", "sim 10.1.2.3 answer 0x6001 0x8002 00 11",
          "sim 10.1.2.3 garble 0x6004", "sim 10.1.2.3 garble 0x6004 long", "sim 10.1.2.3 garble wrong",
          "sim 10.1.2.3 garble 0x6004 short now", "bluetooth reset"}) {
        auto parsed = parseTerminalCommand(line);
        EXPECT_FALSE(parsed.command) << line;
        EXPECT_FALSE(parsed.error.empty()) << line;
    }
    // As many data bytes as a lock's reply holds, and no more.
    const std::string most(2 * (kBleCmdBodyCapacity - kBleCmdMinBodyLength), 'a');
    // The length comes from the codec's constants, two digits to a byte, so the test follows the
    // protocol if a lock's reply ever holds more or less.
    auto whole = parseTerminalCommand("sim 10.1.2.3 answer 0x6001 0 " + most);
    ASSERT_TRUE(whole.command) << whole.error;
    // The data is the third entry of the payload, one number per byte, hence half as many entries
    // as digits.
    EXPECT_EQ(whole.command->payload[2].size(), most.size() / 2);
    // Two more digits are one more byte, which is over the limit; the line is refused rather than
    // its data shortened.
    EXPECT_FALSE(parseTerminalCommand("sim 10.1.2.3 answer 0x6001 0 " + most + "aa").command);
}

TEST(TerminalCommandTest, ScrollTakesADirectionOrAText) {
    using Direction = TerminalCommand::Direction;
    // The bare words `down` and `up` are directions, and anything else is a text to scroll to.
    // Quotes are the way to reach a text that happens to read `down`.
    const std::pair<const char*, Direction> cases[] = {
        {"scroll down", Direction::Down},
        {"scroll up", Direction::Up},
        {"scroll \"down\"", Direction::ToText},  // quoted: the text "down"
        {"scroll 推送信息", Direction::ToText},
    };
    for (const auto& [line, direction] : cases) {
        auto parsed = parseTerminalCommand(line);
        ASSERT_TRUE(parsed.command) << line;
        EXPECT_EQ(parsed.command->kind, Kind::Scroll) << line;
        EXPECT_EQ(parsed.command->direction, direction) << line;
    }
    // The direction alone would not show that the quoted word was kept as the text to look for.
    EXPECT_EQ(parseTerminalCommand("scroll \"down\"").command->target, "down");
}

// Times past a day overflow the clock's microseconds or are typing mistakes; NaN passes naive checks.
TEST(TerminalCommandTest, RefusesTimesPastADay) {
    // The limit itself is allowed, so 86400.5 is the near miss. Infinities and NaN read as
    // numbers, so they have to be turned away by the range check, and `-inf` after `-t` must be
    // taken as the time, not as another option.
    for (const char* line : {"wait 1e13", "wait 86400.5", "wait nan", "wait inf", "wait-for -t 1e308 x",
                             "wait-for -t nan x", "wait-gone -t 86401 x", "wait-gone -t -inf x"}) {
        auto parsed = parseTerminalCommand(line);
        EXPECT_FALSE(parsed.command) << line;
        // Asks for the wording about the limit, so a line refused for some other reason does not
        // pass by accident.
        EXPECT_NE(parsed.error.find("at most a day"), std::string::npos) << line;
    }
    // The helper returns an optional, so 0 is a value and not a failure. It accepts 0 although
    // `wait-for -t 0 x` is refused elsewhere: the rule that a timeout must be above zero is
    // therefore not this function's.
    EXPECT_EQ(parseTerminalSeconds("86400"), 86400);
    EXPECT_EQ(parseTerminalSeconds("0"), 0);
    EXPECT_FALSE(parseTerminalSeconds("1e13"));
    EXPECT_FALSE(parseTerminalSeconds("NaN"));
    EXPECT_FALSE(parseTerminalSeconds("-0.5"));
}

// Which of several controls of one text: by a text near it or by its place, before the count of taps;
// inside double quotes the words are the text's own.
TEST(TerminalCommandTest, TapTakesTheSectionOrThePlaceOfTheControlMeant) {
    const struct {
        const char* line;
        const char* target;
        // The text after an unquoted `in`; empty when the line names no section.
        const char* within;
        // The place counted from 1, with 0 for none given, which is why `#0` cannot be typed.
        int place;
        // 1 when no count is given, so a plain tap needs no special case.
        int taps;
    } cases[] = {
        {"tap 更多 in 推送信息", "更多", "推送信息", 0, 1},
        {"tap \"更多\" in \"推送 信息\" x2", "更多", "推送 信息", 0, 2},
        {"tap 更多 #2", "更多", "", 2, 1},
        {"tap 更多 #2 x3", "更多", "", 2, 3},
        {"tap \"log in here\"", "log in here", "", 0, 1},
        {"tap \"a #2\"", "a #2", "", 0, 1},
        {"tap in", "in", "", 0, 1},
        {"tap a #b", "a #b", "", 0, 1},
    };
    // The endings are read as such only when they have the right form and something stands before
    // them: `tap in` aims at a control called `in`, and `#b` is not a number, so `a #b` stays
    // whole.
    for (const auto& c : cases) {
        auto parsed = parseTerminalCommand(c.line);
        ASSERT_TRUE(parsed.command) << c.line << ": " << parsed.error;
        EXPECT_EQ(parsed.command->target, c.target) << c.line;
        EXPECT_EQ(parsed.command->within, c.within) << c.line;
        EXPECT_EQ(parsed.command->place, c.place) << c.line;
        EXPECT_EQ(parsed.command->taps, c.taps) << c.line;
    }
    // A place outside its range is refused instead of becoming part of the text, and a section and
    // a place cannot be combined.
    for (const char* line : {"tap 更多 #0", "tap 更多 #101", "tap 更多 in 推送信息 #2"})
        EXPECT_FALSE(parseTerminalCommand(line).command) << line;
}

TEST(TerminalCommandTest, TapTakesATrailingCountOfTapsInARow) {
    struct TapCase {
        const char* line;
        const char* target;
        int taps;
    };
    // A count is a last unquoted word of `x` and digits with a text before it. `box` and `x1y` do
    // not have that form, and `x3` alone has no text before it, so all three are targets tapped
    // once.
    const TapCase cases[] = {
        {"tap versionLabel x10", "versionLabel", 10},
        {"tap 关于 版本  x2", "关于 版本", 2},
        {"tap \"a b\" x3", "a b", 3},
        {"tap \"a x3\"", "a x3", 1},
        {"tap box", "box", 1},
        {"tap x3", "x3", 1},
        {"tap a x1y", "a x1y", 1},
        {"tap a x100", "a", 100},
    };
    for (const auto& c : cases) {
        auto parsed = parseTerminalCommand(c.line);
        ASSERT_TRUE(parsed.command) << c.line << ": " << parsed.error;
        EXPECT_EQ(parsed.command->target, c.target) << c.line;
        EXPECT_EQ(parsed.command->taps, c.taps) << c.line;
    }
    // A word that has the form of a count but is out of range is an error, not a target: 100 taps
    // is the most taken in the table above, and the long number must be caught even though it does
    // not fit 32 bits.
    for (const char* line : {"tap a x0", "tap a x101", "tap a x99999999999"})
        EXPECT_FALSE(parseTerminalCommand(line).command) << line;
}

TEST(TerminalCommandTest, RefusesMalformedLines) {
    // The lines lack a word, have one too many, or hold one that cannot be read. JSON must be an
    // object: `[1]` is well formed and still refused for both push and open. `draw 0129` differs
    // from the accepted `draw 0125` by its last digit alone, and `photo "face.jpg` leaves its
    // quote open.
    for (const char* line : {"tap",
                             "clear",
                             "choose",
                             "type iphoneField",
                             "wait",
                             "wait soon",
                             "wait -1",
                             "wait-for",
                             "wait-for -t 0 x",
                             "wait-for -t x y",
                             "wait-gone",
                             "wait-gone -t 0 x",
                             "push [1]",
                             "push {",
                             "fingerprint maybe",
                             "sms",
                             "sms delivered",
                             "back now",
                             "refresh now",
                             "refresh until-gone",
                             "unlock 前门",
                             "open",
                             "open X [1]",
                             "open X {",
                             "open X \"y\"",
                             "open X {} {}",
                             "scroll",
                             "draw",
                             "draw 0129",
                             "draw 01 25",
                             "draw abc",
                             "gate",
                             "gate two",
                             "gate 2x",
                             "gate 99999999999999999999",
                             "gate-answer",
                             "gate-answer yes",
                             "gate-answer MAYBE",
                             "photo",
                             "photo face.jpg sideways",
                             "photo \"face.jpg"}) {
        auto parsed = parseTerminalCommand(line);
        EXPECT_FALSE(parsed.command) << line;
        // A refusal without a reason would leave whoever typed the line with nothing to go on.
        EXPECT_FALSE(parsed.error.empty()) << line;
    }
}

}  // namespace

// help lists every command or tells about one; it knows every verb the parser takes.
TEST(TerminalCommandTest, HelpTellsAboutEveryCommandAndRefusesUnknownOnes) {
    auto all = parseTerminalCommand("help");
    ASSERT_TRUE(all.command);
    EXPECT_EQ(all.command->kind, TerminalCommand::Kind::Help);
    // An empty target stands for the whole list; with a verb after `help`, the help of that one
    // command is asked for.
    EXPECT_EQ(all.command->target, "");

    const struct {
        const char* verb;
        // A piece of the help text that must appear, not the whole, so the rest can be reworded
        // without touching this table.
        const char* says;
    } cases[] = {
        {"tap", "tap TEXT|NAME [xN]"},     {"wait-for", "wait-for [-t SECONDS]"},
        {"open", "open drawer"},           {"sim", "sim ADDRESS clock SECONDS"},
        {"clock", "the phone's clock"},
        {"foreground", "background, fore"}, {"quit", "Ctrl-D"},
        {"help", "help [COMMAND]"},
        {"type", "it appends, so clear FIELD first to replace it"},
    };
    for (const auto& c : cases) {
        // Parsing and help text are checked for the same verb, since a verb could be known to one
        // and be absent from the other.
        auto parsed = parseTerminalCommand(std::string("help ") + c.verb);
        ASSERT_TRUE(parsed.command) << c.verb << ": " << parsed.error;
        const auto text = terminalCommandHelp(c.verb);
        EXPECT_NE(text.find(c.says), std::string::npos) << text;
        // Only that command's entries: every first line names it.
        EXPECT_EQ(text.find("  show "), std::string::npos) << text;
    }
    // "wait" is not "wait-for".
    EXPECT_EQ(terminalCommandHelp("wait").find("wait-for"), std::string::npos);

    // The two messages differ by where the unknown word stands: after `help` the reply says that
    // no such command exists, and as a verb it points to help. Both are compared in full, so a
    // change of wording has to be made here too.
    auto unknown = parseTerminalCommand("help unlock");
    EXPECT_FALSE(unknown.command);
    EXPECT_EQ(unknown.error, "no command is called \"unlock\" (help lists them)");
    EXPECT_EQ(parseTerminalCommand("unlock 前门").error, "unknown command \"unlock\" (see help)");
}
