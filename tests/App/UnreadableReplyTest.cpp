// Success replies of a shape the application cannot read, made by rewriting one field of the demo
// service's own answer on its way back: each list tells them as it tells a reply that is not JSON, and
// shows nothing of them (no empty list, no day or end of 1970, no ended key).
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/App/DemoTerminalTest.h"

using nlohmann::json;

namespace {

using Reshape = std::function<void(json& reply)>;

// The first row of "data"."rows" (or of "data" when it is the list), one made when there is none.
json& firstRowOf(json& reply) {
    json& data = reply["data"];
    json& rows = data.is_array() ? data : data["rows"];
    if (rows.empty()) rows.push_back({{"id", "1"}});
    return rows[0];
}

Reshape setField(const char* key, json value) {
    return [key, value](json& reply) { firstRowOf(reply)[key] = value; };
}

Reshape dropRows() {
    return [](json& reply) { reply["data"].erase("rows"); };
}

Reshape rowsAsObject() {
    return [](json& reply) { reply["data"]["rows"] = {{"0", {{"id", "1"}}}}; };
}

Reshape dataAsList() {
    return [](json& reply) { reply["data"] = json::array({reply["data"]}); };
}

Reshape dataAsObject() {
    return [](json& reply) { reply["data"] = {{"rows", reply["data"]}}; };
}

class UnreadableReplyTest : public demo_terminal_test::DemoTerminalTest {
  protected:
    void SetUp() override {
        DemoTerminalTest::SetUp();
        platform::InProcessTransport::install(
            [this](const platform::URLRequest& request, platform::InProcessTransport::Responder reply) {
                auto answer = testing_support::answerOf(*demo->service(), demo->baseURL(), request);
                if (!answer) return;
                const auto path = request.url.substr(demo->baseURL().size());
                auto body = json::parse(answer->body, nullptr, false);
                if (auto it = reshapes.find(path);
                    it != reshapes.end() && body.is_object() && body.value("rlt_code", "") == "KX0000") {
                    it->second(body);
                    answer->body = body.dump();
                    reshapes.erase(it);
                }
                reply.respond(answer->status, answer->body);
            });
    }
    bool shows(const std::string& text) { return session->dump().find(text) != std::string::npos; }

    // Each path's next success reply, rewritten (once).
    std::map<std::string, Reshape> reshapes;
};

// Each wrong shape on the list it reaches, told as a reply that is not JSON is told on that list: the
// same screen, message and rows.
TEST_F(UnreadableReplyTest, EachWrongShapeIsToldAsAReplyThatIsNotJson) {
    struct Case {
        const char* shape;
        const char* path;
        Reshape reshape;
    };
    struct List {
        demo_terminal_test::Lines open;
        const char* told;
        std::vector<Case> cases;
    };
    const json sentAsText = "2026/12/15 08:00:00";
    const List lists[] = {
        {{},
         "网络请求出错了",
         {{"rows absent", "lock/list.do", dropRows()},
          {"rows an object", "lock/list.do", rowsAsObject()},
          {"key window in another form", "lock/list.do", setField("auth_time_end", "2100-01-01")}}},
        {{"tap 前门", "wait-for unlockButton", "tap 管理", "wait-for 管理员"},
         "网络请求出错了",
         {{"data an object where a list is due", "lock/auth_user.do", dataAsObject()},
          {"key window in another form", "lock/auth_user.do", setField("auth_time_start", "2026-12-15 08:00")}}},
        {{"open HFUnlockRecordsViewCtr", "wait-for 演示用户"},
         "网络请求出错了",
         {{"data a list where an object is due", "lock/open_lock_his_list.do", dataAsList()},
          {"rows an object", "lock/open_lock_his_list.do", rowsAsObject()},
          {"time null", "lock/open_lock_his_list.do", setField("op_time", nullptr)},
          {"time in another form", "lock/open_lock_his_list.do", setField("op_time", sentAsText)}}},
        {{"open HFOneTimePWViewCtr", "wait-gone <busy>"},
         "请求异常，请稍后重试！",
         {{"data a list where an object is due", "pwd/once_his_list.do", dataAsList()},
          {"rows absent", "pwd/once_his_list.do", dropRows()},
          {"time null", "pwd/once_his_list.do", setField("valid_time_end", nullptr)},
          {"time in another form", "pwd/once_his_list.do", setField("op_time", sentAsText)}}},
    };
    run(demo_terminal_test::signIn(DemoEnvironment::kMobile, DemoEnvironment::kPassword, "前门"));
    for (const auto& list : lists) {
        run(list.open);
        const std::string told = std::string("wait-for ") + list.told;
        for (const auto& c : list.cases) {
            SCOPED_TRACE(std::string(c.shape) + " of " + c.path);
            run({std::string("service garble ") + c.path, "refresh", told, "wait-gone <busy>"});
            const auto notJson = session->dump();
            run({"alert 确定"});
            reshapes[c.path] = c.reshape;
            run({"refresh", told, "wait-gone <busy>"});
            EXPECT_TRUE(reshapes.empty()) << "the reply was not rewritten";
            EXPECT_EQ(session->dump(), notJson);
            EXPECT_FALSE(shows("1970"));
            run({"alert 确定"});
        }
    }
}

// One walk of the owner: the device list, the members tab, the unlock records and the one-time
// passwords each meet one unreadable reply, say so, keep nothing of it, and read the next one.
TEST_F(UnreadableReplyTest, TheListsOfAWalkEachMeetOne) {
    run(demo_terminal_test::signIn(DemoEnvironment::kMobile, DemoEnvironment::kPassword, "前门"));

    // The key runs to 2100: a window the list cannot read is not taken for an ended key.
    reshapes["lock/list.do"] = setField("auth_time_end", "2100/01/01 00:00:00");
    run({"refresh", "wait-for 网络请求出错了", "alert 确定", "tap 前门", "wait-for unlockButton"});
    EXPECT_FALSE(shows("您的授权已过期"));

    reshapes["lock/auth_user.do"] = dataAsObject();
    run({"tap 管理", "wait-for 网络请求出错了"});
    EXPECT_FALSE(shows("暂无家庭成员，点击添加"));
    run({"alert 确定", "refresh", "wait-for 管理员", "wait-for 演示用户"});

    reshapes["lock/open_lock_his_list.do"] = setField("op_time", "2026/12/15 08:00:00");
    run({"open HFUnlockRecordsViewCtr", "wait-for 网络请求出错了", "wait-gone <busy>"});
    EXPECT_FALSE(shows("暂无开门记录！"));
    EXPECT_FALSE(shows("1970"));
    run({"alert 确定", "refresh", "wait-for 演示用户", "back"});

    reshapes["pwd/once_his_list.do"] = dataAsList();
    run({"open HFOneTimePWViewCtr", "wait-for 请求异常，请稍后重试！", "wait-gone <busy>"});
    EXPECT_FALSE(shows("暂无一次性密码，点击发送"));
    run({"alert 确定", "refresh", "wait-for 小李"});
}

}  // namespace
