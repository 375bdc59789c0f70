/*
 * Checks the application's log from the message helpers down to the files on disk: which entries
 * are written and in what words, which values are kept out of them, how times are written, and
 * when a file is replaced or deleted. Most tests log through `DDLoggerHelper`'s static methods and
 * read the result back from the log folder. Writing goes on in the background, so files are read
 * or counted after `waitForWrites()`. The time comes from the test clock, which lets a test move a
 * day ahead at once.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>

#include "Classes/Core/Network/LKNetworkManagerHelper.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Environment.h"
#include "Platform/Foundation/Registry.h"
#include "Utils/Loggers/DDLoggerHelper.h"
#include "Utils/Loggers/LogTime.h"
#include "Utils/ServiceURL.h"
#include "tests/support/CannedReplyServer.h"
#include "tests/support/LockAppTest.h"
#include "tests/support/ProxiedService.h"
#include "tests/support/ScopedTimeZone.h"

using namespace platform;
using nlohmann::json;

// Starts the file logger in a fixed time zone and reads its files back as entries. `lines()` gives
// whole entries, `messages()` the same without their time stamps.
class LogFileTest : public testing_support::LockAppTest {
  protected:
    void SetUp() override {
        LockAppTest::SetUp();
        // Set before the loggers start, so that the expected times do not depend on the machine's
        // own zone.
        phone.emplace("Asia/Shanghai");
        // A loopback address, so the URLs that `serviceURL` builds here lead to no real service.
        Settings::shared().set(kServiceBaseURLSetting, "http://127.0.0.1:1/");
        DDLoggerHelper::shareHelper()->initailzeLoggerHelper();
    }
    void TearDown() override {
        LockAppTest::TearDown();  // the loggers stop before the zone goes back
        phone.reset();
    }
    // Optional so that `SetUp` can create it after the base class is ready and `TearDown` can end
    // it at a chosen moment.
    std::optional<testing_support::ScopedTimeZone> phone;
    // Every entry of every log file, oldest file first.
    std::vector<std::string> lines() {
        auto logger = DDLoggerHelper::shareHelper()->fileLogger();
        // Without this wait the entries logged last could be missing from the files.
        logger->waitForWrites();
        std::vector<std::string> out;
        auto files = logger->sortedLogFilePaths();
        // The paths come newest first, so they are walked backwards to get the entries in the
        // order they were written.
        for (auto it = files.rbegin(); it != files.rend(); ++it) {
            std::ifstream in(*it);
            for (std::string line; std::getline(in, line);) {
                // Pretty-printed JSON goes on over several lines of one entry.
                if (out.empty() || line.rfind("20", 0) == 0) {
                    // A stamp begins with its year, so "20" marks a new entry for the years 2000
                    // to 2099. The further lines of indented JSON begin with a space or a closing
                    // bracket and go to the other branch.
                    out.push_back(line);
                } else {
                    // `out` cannot be empty here: the first line read takes the branch above
                    // whatever it begins with.
                    out.back() += "\n" + line;
                }
            }
        }
        return out;
    }
    // The messages, without the time stamp.
    std::vector<std::string> messages() {
        std::vector<std::string> out;
        for (const auto& l : lines()) {
            // The stamp has a single space inside and two after it, so the first pair ends it:
            // "2026/01/01 08:00:00:000  a-1" gives "a-1". Later double spaces stay in the message.
            auto at = l.find("  ");
            out.push_back(at == std::string::npos ? l : l.substr(at + 2));
        }
        return out;
    }
};

// The key decides, in upper or lower case and whatever the value's type: "Password" goes although
// it holds a number. Some words count anywhere in a key, as "pwd" does in "pwd_text", while
// "command" and "key" do not match their plurals. Dictionaries inside arrays are searched too, and
// an array's other elements, like the 5 here, keep their place.
TEST_F(LogFileTest, RedactionRemovesSecretsAtAnyDepth) {
    const json in = {
        {"access_token", "t"},
        {"Password", 123},
        {"new_pwd", "x"},
        {"pwd_text", "x"},
        {"old_passwd", "x"},
        {"verify_code", "1234"},
        {"image_code", "ab"},
        {"lock_key", "k"},
        {"secretKey", "k"},
        {"command", "AAEC"},
        {"command_val", "AAEC"},
        {"func_pwd_command", "AAEC"},
        {"del_command", "AAEC"},
        {"old_verify_code", "1"},
        {"Key", "305419896"},
        {"lock_id", "9"},
        {"commands", "kept: not an exact key"},
        {"keys", "kept: not an exact key"},
        {"data", {{"token", "t"}, {"rows", json::array({{{"pwd", "1"}, {"name", "门"}}, 5})}}},
    };
    const json out = DDLoggerHelper::removeTokenParamForParams(in);
    EXPECT_EQ(out, json({{"lock_id", "9"},
                         {"commands", "kept: not an exact key"},
                         {"keys", "kept: not an exact key"},
                         {"data", {{"rows", json::array({{{"name", "门"}}, 5})}}}}));
    // A bare text has no key to judge it by and comes back unchanged.
    EXPECT_EQ(DDLoggerHelper::removeTokenParamForParams("plain"), "plain");
    // A frame is logged by its length alone, so its content never reaches the log.
    EXPECT_EQ(DDLoggerHelper::logTextForFrame(Bytes(37, 0xAB)), "<37 bytes>");
}

// `jsonTextWithoutSecrets` must give exactly the text that comes from removing the secrets and
// printing the copy with an indent of two. The values are the ones where two writers could differ:
// escapes and a control character, fractions, the largest unsigned 64-bit number, empty
// containers, and a dictionary that is empty once its secret is gone.
TEST_F(LogFileTest, RequestTextIsThePrettyTextOfTheCopyWithoutSecrets) {
    const json cases[] = {
        json::object(),
        json::array(),
        {{"token", "t"}},  // nothing left: an empty dictionary
        {{"lock_id", 9},
         {"remark", "前门 & \"后门\"\n\t\u0001"},
         {"rate", 2.5},
         {"big", 18446744073709551615u}},
        {{"data",
          {{"rows", json::array({{{"pwd", "1"}, {"name", "门"}}, 5, nullptr, true})},
           {"empty", json::array()}}},
         {"access_token", "t"},
         {"list", json::array({json::array(), json::object(), {{"key", "card"}}})}},
        json::array({1, "a", json::array({2.0, -3})}),
        "plain",
        nullptr,
    };
    for (const auto& value : cases) {
        EXPECT_EQ(DDLoggerHelper::jsonTextWithoutSecrets(value),
                  DDLoggerHelper::removeTokenParamForParams(value).dump(2))
            << value.dump();
    }
    // A text that is not UTF-8 cannot be written, unless it is a secret's and so left out.
    EXPECT_EQ(DDLoggerHelper::jsonTextWithoutSecrets({{"name", "\xFF"}}), "");
    EXPECT_EQ(DDLoggerHelper::jsonTextWithoutSecrets({{"password", "\xFF"}}), "{}");
}

// Five calls leave four entries, because a start with an empty URL writes nothing. `m[1]` is
// therefore already the end of the successful request.
TEST_F(LogFileTest, RequestLinesNameTheActionAndHideSecrets) {
    const auto listUrl = serviceURL("%@lock/list.do");
    DDLoggerHelper::logForRequesetStartWithUrl(listUrl, {{"access_token", "SECRET"}, {"lock_id", "9"}});
    DDLoggerHelper::logForRequesetStartWithUrl("", {{"lock_id", "9"}});
    DDLoggerHelper::logForRequesetEndWithUrl(listUrl, {}, json{{"rlt_code", "KX0000"}}, nullptr);
    // Neither a reply nor an error: the entry carries an error with an empty domain and the code
    // -100.
    DDLoggerHelper::logForRequesetEndWithUrl(listUrl, {}, std::nullopt, nullptr);
    // A refusal is logged as an error whose domain is the reply's code and whose text is its
    // message. The parameters and the reply each hold a secret that must not show.
    DDLoggerHelper::logForRequesetEndWithUrl(
        listUrl, {{"password", "pw"}},
        json{{"rlt_code", "CM0001"}, {"rlt_msg", "失效"}, {"access_token", "S"}}, nullptr);
    auto m = messages();
    ASSERT_EQ(m.size(), 4u);
    EXPECT_EQ(m[0].rfind("list.do开始 {", 0), 0u);
    EXPECT_NE(m[0].find("lock_id"), std::string::npos);
    EXPECT_EQ(m[1], "list.do结束");
    EXPECT_NE(m[2].find("error info:Error Domain= Code=-100"), std::string::npos);
    EXPECT_NE(m[3].find("Error Domain=CM0001 Code=-100 \"失效\""), std::string::npos);
    for (const auto& l : lines()) {
        EXPECT_EQ(l.find("SECRET"), std::string::npos);
        // Searched with its quotes, as JSON writes a value, since a bare S could turn up in
        // ordinary text.
        EXPECT_EQ(l.find("\"S\""), std::string::npos);
        EXPECT_EQ(l.find("\"pw\""), std::string::npos);
    }
}

// A failure below the request is logged with its cause: a proxy's refusal with its status, an
// authorities file (caFile) that cannot be read with its path, not as a lost connection or a service's
// untrusted certificate; a reply cut inside its headers, one longer than a reply may be, a refused
// connection in libcurl's own words, the host and port first.
TEST_F(LogFileTest, ARequestsFailureNamesItsCauseBelowTheRequest) {
    using namespace testing_support;
    // The authority and the servers live until the test ends, while the cases keep just their
    // addresses and ports as text.
    TestAuthority authority("127.0.0.1");
    TlsFront front(authority, 1);
    ConnectProxy proxy("elsewhere.localhost");  // refuses the tunnel to the service's name: 403
    CannedReplyServer cut("HTTP/1.1 200 OK\r\nContent-Ty");
    // The body is one byte over the limit. The headers give no length, so the excess shows only
    // while the body is being read.
    CannedReplyServer tooLong("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" +
                              std::string(kMaxReplyBytes + 1, ' '));
    // A port with no listener, so that the connection is refused.
    const auto refusedPort = std::to_string(freeLoopbackPort());
    const auto missing = (home() / "missing.pem").string();
    // An empty `proxy` or `caFile` means the row does without it. `logged` is the text right after
    // the error domain and may stop early: the number of bytes read, or what libcurl adds after
    // the port, is not known beforehand.
    const struct {
        const char* name;
        std::string url, proxy, caFile, logged;
    } cases[] = {
        {"a proxy's refusal", std::string("https://") + kProxiedServiceName + ":9/lock/list.do", proxy.url(),
         "", "Code=-1004 \"未能连接到服务器。\" UserInfo={NSLocalizedFailureReason=代理服务器拒绝了连接（HTTP 403）}"},
        {"an unreadable caFile", "https://127.0.0.1:" + std::to_string(front.port()) + "/lock/list.do", "", missing,
         "Code=-1200 \"发生了 SSL 错误，无法建立与该服务器的安全连接。\" "
         "UserInfo={NSLocalizedFailureReason=无法读取证书颁发机构文件 " + missing + "}"},
        {"a reply cut inside its headers", cut.url("/lock/list.do"), "", "",
         "Code=-1005 \"网络连接已中断。\" UserInfo={NSLocalizedFailureReason="
         "连接在回复的头部结束之前断开（HTTP/1.1 200 OK），请求已发出，不再重发}"},
        {"a reply too long", tooLong.url("/lock/list.do"), "", "",
         "Code=-1103 \"资源超过了最大大小。\" UserInfo={NSLocalizedFailureReason=回复超过了 " +
             std::to_string(kMaxReplyBytes) + " 字节的上限，读到第 "},
        {"a refused connection", "http://127.0.0.1:" + refusedPort + "/lock/list.do", "", "",
         "Code=-1004 \"未能连接到服务器。\" UserInfo={NSLocalizedFailureReason="
         "Failed to connect to 127.0.0.1 port " + refusedPort + " "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Lasts for one row, so a proxy does not carry over to the next.
        ScopedProxyEnvironment environment(c.proxy);
        Settings::shared().set(kCAFileSetting, c.caFile);
        // A real transport replaces the test one, new for each row and made after the proxy and
        // the authorities file have been set.
        URLSession::shared().setTransport(std::make_shared<CurlTransport>());
        bool done = false;
        // The result itself is ignored, because the log entry is what counts. `done` is a local of
        // this row, so the row waits for the completion before it goes on.
        LKNetworkManagerHelper::shareHelper()->sendRequestToBaseURL(c.url, {{"page", 1}},
                                                                   [&](platform::Result<json>) { done = true; });
        ASSERT_TRUE(runUntil([&] { return done; }));
        const auto m = messages();
        ASSERT_FALSE(m.empty());
        // Entries of earlier rows are still in the file; the last one is the end of this row's
        // request.
        EXPECT_NE(m.back().find("error info:Error Domain=NSURLErrorDomain " + c.logged), std::string::npos)
            << m.back();
    }
    // Takes the real transport out of the shared session again.
    URLSession::shared().setTransport(nullptr);
}

// The name depends on the path and "op_type" together, and the type may be a text or a number: "3"
// and 0 both find a name for pwd/edit.do. A pair without a name of its own, such as "9" there,
// falls back to the last part of the path.
TEST_F(LogFileTest, ActionNamesByUrlAndOpType) {
    struct Case {
        std::string path;
        json opType;
        std::string name;
    } cases[] = {
        {"%@pwd/edit.do", "3", "设置功能密码"},        {"%@pwd/edit.do", "9", "edit.do"},
        {"%@pwd/edit.do", 0, "下发一次性密码"},        {"%@pwd/view.do", "1", "查看自定义密码"},
        {"%@pwd/view.do", "0", "查看功能密码"},  // the function-password view as it is posted
        {"%@lock/edit.do", "1", "修改安装地址"},       {"%@blm/lock/auth.do", "0", "授权新用户"},
        {"%@blm/lock/get_command.do", "1", "APP开门"}, {"%@blm/lock/list.do", "0", "list.do"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DDLoggerHelper::actionForUrl(serviceURL(c.path), {{"op_type", c.opType}}), c.name)
            << c.path;
    }
    // The path ends in a slash, so there is no last part to use and the whole URL is the name.
    EXPECT_EQ(DDLoggerHelper::actionForUrl("http://h/", {}), "http://h/");
}

// Nine calls give six entries. The two calls with a null error write nothing, and neither does the
// request error with code 1000.
TEST_F(LogFileTest, LockActionLinesAndTheLineFormat) {
    // Every error carries the same reason, so the expected texts show where it is used: the
    // connect error 5 prints it, while -102, 1 and 110 have fixed words instead.
    auto e = [](int code) { return makeError(code, "原因"); };
    DDLoggerHelper::logForActionStartWithMainActionMessage("开锁", "1.2.3.4");
    DDLoggerHelper::logForConnectError(nullptr, "开锁", "");
    DDLoggerHelper::logForConnectError(e(-102), "开锁", "");
    DDLoggerHelper::logForConnectError(e(5), "开锁", "");
    DDLoggerHelper::logForFindLockError(e(1), "开锁", "");
    DDLoggerHelper::logForSendCMDError(e(110), "开锁", "开门");
    DDLoggerHelper::logForSendCMDError(nullptr, "开锁", "开门");
    DDLoggerHelper::logForRequesetError(e(1000), "开锁", "x");
    DDLoggerHelper::logForSuccessWithMainActionMessage("开锁", "成功");
    EXPECT_EQ(messages(),
              (std::vector<std::string>{"开锁开始-1.2.3.4", "开锁-连接超时", "开锁-连接失败，其他原因 原因",
                                        "开锁-不在门锁旁边", "开锁失败-发送开门指令成功,门锁反馈开门失败",
                                        "开锁-成功"}));
    // 2026-01-01 00:00:00 UTC is 08:00 in Shanghai.
    EXPECT_EQ(lines().at(0), "2026/01/01 08:00:00:000  开锁开始-1.2.3.4");
}

// `DDLoggerHelper` and `log_time` must agree with the general date formatter to the character, so
// each expected value is computed by that formatter. The moments include times before 1970, where
// the direction of rounding matters: -500 µs is 0 ms when cut toward zero but -1 ms when rounded
// down.
TEST_F(LogFileTest, LogTimesAreTheFormattersTextsInEveryZone) {
    const Micros moments[] = {
        VirtualClock::kDefaultStart,
        1784118896789123,                   // 2026-07-15 12:34:56.789123 UTC
        -500,                               // half a millisecond before 1970
        -2208988800LL * kMicrosPerSecond,   // 1900-01-01 UTC
        -14818723200LL * kMicrosPerSecond,  // in 1500: a Julian date to the formatter
        253402297200LL * kMicrosPerSecond,  // 9999-12-31 23:00 UTC
        1772953199999000,                   // 2026-03-08 06:59:59.999 UTC, New York's change to summer time
        1772953200000000,
    };
    // Kolkata and Chatham have offsets that are not whole hours, and New York changes to summer
    // time between the last two moments.
    for (const char* zone : {"Asia/Shanghai", "America/New_York", "UTC", "Asia/Kolkata", "Pacific/Chatham"}) {
        Settings::shared().set("timeZone", zone);
        for (const auto when : moments) {
            // `lineForMessage` takes no time and reads the loop's clock, so each moment is set by
            // installing a new clock.
            loop().setClock(std::make_shared<VirtualClock>(when));
            EXPECT_EQ(DDLoggerHelper::lineForMessage("m"),
                      date::format(when, "yyyy/MM/dd HH:mm:ss:SSS") + "  m")
                << zone << " " << when;
        }
    }
    // A file's name: UTC, written and read back as the formatter does.
    for (const auto when : moments) {
        const auto stamp = log_time::fileStamp(when);
        EXPECT_EQ(stamp, date::format(when, "yyyy-MM-dd--HH-mm-ss-SSS", "UTC")) << when;
        // Compared with the formatter's reading and not with `when`, because a stamp stops at
        // milliseconds: of 789123 µs it keeps 789.
        EXPECT_EQ(log_time::parseFileStamp(stamp), date::parse(stamp, "yyyy-MM-dd--HH-mm-ss-SSS", "UTC"))
            << stamp;
    }
    // Stamps at and beyond the edges: a 29 February in a common year, hour 24, a one-digit month,
    // a stray letter, another layout, an empty text, a date before the Gregorian calendar, and the
    // last millisecond of a year. Whatever the formatter makes of each, `parseFileStamp` must do
    // the same.
    for (const char* stamp : {"2026-02-29--00-00-00-000", "2026-01-01--24-00-00-000",
                              "2026-1-01--08-00-00-000", "2026-01-01--08-00-00-00x", "2026-01-01 08:00:00",
                              "", "1500-01-01--00-00-00-000", "2026-12-31--23-59-59-999"}) {
        EXPECT_EQ(log_time::parseFileStamp(stamp), date::parse(stamp, "yyyy-MM-dd--HH-mm-ss-SSS", "UTC"))
            << stamp;
    }
}

// With the first entry at second 0, the second at 86399 still goes to the same file. The third, at
// exactly 86400, starts a new one.
TEST_F(LogFileTest, OneFileRolledEvery86400Seconds) {
    auto logger = DDLoggerHelper::shareHelper()->fileLogger();
    DDLoggerHelper::logForSuccessWithMainActionMessage("a", "1");
    clock().advanceTo(clock().now() + 86399 * kMicrosPerSecond);
    DDLoggerHelper::logForSuccessWithMainActionMessage("a", "2");
    logger->waitForWrites();
    EXPECT_EQ(logger->sortedLogFilePaths().size(), 1u);
    clock().advanceTo(clock().now() + 1 * kMicrosPerSecond);
    DDLoggerHelper::logForSuccessWithMainActionMessage("a", "3");
    logger->waitForWrites();
    auto files = logger->sortedLogFilePaths();
    ASSERT_EQ(files.size(), 1u);  // at most one log file
    // The first two entries went with the old file, since just one is kept.
    EXPECT_EQ(messages(), std::vector<std::string>{"a-3"});
    EXPECT_EQ(logger->logsDirectory(), Paths::caches() / "Logs");
}

// The age counts from the file's first run, not from the latest start. The second restart happens
// at 86399 s, yet one second later the file is replaced.
TEST_F(LogFileTest, ALaterRunAppendsToTheFileUntilItIsADayOld) {
    const auto start = clock().now();
    DDLoggerHelper::logForSuccessWithMainActionMessage("a", "1");
    // Each run is a new process with a new file logger on the same folder.
    auto restart = [] {
        // The old logger ends outside the registry, which its writer may still need.
        auto old = DDLoggerHelper::shareHelper();
        // The old logger's entries must be in the file before a new logger takes up the same
        // folder.
        old->fileLogger()->waitForWrites();
        Registry::install(std::make_shared<DDLoggerHelper>());
        DDLoggerHelper::shareHelper()->initailzeLoggerHelper();
    };
    // This run finds a file less than a day old and adds to it, so "a-1" and "a-2" stand together.
    restart();
    clock().advanceTo(start + 86399 * kMicrosPerSecond);
    DDLoggerHelper::logForSuccessWithMainActionMessage("a", "2");
    EXPECT_EQ(messages(), (std::vector<std::string>{"a-1", "a-2"}));
    EXPECT_EQ(DDLoggerHelper::shareHelper()->fileLogger()->sortedLogFilePaths().size(), 1u);
    restart();
    clock().advanceTo(start + 86400 * kMicrosPerSecond);
    DDLoggerHelper::logForSuccessWithMainActionMessage("a", "3");
    EXPECT_EQ(messages(), std::vector<std::string>{"a-3"});
}

TEST_F(LogFileTest, OnlyTheUserCanReadTheLog) {
    auto logger = DDLoggerHelper::shareHelper()->fileLogger();
    DDLoggerHelper::logForSuccessWithMainActionMessage("a", "1");
    logger->waitForWrites();
    const auto files = logger->sortedLogFilePaths();
    ASSERT_EQ(files.size(), 1u);
    // The mask leaves just the read, write and execute bits. The file must be 0600, and the folder
    // below 0700, since opening a file in it needs the execute bit.
    EXPECT_EQ(fs::status(files[0]).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(fs::status(logger->logsDirectory()).permissions() & fs::perms::all, fs::perms::owner_all);
    // A folder made again after a clearing is private too.
    DDLoggerHelper::shareHelper()->clearlogFile();
    // Clearing removed the folder, so it is this entry that makes it again.
    DDLoggerHelper::logForSuccessWithMainActionMessage("a", "2");
    logger->waitForWrites();
    EXPECT_EQ(fs::status(logger->logsDirectory()).permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST_F(LogFileTest, ClearingDeletesTheFolderAndStartsANewFile) {
    auto helper = DDLoggerHelper::shareHelper();
    DDLoggerHelper::logForSuccessWithMainActionMessage("a", "old");
    // The entry just logged may still be waiting to be written. The list is empty right after the
    // call, and "old" does not appear later either, so clearing also covers pending writes.
    helper->clearlogFile();
    EXPECT_TRUE(helper->fileLogger()->sortedLogFilePaths().empty());
    DDLoggerHelper::logForSuccessWithMainActionMessage("a", "new");
    EXPECT_EQ(messages(), std::vector<std::string>{"a-new"});
}
