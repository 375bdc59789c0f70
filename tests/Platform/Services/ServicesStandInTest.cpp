/*
 * Drives three shared service clients and reads back what each one recorded. The statistics client
 * ignores events until start has accepted a key, then keeps them both in memory and as lines in a
 * file. The pasteboard answers with its newest text and holds on to the earlier ones. The push
 * client logs setup calls as strings, a refused one included, and answers an alias request through
 * a callback.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "Platform/Foundation/Environment.h"
#include "Platform/Services/Pasteboard.h"
#include "Platform/Services/PushClient.h"
#include "Platform/Services/StatisticsClient.h"
#include "tests/support/LockAppTest.h"

using namespace platform;

class ServicesStandInTest : public testing_support::LockAppTest {};

TEST_F(ServicesStandInTest, StatisticsRecordOnlyOnceStartedWithAKeyOfTheStatedForm) {
    auto& client = StatisticsClient::shared();
    // Among the refused keys are one of eleven characters, one with capital letters and one with a
    // g. The key accepted below has ten digits.
    for (auto bad : {"", "0123456789a", "ABCDEF0123", "012345678g"}) EXPECT_FALSE(client.start(bad)) << bad;
    client.event("010101", "{}");
    EXPECT_TRUE(client.records().empty());

    ASSERT_TRUE(client.start("0123456789"));
    client.event("010101", "label");
    client.beginEvent("t", "l");
    client.endEvent("t", "l");
    client.event("d", "l", 2.5);
    client.beginLogPageView("Home viewDidAppear");
    client.endLogPageView("Home viewDidDisappear");
    // The six calls leave six records, but eventIds lists only the plain event. The begin and end
    // pair, the event with a duration and the page views are not in it.
    EXPECT_EQ(client.eventIds(), std::vector<std::string>{"010101"});
    ASSERT_EQ(client.records().size(), 6u);
    EXPECT_EQ(client.records()[3].duration, 2.5);

    std::ifstream in(client.file());
    std::string line;
    int lines = 0;
    while (std::getline(in, line)) ++lines;
    // The file holds one line for each record.
    EXPECT_EQ(lines, 6);
    EXPECT_EQ(client.file().parent_path().parent_path(), Paths::library());
}

TEST_F(ServicesStandInTest, ThePasteboardGivesTheNewestTextAndKeepsEveryOne) {
    auto& board = Pasteboard::generalPasteboard();
    // Before the first setString there is no value at all.
    EXPECT_FALSE(board.string());
    board.setString("岚启服务号");
    board.setString("");
    EXPECT_EQ(board.string(), "");
    EXPECT_EQ(board.history(), (std::vector<std::string>{"岚启服务号", ""}));
    EXPECT_EQ(&Pasteboard::generalPasteboard(), &board);
}

TEST_F(ServicesStandInTest, PushClientKeepsAliasBadgeAndPayloads) {
    auto& push = PushClient::shared();
    EXPECT_EQ(Settings::shared().get(PushClient::kAppKeySetting), "");
    EXPECT_FALSE(push.setup(nullptr, Settings::shared().get(PushClient::kAppKeySetting), "App Store", false));
    EXPECT_TRUE(push.setup(nullptr, "0123456789abcdef01234567", "App Store", true));
    push.registerForRemoteNotificationTypes(7);
    push.registerForRemoteNotifications();
    push.registerDeviceToken({1, 2, 3});
    std::string answered;
    push.setAlias("42", [&](int code, const std::string& alias) { answered = std::to_string(code) + alias; });
    push.setBadge(3);
    push.resetBadge();
    push.handleRemoteNotification({{"action", 7}});
    runFor(0.1);
    EXPECT_EQ(push.alias(), "42");
    // The callback joins code and alias: code 0 and alias 42 give "042".
    EXPECT_EQ(answered, "042");
    // The badge was 3 before resetBadge, so 0 shows that the reset took effect.
    EXPECT_EQ(push.badge(), 0);
    // The two register calls and the device token together count as one registration.
    EXPECT_EQ(push.registrations(), 1);
    EXPECT_EQ(push.payloads().size(), 1u);
    // The digit after the channel is the last argument of setup: 0 for false, 1 for true. The
    // refused call is logged too, so it comes first.
    EXPECT_EQ(push.calls().front(), "setup:App Store:0:refused");
    EXPECT_EQ(push.calls()[1], "setup:App Store:1");
}
