// Every flow ends once under every fault at every step, and what it shows is what it did. A flow (a
// row of kFlows: how to reach it, the touches that make it, what it changes) runs once clean, drained
// of what it sends after the last touch, while its links and commands to the locks and its requests
// to the service are recorded; then, from a fresh world each time, it runs again with one fault armed
// at one of those steps (or at the user's first touch), and the case is judged (judge() and
// runCase()). Steps first met in a faulted run (a failure report, a withdrawal, the token check
// after a relaunch) are swept again one level deep, on top of the fault that led there. A new step
// in a flow is swept without editing the table; a lost one turns the flow red (its floor).

#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "App/ApplicationLife.h"
#include "App/DemoEnvironment.h"
#include "App/TerminalCommand.h"
#include "App/TerminalSession.h"
#include "Classes/Ble/BleCoreService.h"
#include "Classes/Core/Network/TokenVaild.h"
#include "Classes/Core/Screens/AppScreenServices.h"
#include "Classes/Core/Store/KXDBManager.h"
#include "Classes/Core/Store/LockerTables.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/Core/Store/StoreScopes.h"
#include "Classes/ViewControllers/Home/HFLockersListVCModel.h"
#include "Peers/LockService/BindRoutes.h"
#include "Peers/LockService/HeadImageRoutes.h"
#include "Peers/LockService/LockService.h"
#include "Peers/LockSim/SimulatedLock.h"
#include "Platform/Bluetooth/SimulatedRadio.h"
#include "Protocol/BleCodes.h"
#include "Platform/Foundation/PhoneClock.h"
#include "Platform/Foundation/Preferences.h"
#include "Platform/Foundation/URLSession.h"
#include "Platform/Services/MessageComposer.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/Controls.h"
#include "Platform/UIKit/PixelCodec.h"
#include "Platform/UIKit/ScreenDump.h"
#include "Platform/UIKit/TableView.h"
#include "Utils/Base64.h"
#include "tests/App/Sweep/Sweep.h"
#include "tests/App/Sweep/SweepCoverage.h"
#include "tests/App/Sweep/SweepDiffer.h"
#include "tests/App/Sweep/SweepMarks.h"
#include "tests/App/Sweep/SweepScreens.h"
#include "tests/App/Sweep/SweepSecrets.h"
#include "tests/App/Sweep/SweepTruth.h"
#include "tests/App/Sweep/SweepWorld.h"
#include "tests/support/LockAppTest.h"
#include "tests/support/ScopedTimeZone.h"
#include "tests/support/ServiceTestSupport.h"

namespace sweep {
// A flow is named by its name in a failed test's report.
void PrintTo(const Flow& flow, std::ostream* out) { *out << flow.name; }
}  // namespace sweep

namespace {

using namespace sweep;
using platform::bt::ManagerState;

// The longest a flow may take to end, in virtual seconds from its first touch: a link given up after
// its retries, a request's time-out and the alert after them, or the wait for a lock to restart after
// a firmware update (three minutes).
constexpr double kLongest = 240;
// How long a case is watched from its first touch, for what the timers it set still do (a write
// repeated a minute later).
constexpr double kWatched = 600;
// How often the screens are looked at for alerts and messages, in virtual seconds.
constexpr double kSampleEvery = 0.25;
// How late a reply comes that the link's cut overtakes, in virtual seconds: the link goes halfway.
constexpr double kLateBy = 4;

// The phone's zone for every case, whatever the machine's: hours and a half from UTC and from the
// service's own zone, with no summer time, so that a time kept in the wrong zone (a lock's clock set,
// a record or a window sent) is hours off rather than right by chance on a machine kept in UTC.
const testing_support::ScopedTimeZone kPhoneZone(kPhoneZoneName);

// What the service says when it has ended the session.
constexpr const char* kSessionLostText = "登录失效";
// Alerts that the layers under a flow show on their own: the request layer's time-out, the session's
// end, and the lock link's word that Bluetooth is unavailable. They are not the flow's own end.
const char* const kLayerTexts[] = {"请求超时", kSessionLostText, "登录已失效", "您的账号已在其他设备登录", "请到\"设置->蓝牙\"中打开蓝牙",
                                   "蓝牙服务出现异常，请稍后重试"};

bool layerText(const std::string& text) {
    return std::any_of(std::begin(kLayerTexts), std::end(kLayerTexts),
                       [&](const char* layer) { return text.find(layer) != std::string::npos; });
}

// Break kinds the judge and the expected table share.
constexpr const char* kFailureAfterSuccess = "a failure showed after the success";
constexpr const char* kFailedThoughCarriedOut = "the flow failed though the lock carried the command out";
constexpr const char* kToldOtherwise = "a failure is not told by its own text";
// What stands among the alerts and messages for a success that a screen told (not an alert).
constexpr const char* kSuccessScreen = "<the screen of its success>";

// The empty states ("暂无开门记录！") in the texts: each from its "暂无" to the end of its quoted text.
std::set<std::string> emptyStates(const std::string& texts) {
    static const std::string kNone = "暂无";
    std::set<std::string> found;
    for (auto at = texts.find(kNone); at != std::string::npos; at = texts.find(kNone, at + kNone.size()))
        found.insert(texts.substr(at, texts.find_first_of("\"\n", at) - at));
    return found;
}
constexpr const char* kNeverFired = "the fault never fired";
constexpr const char* kSecretLeaked = "a secret is in a file outside the secure store";

// Signing in from the sign-in screen.
Lines signIn(const Account& account) {
    return {"clear iphoneField",
            typeLine("iphoneField", account.mobile),
            "clear passwordField",
            typeLine("passwordField", account.password),
            "tap 登录",
            std::string("wait-for ") + account.lock};
}
// The account that signs in after a flow's session has ended.
const Account& otherThan(const Account& account) {
    return std::string(account.mobile) == kDemoUser.mobile ? kInstaller : kDemoUser;
}

// The texts, comma-separated.
std::string joined(const std::set<std::string>& texts) {
    std::string out;
    for (const auto& text : texts) out += (out.empty() ? "" : ", ") + text;
    return out;
}

struct Announcement {
    std::string text;
    std::size_t steps;  // how many steps had been met when it first showed
    bool afterRelaunch;
};

// A step as the run met it.
struct Met {
    Step::Kind kind;
    std::string what;
};

// What the clean run of a flow did.
struct CleanRun {
    std::vector<Step> steps;
    std::set<std::pair<Step::Kind, std::string>> whats;
    std::map<std::string, int> writes;
    std::vector<std::string> effect;
    std::size_t successAt = 0;  // the steps met before its success showed
    std::set<std::string> emptyStates;  // those it showed ("暂无…")
};

// A step first met in a faulted run, and the strike that led there.
struct Deeper {
    Strike base;
    Step step;
};

class FlowSweepTest : public testing_support::LockAppTest, public ::testing::WithParamInterface<Flow> {
  protected:
    void SetUp() override {
        LockAppTest::SetUp();
        startWorld();
    }
    void TearDown() override {
        endWorld();
        LockAppTest::TearDown();
    }

    const Flow& flow() const { return GetParam(); }
    double now() const { return platform::RunLoop::main().now() / double(platform::kMicrosPerSecond); }

    // The demo's world in force at the machine's moment (its seed's windows are around it), with the
    // flow's own seed, the application launched over it and signed in as the flow's account; with
    // `deviceUnseen`, the flow's device out of range from before the launch (Fault::Unseen).
    void startWorld(bool deviceUnseen = false) {
        using namespace std::chrono;
        clock().advanceTo(duration_cast<microseconds>(system_clock::now().time_since_epoch()).count());
        demo = std::make_unique<DemoEnvironment>();
        // Each case signs in afresh, and reaches the service in process.
        demo->serviceOptions.passwordHashRounds = 1;
        demo->serviceOptions.connections.workers = 1;
        demo->amendSeed = amendWorld;
        ASSERT_TRUE(demo->start()) << demo->error();
        // The demo's locks come listed without the keys their binds would have left with the service.
        demo->service()->withDatabase([&](SQLite::Database& db) {
            for (const auto& lock : devices()) {
                SQLite::Statement q(db, "SELECT lock_id FROM locks WHERE address = ?");
                q.bind(1, lock->ipString());
                const auto& key = lock->engine().state().key;
                if (q.executeStep())
                    lockservice::storeLockKey(db, q.getColumn(0).getInt64(),
                                              base64Encode(platform::Bytes(key.begin(), key.end())));
            }
        });
        seedHeadImages();
        if (flow().seed) flow().seed(*demo);
        for (const auto& lock : devices()) {
            lock->engine().faults().beforeRequest = [this, address = lock->ipString()](std::uint16_t code) {
                onCommand(address, code);
            };
            lock->beforeLink = [this, address = lock->ipString()] { onLink(address); };
        }
        installTransport();
        if (deviceUnseen) loseRadio(Fault::Unseen, deviceAt(flow().device));
        application_life::launch();
        session = std::make_unique<TerminalSession>();
        session->demo = demo.get();
        session->waitForTimeout = kLongest;
        session->driver().operated = [](const platform::ui::ViewPtr& view, std::optional<platform::ui::Point> at) {
            Coverage::shared().noteOperated(view, at);
        };
        startSampling();
        for (const auto& line : {std::string("wait 1.5"), std::string("wait-for 登录")}) {
            auto done = session->run(line);
            ASSERT_TRUE(done.ok) << line << ": " << done.error << "\n" << session->dump();
        }
        std::string failed;
        ASSERT_TRUE(run(signIn(flow().account), failed)) << failed << "\n" << session->dump();
        // The first opening's guide is not what is swept.
        HFFirstUsedActionValideHelper::saveStateForActionKey("firstUnlockKey");
        pickFirstUsedLock();
        // Until an act begins, the world as it starts stands for its first touch.
        marksAtFirstTouch = markedRows(truth(), flow());
    }
    // The phone keeps a lock of the world's own as the first-used one (not the service's mark, which
    // would open its screen at the sign-in): the flows act on locks that are neither it nor the first
    // listed.
    void pickFirstUsedLock() {
        for (const auto& lock : HFLockersListVCModel::getLockersListFromDB())
            if (lock->remark_name.value_or("") == kFirstUsedLock) {
                HFUserFirstUsedLockerDB firstUsed;
                firstUsed.createDataBase();
                firstUsed.addFirstUsedLocker(lock);
            }
    }
    std::vector<std::string> deviceAddresses() const {
        std::vector<std::string> addresses;
        for (const auto& lock : devices()) addresses.push_back(lock->ipString());
        return addresses;
    }
    std::map<std::string, std::string> othersNow() { return othersHeld(truth(), flow().device, deviceAddresses()); }
    // Every lock but the flow's holds on the service and on the device what it held before the act.
    std::vector<Break> othersChanged(const std::map<std::string, std::string>& before) {
        std::vector<Break> broken;
        const auto after = othersNow();
        std::set<std::string> locks;
        for (const auto* side : {&before, &after})
            for (const auto& [lock, held] : *side) locks.insert(lock);
        for (const auto& lock : locks) {
            const auto was = before.count(lock) ? before.at(lock) : "nothing";
            const auto is = after.count(lock) ? after.at(lock) : "nothing";
            if (was != is)
                broken.push_back({"a lock other than the flow's changed", lock + ": it holds\n" + is + "\nbefore:\n" + was});
        }
        return broken;
    }
    // Each paged list of the flow's world, reached from the device list and scrolled to its end: every
    // row the service lists shows once, in its order.
    std::vector<Break> pagedListsBroken() {
        std::vector<Break> broken;
        for (const auto& list : kPagedLists) {
            if (flow().name != std::string(list.flow)) continue;
            backToList();
            std::string failed;
            if (!run(list.to, failed)) {
                broken.push_back({std::string(list.name) + " could not be reached", failed});
                continue;
            }
            const auto expected = list.rows(truth(), flow().account);
            // Past a full page after the first, to a last page part full: a full page is not the last.
            if (expected.size() <= 2 * list.page || expected.size() % list.page == 0)
                broken.push_back({std::string(list.name) + " holds " + std::to_string(expected.size()) +
                                  " rows, not two full pages of " + std::to_string(list.page) + " and part of a third"});
            if (const auto differ = listDiffers(expected))
                broken.push_back({std::string(list.name) + " does not show every row once, in order", *differ});
        }
        backToList();
        return broken;
    }
    // The list on show, scrolled down to its end a page at a time (loading more), against the rows it
    // should hold, each once and in order.
    std::optional<std::string> listDiffers(const Rows& expected) {
        for (int i = 0; i < 12; ++i) {
            if (!session->run("scroll down").ok) break;
            runFor(2);
        }
        return rowsDiffer(listShown(expected), expected);
    }
    // The rows of the table on screen that holds the most of the texts.
    Rows listShown(const Rows& texts) {
        Rows best;
        std::size_t most = 0;
        for (const auto& window : platform::ui::Application::shared().windows())
            platform::ui::forEachView(window, [&](const platform::ui::ViewPtr& view) {
                auto table = std::dynamic_pointer_cast<platform::ui::TableView>(view);
                if (!table || !view->isShown()) return true;
                auto rows = tableRows(*table);
                const auto holds = std::count_if(rows.begin(), rows.end(), [&](const std::string& row) {
                    return std::any_of(texts.begin(), texts.end(), [&](const std::string& t) { return rowHolds(row, t); });
                });
                if (std::size_t(holds) > most) {
                    most = std::size_t(holds);
                    best = std::move(rows);
                }
                return true;
            });
        return best;
    }
    // Each account has a head image on the service, so that what the phone caches of the images it
    // shows is there to be judged when the session ends.
    void seedHeadImages() {
        platform::ui::Bitmap square{8, 8, std::vector<std::uint8_t>(8 * 8 * 4, 0x80)};
        const auto image = platform::ui::pixel_codec::encodeJpeg(square, 80);
        std::vector<std::string> users;
        for (const auto* account : {&kDemoUser, &kInstaller}) users.push_back(userIdOf(*demo->service(), account->mobile));
        demo->service()->withDatabase([&](SQLite::Database& db) {
            for (const auto& user : users) {
                const auto id = std::string(2 * lockservice::kHeadImageIdBytes - user.size(), '0') + user;
                SQLite::Statement insert(
                    db, "INSERT INTO head_images (image_id, user_id, content_type, data) VALUES (?, ?, 'image/jpeg', ?)");
                insert.bind(1, id);
                insert.bind(2, user);
                insert.bind(3, image.data(), static_cast<int>(image.size()));
                insert.exec();
                SQLite::Statement profile(db, "UPDATE users SET header_img = ? WHERE user_id = ?");
                profile.bind(1, demo->service()->linkBaseURL() + lockservice::kHeadImagePath + "?id=" + id);
                profile.bind(2, user);
                profile.exec();
            }
        });
    }
    void endWorld() {
        sampling.reset();
        session.reset();
        application_life::end();
        platform::URLSession::shared().setTransport(nullptr);
        hung.clear();
        demo.reset();
    }
    void freshWorld(bool deviceUnseen = false) {
        endWorld();
        LockAppTest::TearDown();
        LockAppTest::SetUp();
        met.clear();
        formsSent.clear();
        wrote.clear();
        metAt.clear();
        stepsAtLastLook = 0;
        metOfKind.clear();
        actFrom.clear();
        actTimeline = 0;
        announcements.clear();
        shown.clear();
        armed.clear();
        relaunchedAt.reset();
        startWorld(deviceUnseen);
    }

    Truth truth() {
        return {demo->service(), [this](const std::string& address) { return deviceAt(address); },
                [] { return static_cast<std::int64_t>(platform::phone_clock::nowSeconds()); },
                [this](const std::string& text) { return session->driver().exists(text); },
                [this] {
                    std::vector<std::string> told = textsComposed;
                    for (auto i = actAnnouncements; i < announcements.size(); ++i)
                        told.push_back(announcements[i].text);
                    return told;
                }};
    }

    // The text message of the composer on show: to whom, and what ("" when none shows).
    static std::string composed() {
        auto window = AppScreenServices::applicationWindow();
        auto screen = window ? window->rootViewController()->visibleViewController() : nullptr;
        while (screen && !std::dynamic_pointer_cast<platform::MessageComposeViewController>(screen)) {
            auto up = screen->parentViewController();
            screen = up ? up : screen->presentingViewController();
        }
        auto composer = std::dynamic_pointer_cast<platform::MessageComposeViewController>(screen);
        if (!composer) return "";
        std::string to;
        for (const auto& number : composer->recipients) to += (to.empty() ? "" : ", ") + number;
        return "to " + to + ": " + composer->body;
    }

    // What an act is judged against, read at its first touch (the secrets it handles watched from then):
    // where its alerts and messages begin, what the flow's effect and the other locks held, the intent's
    // checks, and the moment.
    struct ActStart {
        std::size_t from;
        std::vector<std::string> before;
        std::vector<Check> checks;
        std::map<std::string, std::string> othersBefore;
        double firstTouch;
    };
    ActStart atFirstTouch() {
        ActStart start{announcements.size(), effectNow(), intentChecks(), othersNow(), 0};
        beginSecrets();
        start.firstTouch = now();
        return start;
    }
    // The intents' checks, read from the world before the act.
    std::vector<Check> intentChecks() {
        std::vector<Check> checks;
        const auto t = truth();
        for (const auto& intent : intentsOf(flow())) checks.push_back(intent.before(t));
        return checks;
    }
    // What the user asked for that is not so: the intent's name, and what is so instead.
    std::vector<Break> intentBroken(const std::vector<Check>& checks) {
        std::vector<Break> broken;
        const auto t = truth();
        const auto intents = intentsOf(flow());
        for (std::size_t i = 0; i < checks.size(); ++i)
            if (const auto instead = checks[i](t))
                broken.push_back({"what the user asked for is not so: " + intents[i].name, *instead});
        return broken;
    }

    // Every request goes to the demo's service in process, and is recorded; an armed fault may take
    // it. A request that changes the service's records makes its path one that writes.
    void installTransport() {
        transport = platform::InProcessTransport::install(
            [this](const platform::URLRequest& request, platform::InProcessTransport::Responder reply) {
                const auto base = demo->baseURL();
                auto path = request.url.substr(base.size());
                const auto query = path.find('?');
                path.resize(std::min(query, path.size()));
                const auto* strike = record(Step::Request, path);
                formsSent[met.size() - 1] =
                    testing_support::decodeForm(query == std::string::npos ? request.body : request.url.substr(base.size() + query + 1));
                if (strike) {
                    switch (strike->fault) {
                        case Fault::Hang:
                            hung.push_back(reply);
                            return;
                        case Fault::NotJson:
                            return reply.respond(lockservice::kGarbledStatus, lockservice::kGarbledPage);
                        case Fault::Refused:
                            return reply.respond(200, refusalBody(*strike->refusal));
                        case Fault::SessionEnded:
                        case Fault::SessionElsewhere:
                            // The service has ended the session: what comes after is refused too.
                            endSessions();
                            return reply.respond(200, std::string(R"({"rlt_code":")") +
                                                          (strike->fault == Fault::SessionEnded ? "CM0001"
                                                                                                : "CM0003") +
                                                          R"(","rlt_msg":")" + kSessionLostText + R"("})");
                        case Fault::NoData:
                            return reply.respond(200, withoutData(path, request));
                        case Fault::NetworkOff:
                            platform::Reachability::setOverride(false);
                            return reply.fail(
                                platform::url_error::make(platform::url_error::kNotConnectedToInternet));
                        case Fault::Relaunch:
                            hung.push_back(reply);
                            relaunchSoon();
                            return;
                        default:
                            break;
                    }
                }
                const auto at = met.size() - 1;
                if (holds && holds(path, request, reply, at)) return;
                answer(path, request, reply, at);
            });
    }
    // The service carries the request out and answers it; `at`, its place in `met`.
    void answer(const std::string& path, const platform::URLRequest& request,
                const platform::InProcessTransport::Responder& reply, std::size_t at) {
        const auto changes = serviceChanges();
        testing_support::answerFromService(*demo->service(), demo->baseURL(), request, reply);
        if (serviceChanges() == changes) return;
        writingPaths.insert(path);
        wrote.insert(at);
    }
    // The service carries the request out and says it succeeded, without the data it would give.
    std::string withoutData(const std::string& path, const platform::URLRequest& request) {
        const auto changes = serviceChanges();
        const auto at = met.size() - 1;
        const auto answer = testing_support::answerOf(*demo->service(), demo->baseURL(), request);
        if (serviceChanges() != changes) writingPaths.insert(path);
        if (serviceChanges() != changes) wrote.insert(at);
        auto reply = nlohmann::json::parse(answer ? answer->body : "", nullptr, false);
        if (!reply.is_object()) return "";  // a file: an empty one
        if (reply.value("rlt_code", "") == "KX0000") reply.erase("data");
        return reply.dump();
    }
    void endSessions() {
        demo->service()->withDatabase([&](SQLite::Database& db) {
            SQLite::Statement q(db, "DELETE FROM sessions WHERE user_id = (SELECT user_id FROM users WHERE account = ?)");
            q.bind(1, flow().account.mobile);
            q.exec();
        });
    }
    int serviceChanges() {
        return demo->service()->withDatabase([](SQLite::Database& db) { return db.getTotalChanges(); });
    }
    static std::string refusalBody(const Refusal& refusal) {
        nlohmann::json body = {{"rlt_code", refusal.code}};
        if (refusal.message) body["rlt_msg"] = refusal.message;
        return body.dump();
    }

    // Keeps a step as it comes; the armed strike it fires, if any.
    const Strike* record(Step::Kind kind, const std::string& what) {
        look();
        const int index = metOfKind[kind]++ - actFrom[kind];
        met.push_back({kind, what});
        metAt.push_back(now());
        for (auto& a : armed) {
            if (a.fired || a.strike.step.kind != kind || a.strike.step.index != index) continue;
            if (a.strike.step.what != what) {
                a.instead = what;
                continue;
            }
            a.fired = true;
            return &a.strike;
        }
        return nullptr;
    }

    void onLink(const std::string& address) {
        const auto* strike = record(Step::Link, address);
        if (!strike) return;
        auto lock = deviceAt(address);
        switch (strike->fault) {
            case Fault::Fail103:
                // Every link of the set-up's tries.
                lock->faults.failDiscoveryOnNextLinks = BleCoreService::kSetUpLinks;
                break;
            case Fault::Fail106:
                lock->faults.endNextLinksAtFirstEvent = 1;
                break;
            case Fault::Exchange:
                lock->engine().faults().degeneratePrimeNext = true;
                break;
            default:
                platform::RunLoop::main().post(platform::RunLoop::kWorld,
                                               [fault = strike->fault, lock] { loseRadio(fault, lock); });
                break;
        }
    }

    void onCommand(const std::string& address, std::uint16_t code) {
        char text[32];
        std::snprintf(text, sizeof text, "%s 0x%04X", address.c_str(), code);
        const auto* strike = record(Step::Command, text);
        if (!strike) return;
        auto lock = deviceAt(address);
        auto& faults = lock->engine().faults();
        auto radio = platform::bt::SimulatedRadio::shared();
        auto later = [](std::function<void()> task) {
            platform::RunLoop::main().post(platform::RunLoop::kWorld, std::move(task));
        };
        switch (strike->fault) {
            case Fault::Mute:
                faults.muteNext.insert(code);
                break;
            case Fault::Wrong:
                faults.garbleNext[code] = locksim::Garble::WrongCode;
                break;
            case Fault::Short:
                faults.garbleNext[code] = locksim::Garble::Short;
                break;
            case Fault::Broken:
                faults.garbleNext[code] = locksim::Garble::Broken;
                break;
            case Fault::Cut:
                faults.cutLinkOn.insert(code);
                break;
            case Fault::Late: {
                // This command's reply only: the delay is read as the reply is sent, right after.
                faults.replyDelayFor[code] = kLateBy;
                later([lock, code] { lock->engine().faults().replyDelayFor.erase(code); });
                platform::RunLoop::main().postAfter(platform::RunLoop::kWorld, kLateBy / 2,
                                                    [lock, radio] { radio->dropLink(lock); });
                break;
            }
            case Fault::Status:
                // Answered with the status, once carried out or instead.
                if (strike->carriedOut)
                    faults.statusOnNext[code] = strike->status;
                else
                    faults.answerOnNext[code] = locksim::LockReply{strike->status, {}};
                break;
            case Fault::Undone:
                // Each command of the fault's list (SweepFaults.cpp) with the way its work never comes about.
                if (code == kBleCmdBeginUpdate)
                    faults.keepsOldVersion = true;
                else if (code == kBleCmdSetWifiPwd)
                    lock->engine().state().wifiJoinFails = true;
                else
                    ADD_FAILURE() << "no way to leave command " << code << " undone";
                break;
            case Fault::Away:
            case Fault::BluetoothOff:
            case Fault::BluetoothUnknown:
            case Fault::BluetoothResetting:
                later([fault = strike->fault, lock] { loseRadio(fault, lock); });
                break;
            case Fault::Relaunch:
                relaunchSoon();
                break;
            default:
                break;
        }
    }

    // The lock goes out of range, or Bluetooth goes off, unknown or resetting.
    static void loseRadio(Fault fault, const std::shared_ptr<locksim::SimulatedLock>& lock) {
        auto radio = platform::bt::SimulatedRadio::shared();
        if (fault == Fault::Away || fault == Fault::Unseen) return lock->setDistance(2 * radio->timing.range);
        radio->setAdapterState(fault == Fault::BluetoothOff       ? ManagerState::PoweredOff
                               : fault == Fault::BluetoothUnknown ? ManagerState::Unknown
                                                                  : ManagerState::Resetting);
    }

    // From here on the flow's own steps are counted, from 0 of each kind.
    void beginAct() {
        for (const auto kind : {Step::Link, Step::Command, Step::Request}) actFrom[kind] = metOfKind[kind];
        actTimeline = met.size();
        actAnnouncements = announcements.size();
        textsComposed.clear();
        watchingSuccess = true;
        marksAtFirstTouch = markedRows(truth(), flow());
    }

    // The steps of the flow's clean run, from its first touch on, in the order they came.
    std::vector<Step> stepsMet(std::size_t to) const {
        std::vector<Step> steps = {{Step::FirstTouch, 0, flow().device}};
        std::map<Step::Kind, int> index;
        for (std::size_t i = actTimeline; i < to; ++i) {
            const auto& [kind, what] = met[i];
            const int n = index[kind]++;
            // Of a run of the same command (a firmware image's packets), its first two and its last.
            const bool repeated = kind == Step::Command && i >= actTimeline + 2 && met[i - 2].what == what &&
                                  i + 1 < to && met[i + 1].what == what;
            if (!repeated) steps.push_back({kind, n, what, i - actTimeline});
        }
        return steps;
    }

    // The writes met in [from, to): each request of a path that changed the service's records, and each
    // command that changes a lock, by path or by device and code.
    std::map<std::string, int> writesMet(std::size_t from, std::size_t to) const {
        std::map<std::string, int> writes;
        for (std::size_t i = from; i < to; ++i) {
            const auto& [kind, what] = met[i];
            if ((kind == Step::Request && writingPaths.count(what)) ||
                (kind == Step::Command && changesLock(commandCode(what))))
                ++writes[what];
        }
        return writes;
    }

    // The demo's locks and gateways.
    std::vector<std::shared_ptr<locksim::SimulatedLock>> devices() const {
        return {demo->lock(),        demo->memberLock(),     demo->sideLock(), demo->gateLock(),
                demo->factoryLock(), demo->factoryBleLock(), demo->gateway(),  demo->factoryGateway()};
    }
    std::shared_ptr<locksim::SimulatedLock> deviceAt(const std::string& address) const {
        for (const auto& lock : devices())
            if (lock->ipString() == address) return lock;
        return nullptr;
    }
    bool exchangesKeys(const Step& step) const {
        const auto& what = step.what;
        auto device = deviceAt(step.kind == Step::Command ? what.substr(0, what.find(' ')) : what);
        return device && device->engine().state().lockType == DemoEnvironment::kLockType;
    }

    // The application killed and opened again over the same home, phone and world, once the step
    // under way has returned to the loop.
    void relaunchSoon() {
        platform::RunLoop::main().post(platform::RunLoop::kWorld, [this] { relaunch(); });
    }
    void relaunch() {
        look();
        application_life::end();
        installTransport();
        application_life::launch();
        relaunchedAt = announcements.size();
        ++relaunchCount;
    }

    // Looks at the screens every kSampleEvery seconds (and before each line of a flow and each step),
    // and keeps each alert and message once, as it first shows.
    void startSampling() {
        sampling = std::make_shared<int>(0);
        sample(sampling);
    }
    void sample(const std::weak_ptr<int>& alive) {
        if (alive.expired()) return;
        look();
        platform::RunLoop::main().postAfter(platform::RunLoop::kWorld, kSampleEvery,
                                            [this, alive] { sample(alive); });
    }
    void look() {
        const platform::ui::Driver::Still still;
        const auto alerts = announcements.size();
        const auto stepsBefore = std::exchange(stepsAtLastLook, met.size());
        for (const auto& window : platform::ui::Application::shared().windows()) {
            platform::ui::forEachView(window, [&](const platform::ui::ViewPtr& view) {
                if (!view->isShown()) return true;
                if (view->role != "alert" && view->role != "message") return true;
                for (const auto& known : shown)
                    if (known.lock() == view) return true;
                shown.push_back(view);
                announcements.push_back({platform::ui::dumpView(view), met.size(), relaunchedAt.has_value()});
                return true;
            });
        }
        lookForTheSuccess(alerts, stepsBefore);
        if (const auto text = composed();
            !text.empty() &&
            std::find(textsComposed.begin(), textsComposed.end(), text) == textsComposed.end())
            textsComposed.push_back(text);
    }

    // The flow's success as it first shows after the first touch: in an alert or a message among those
    // just seen, else on a screen (a text that shows, or goes), which is then noted as an alert would be.
    // Not on the sign-in screen or after a relaunch, where the success of the old run cannot show.
    // A screen's success is taken to have come as soon as it could: before the alerts seen with it (the
    // screen a success opens is what the alerts of its later reads show over), and before the steps met
    // since the last look (the reads the screen made as it opened).
    void lookForTheSuccess(std::size_t alerts, std::size_t steps) {
        if (!watchingSuccess || !flow().success) return;
        for (auto i = alerts; i < announcements.size(); ++i)
            if (tellsSuccess(announcements[i].text)) watchingSuccess = false;
        if (!watchingSuccess || relaunchedAt || session->driver().exists("passwordField")) return;
        if (shows(flow().success)) {
            announcements.insert(announcements.begin() + std::ptrdiff_t(alerts),
                                 {kSuccessScreen, steps, false});
            watchingSuccess = false;
        }
    }
    // Whether the screens show it: a text; after "gone ", no such text; after "disabled ", a control of
    // that title that takes no touch.
    bool shows(const std::string& what) {
        if (what.rfind("gone ", 0) == 0) return !session->driver().exists(what.substr(5));
        if (what.rfind("disabled ", 0) == 0) {
            const auto controls = controlsShown(false);
            return std::any_of(controls.begin(), controls.end(), [&](const auto& control) {
                return control->dumpLine().find(what.substr(9)) != std::string::npos;
            });
        }
        return session->driver().exists(what);
    }

    // After a relaunch: what the application keeps is the signed-in user's, and the locks it keeps
    // listed are the ones the service lists for him (the page the device list reads).
    std::vector<Break> storedDataDisagrees(const Account& account) {
        const auto user = userIdOf(*demo->service(), account.mobile);
        std::vector<Break> broken;
        for (const char* key : {SaveUserDataHelp::kDataOwnerKey, "userId"})
            if (auto stored = SaveUserDataHelp::readUserText(key); stored && stored != user)
                broken.push_back({std::string("the stored ") + key + " is not the user's",
                                  *stored + ", not " + user});
        const auto listed = locksListed();
        if (!listed) return broken;
        std::set<std::string> ids, stored;
        for (const auto& [id, row] : *listed) ids.insert(id);
        for (const auto& lock : HFLockersListVCModel::getLockersListFromDB()) stored.insert(lock->Id.value_or(""));
        if (stored != ids)
            broken.push_back({"the stored lock list is not the service's",
                              "(" + joined(stored) + ", the service: " + joined(ids) + ")"});
        return broken;
    }
    // The rows the service lists for the stored session, by lock id; none when it lists nothing to it.
    std::optional<std::map<std::string, nlohmann::json>> locksListed() {
        const auto token = SaveUserDataHelp::storedToken();
        if (!token) return std::nullopt;
        const auto reply = demo->service()->call(
            "lock/list.do",
            {{"access_token", *token},
             {"phone_sn", SaveUserDataHelp::readUserText("uniqueIdentification").value_or("")},
             {"current_page", "1"},
             {"page_size", std::to_string(HFLockersListVCModel::kMinPageSize)}});
        const auto data = reply.value("data", nlohmann::json());
        if (!data.is_object() || !data.contains("rows")) return std::nullopt;
        std::map<std::string, nlohmann::json> rows;
        for (const auto& row : data.value("rows", nlohmann::json::array())) rows[row.value("lock_id", "")] = row;
        return rows;
    }
    // Each lock the phone keeps of the account (its list, its first-used lock) is one the service
    // lists, by the same address and names: a lock the service no longer lists, or one named
    // otherwise, is what the phone shows offline. A lock not pulled yet is no disagreement.
    std::vector<Break> storedLocksDiffer() {
        std::vector<Break> broken;
        const auto listed = locksListed();
        if (!listed) return broken;
        auto stored = HFLockersListVCModel::getLockersListFromDB();
        HFUserFirstUsedLockerDB firstUsed;
        firstUsed.createDataBase();
        if (auto first = firstUsed.getFirstUsedLocker()) stored.push_back(first);
        for (const auto& lock : stored) {
            const auto id = lock->Id.value_or("");
            const auto it = listed->find(id);
            if (it == listed->end()) {
                broken.push_back({"the phone keeps a lock the service does not list",
                                  id + " at " + lock->lock_no.value_or("-") + " named " +
                                      lock->remark_name.value_or(lock->name.value_or("-"))});
                continue;
            }
            std::string differ;
            for (const auto& [field, held] : {std::pair{"lock_no", lock->lock_no}, std::pair{"name", lock->name},
                                              std::pair{"remark_name", lock->remark_name}}) {
                const auto& value = it->second.value(field, nlohmann::json());
                const auto listedText = value.is_string() ? std::optional(value.get<std::string>()) : std::nullopt;
                if (held.value_or("") != listedText.value_or(""))
                    differ += std::string(differ.empty() ? "" : ", ") + field + " " + held.value_or("none") +
                              " (the service: " + listedText.value_or("none") + ")";
            }
            if (!differ.empty())
                broken.push_back({"the phone keeps a lock otherwise than the service lists it", id + ": " + differ});
        }
        return broken;
    }

    // After a session has ended: the phone keeps nothing of the account but what a sign-out keeps
    // for the same account's next sign-in.
    std::vector<Break> sessionLeftBehind() {
        std::vector<Break> broken;
        // Only the session's data holds the account's locks' addresses and names.
        std::vector<std::string> sessions;
        for (const auto& [address, name] : locksOf(*demo->service(), flow().account.mobile)) {
            sessions.push_back(address);
            sessions.push_back(name);
        }
        for (const auto& item : phoneStoreHeld(platform::Paths::home(), sessions))
            broken.push_back({"the phone still holds " + item + " after the session ended"});
        return broken;
    }

    // The secrets the case handles: what it types into a password's field (signing in as either
    // account too) and what the world holds, read again at each look, since a secret the case took off
    // the lock or the service (a password deleted, a session ended) is one it handled.
    void beginSecrets() {
        Lines typed;
        for (const auto& lines : {signIn(kDemoUser), signIn(kInstaller), flow().to, flow().act})
            typed.insert(typed.end(), lines.begin(), lines.end());
        secrets = typedSecrets(typed);
        leaked.clear();
        noteWorldSecrets();
    }
    void noteWorldSecrets() {
        for (auto& secret : worldSecrets(truth(), devices())) secrets.push_back(std::move(secret));
    }
    // Every file under the home (the logs, rolled ones too), but the secure store's, searched for each
    // secret; a leak is told once a case. With `logWritten`, once what was handed to the log is written:
    // not before a session's end is judged, which reads the log as it stands.
    std::vector<Break> secretsLeaked(bool logWritten = true) {
        noteWorldSecrets();
        std::vector<Break> broken;
        for (const auto& leak : SecretSearch(secrets).leaksUnder(platform::Paths::home(), logWritten))
            if (leaked.insert(leak.what).second) broken.push_back({kSecretLeaked, leak.told()});
        return broken;
    }

    // Another account signs in after the session ended: it sees none of the first one's locks and
    // what they hold, and cannot open them; then its session ends too.
    std::vector<Break> nextAccountSeesNothing() {
        std::vector<Break> broken;
        const auto& first = flow().account;
        const auto& next = otherThan(first);
        std::map<std::string, std::size_t> openings;
        for (const auto& lock : devices()) openings[lock->ipString()] = lock->engine().state().openings;
        std::string failed;
        if (!run(signIn(next), failed)) return {{"the next account could not sign in", failed}};
        for (auto& b : storedDataDisagrees(next)) broken.push_back(std::move(b));
        const auto theirs = locksOf(*demo->service(), next.mobile);
        {
            const platform::ui::Driver::Still still;
            for (const auto& [address, name] : locksOf(*demo->service(), first.mobile)) {
                if (theirs.count(address)) continue;
                if (session->driver().exists(name))
                    broken.push_back({"the next account sees the first one's lock", name});
                for (const auto& item : phoneStoreNaming(platform::Paths::home(), address,
                                                         lockIdOf(*demo->service(), address), name))
                    broken.push_back({"the next account's phone holds the first one's lock", item});
            }
        }
        // Whatever lock the phone opens first for it, none of the first account's opens.
        run({"open HFAddLockerViewCtr", "wait-for unlockButton", "tap unlockButton"}, failed);
        drain(now());
        for (const auto& lock : devices())
            if (!theirs.count(lock->ipString()) && lock->engine().state().openings != openings[lock->ipString()])
                broken.push_back({"the next account opened the first one's lock", lock->ipString()});
        TokenVaild::create()->backToRootViewController();
        runFor(2);
        return broken;
    }

    // The controls on screen (in a window, shown with every view above them) that take a touch, or
    // that do not.
    static std::vector<std::shared_ptr<platform::ui::Control>> controlsShown(bool enabled) {
        std::vector<std::shared_ptr<platform::ui::Control>> found;
        std::function<void(const platform::ui::ViewPtr&)> walk = [&](const platform::ui::ViewPtr& view) {
            if (!view->isShown()) return;
            auto control = std::dynamic_pointer_cast<platform::ui::Control>(view);
            if (control && control->isEnabled() == enabled) found.push_back(control);
            for (const auto& sub : view->subviews()) walk(sub);
        };
        for (const auto& window : platform::ui::Application::shared().windows()) walk(window);
        return found;
    }

    // A busy indicator, a progress indicator or a pop-up that takes no touch (the firmware's progress)
    // still shows; a pop-up with a form waits for the user.
    bool busy() {
        const platform::ui::Driver::Still still;
        auto& ui = session->driver();
        if (ui.exists("<busy>") || ui.exists("<hud>")) return true;
        bool waiting = false;
        for (const auto& window : platform::ui::Application::shared().windows())
            platform::ui::forEachView(window, [&](const platform::ui::ViewPtr& view) {
                if (!view->isShown() || view->role != "pop-up") return true;
                bool takesTouch = false;
                platform::ui::forEachView(view, [&](const platform::ui::ViewPtr& inside) {
                    auto control = std::dynamic_pointer_cast<platform::ui::Control>(inside);
                    takesTouch = takesTouch || (control && inside->isShown() && control->isEnabled());
                    return !takesTouch;
                });
                waiting = waiting || !takesTouch;
                return !waiting;
            });
        return waiting;
    }

    // Runs the lines; false (with the line and why) at the first that cannot be done. A wait for a
    // text gives up as soon as an alert without it shows, or at the deadline.
    // With `fromHere`, a first line that cannot be done is no failure of the flow: the failure
    // left the user elsewhere (`failed` stays empty); and a field is typed afresh, as the user who
    // tries again over what the failed try typed would.
    bool run(const Lines& lines, std::string& failed, bool fromHere = false) {
        const bool again = fromHere;
        // A relaunch ends the flow: its screens are gone.
        const auto relaunches = relaunchCount;
        for (const auto& written : lines) {
            if (relaunchCount != relaunches) {
                failed = written + ": the application was relaunched";
                return false;
            }
            if (fromHere && &written != &lines.front()) fromHere = false;
            look();
            if (noteControls) Coverage::shared().noteShown(flow().name);
            if (tryingRows && !rowsTakeNoTap()) return false;
            listsReadNow("before " + written);
            // A line marked "?" may be left undone (a tab that is already chosen).
            const bool optional = written.front() == '?';
            const auto line = optional ? written.substr(1) : written;
            const auto parsed = parseTerminalCommand(line).command;
            using Kind = TerminalCommand::Kind;
            if (parsed && (parsed->kind == Kind::WaitFor || parsed->kind == Kind::WaitGone)) {
                const bool gone = parsed->kind == Kind::WaitGone;
                const auto& text = parsed->target;
                const double until = std::min(now() + kLongest, deadline);
                // A wait on the sign-in screen (a flow that signs in) is not one the session's end cuts.
                const bool signedOut = sessionEnded();
                bool found = false;
                for (;;) {
                    std::string alert;
                    {
                        // The screen read once for the questions asked of it until the clock moves.
                        const platform::ui::Driver::Still still;
                        if (!(now() < until && relaunchCount == relaunches && (signedOut || !sessionEnded()) &&
                              !(inFaultedAct && failureScreen())))
                            break;
                        if ((found = session->driver().exists(text) != gone)) break;
                        alert = session->driver().alertText();
                    }
                    // Another alert ends the wait, unless a layer under the flow shows it: the user
                    // closes that and waits on.
                    if (!alert.empty() && (gone || alert.find(text) == std::string::npos)) {
                        if (!layerText(alert)) break;
                        look();
                        closeAlert(alert);
                    }
                    runFor(kSampleEvery);
                }
                if (!found) {
                    if (!fromHere) failed = line;
                    return false;
                }
                session->driver().settle();
                continue;
            }
            if (line.rfind("scroll-to ", 0) == 0) {
                if (!scrolledTo(line.substr(10)) && !optional) {
                    if (!fromHere) failed = line + ": the list never shows it";
                    return false;
                }
                continue;
            }
            // Where the failure left the user, the act goes on only from a first touch that does
            // something: its text as the title of the screen the user is on is not its first step.
            if (fromHere && parsed && parsed->kind == Kind::Tap && !session->driver().takesTaps(parsed->target)) return false;
            if (const auto typed = typedIn(line); again && typed) session->run("clear " + typed->field);
            // The phone's composer is answered by the terminal, not through the driver: its button.
            if (line == "sms sent" || line == "sms cancelled")
                if (const auto control = controlOf(session->driver().find(line == "sms sent" ? "发送" : "取消")))
                    Coverage::shared().noteOperated(*control);
            auto done = session->run(line);
            if (!done.ok && !optional) {
                if (!fromHere) failed = line + ": " + done.error;
                return false;
            }
        }
        return true;
    }

    // The user scrolls the list down a page at a time, letting more rows load at its end, until the
    // text shows; whether it does.
    bool scrolledTo(const std::string& text) {
        for (int page = 0; page < 12; ++page) {
            if (session->run("scroll " + text).ok) return true;
            if (!session->run("scroll down").ok && page > 0) break;
            runFor(2);
        }
        return session->run("scroll " + text).ok;
    }

    // Runs the world until every timer has run (the flow's, and what the devices still do) or
    // kWatched has passed since `from`, closing each alert as it comes (its cancel when it has one).
    // The screens are looked at after each pass of the loop, at most every kSampleEvery seconds. The
    // moment something last showed: an alert, or a busy sign.
    double drain(double from) {
        sampling.reset();
        auto& loop = platform::RunLoop::main();
        const auto until = static_cast<platform::Micros>((from + kWatched) * platform::kMicrosPerSecond);
        const auto pending = [&] {
            return (loop.nextTimerTime() >= 0 || loop.outstanding() > 0) && loop.now() < until;
        };
        double lastShown = now();
        for (;;) {
            loop.runUntilIdle();
            std::string text;
            {
                const platform::ui::Driver::Still still;
                look();
                text = session->driver().alertText();
            }
            if (!text.empty()) {
                if (!closeAlert(text)) break;
                lastShown = now();
                continue;
            }
            if (busy()) lastShown = now();
            if (!pending()) break;
            const double looked = now();
            while (pending() && now() - looked < kSampleEvery) loop.runOnce(true, until);
        }
        startSampling();
        return lastShown;
    }

    // The flow shows one of its failure screens.
    bool failureScreen() {
        return std::any_of(flow().failures.begin(), flow().failures.end(),
                           [&](const std::string& text) { return session->driver().exists(text); });
    }
    // The session has ended: the sign-in screen shows and no session is stored.
    bool sessionEnded() { return !SaveUserDataHelp::storedToken() && session->driver().exists("passwordField"); }

    // Closes the alert: its cancel when it has one, else its first button; false when it has none.
    bool closeAlert(const std::string& text) {
        if (text.find("[取消]") != std::string::npos) return session->driver().pressAlert("取消");
        const auto open = text.find('[');
        const auto close = text.find(']', open);
        if (open == std::string::npos || close == std::string::npos) return false;
        return session->driver().pressAlert(text.substr(open + 1, close - open - 1));
    }

    // Back to the device list as the user goes: the back button, and yes to a question on the way;
    // from the sign-in screen, by signing in again; from the home of the first-used lock that the list
    // opened at the sign-in (or its older screen), which has no way back, by its menu's list.
    // With `readingDown`, each list of records on a screen without an alert is first read down to its
    // end: the rows a reload added below those in view show too.
    void backToList(bool readingDown = false) {
        std::string failed;
        if (!session->driver().exists("设备列表") && session->driver().exists("passwordField"))
            run(signIn(flow().account), failed);
        const std::string when = "as the user went back to the device list";
        for (int i = 0; i < 8 && !session->driver().exists("设备列表"); ++i) {
            const auto alert = session->driver().alertText();
            // Each list passed on the way, read again as the user comes back to it.
            if (i > 0) listsReadNow(when);
            if (alert.empty() && readingDown) readDown(when);
            if (alert.empty()) {
                // A pop-up list over the screen (a search's) is closed first.
                if (session->dump().find("[取消]") == std::string::npos || !session->run("tap 取消").ok)
                    session->run("back");
            } else {
                session->driver().pressAlert(alert.find("[是]") != std::string::npos ? "是" : "确定");
            }
            runFor(1);
        }
        if (!session->driver().exists("设备列表") &&
            (session->run("tap rightActionButton").ok || session->run("tap moreButton").ok) &&
            session->run("tap 锁列表").ok)
            runFor(2);
    }
    // The list of records on show read down a page at a time: no record at two places of a section.
    void readDown(const std::string& when) {
        RecordsRead read;
        read.readInView();
        for (int page = 0; page < kMarkPages && recordsInView() && session->run("scroll down").ok; ++page) {
            drain(now());
            read.readInView();
            listsReadNow(when);
        }
        for (const auto& b : read.doubled(when))
            ADD_FAILURE() << flow().name << ": " << b.kind << b.detail << "\n" << session->dump();
    }

    // Back to the device list, at its top, where the user left it before the flow.
    void backToListTop() {
        backToList();
        for (int page = 0; page < 12 && session->run("scroll up").ok; ++page) {
        }
    }

    // The paced work of this flow (`kPaced`), watched past its pace after the clean run: the act done
    // again from the device list just before the work is due must not set it off; done once it is due,
    // it sets each work off once; and so once more, from then.
    std::vector<Break> pacedWorkBroken() {
        std::vector<const Paced*> paced;
        for (const auto& p : kPaced)
            if (std::any_of(p.flows.begin(), p.flows.end(), [&](const char* f) { return flow().name == std::string(f); }))
                paced.push_back(&p);
        if (paced.empty()) return {};
        std::vector<Break> broken;
        // Whether each work came exactly `times` from `from` on, each one's due time after the last.
        const auto came = [&](std::size_t from, int times, const std::string& window, std::vector<double>& due) {
            bool ok = true;
            for (std::size_t e = 0; e < paced.size(); ++e) {
                int count = 0;
                for (std::size_t i = from; i < met.size(); ++i)
                    if (tableName(met[i].what) == paced[e]->what) {
                        ++count;
                        due[e] = metAt[i] + paced[e]->pace;
                    }
                if (count == times) continue;
                ok = false;
                broken.push_back({std::string(paced[e]->name) + " came " + std::to_string(count) + " times " + window,
                                  std::string(paced[e]->what) + ", paced at " + std::to_string(int(paced[e]->pace)) +
                                      " s, " + std::to_string(times) + " expected"});
            }
            return ok;
        };
        // The act done again from the device list with the clock moved on to `at`; where its steps begin.
        const auto again = [&](double at, std::size_t& from) {
            clock().advanceTo(platform::toMicros(at));
            backToListTop();
            from = met.size();
            std::string failed;
            const auto& to = flow().resume.empty() ? flow().to : flow().resume;
            if (!run(to, failed) || !run(flow().act, failed)) {
                broken.push_back({"the act done again past its pace failed", failed + "\n" + session->dump()});
                return false;
            }
            drain(now());
            return true;
        };
        std::vector<double> due(paced.size());
        if (!came(actTimeline, 1, "in the clean run", due)) return broken;
        for (const char* round : {"once past the pace", "once past the pace again"}) {
            std::size_t from = 0;
            // Time enough before the earliest due for the act to reach it.
            if (!again(*std::min_element(due.begin(), due.end()) - kLongest, from)) return broken;
            if (!came(from, 0, std::string("before it was due, ") + round, due)) return broken;
            if (!again(*std::max_element(due.begin(), due.end()), from)) return broken;
            if (!came(from, 1, std::string("when due, ") + round, due)) return broken;
        }
        return broken;
    }

    // Lifts every fault the case may have left.
    void clearFaults() {
        armed.clear();
        hung.clear();
        deadline = std::numeric_limits<double>::infinity();
        platform::Reachability::setOverride(std::nullopt);
        auto radio = platform::bt::SimulatedRadio::shared();
        radio->setAdapterState(ManagerState::PoweredOn);
        for (const auto& lock : devices()) {
            lock->setDistance(1);
            auto& faults = lock->engine().faults();
            faults.muteNext.clear();
            faults.garbleNext.clear();
            faults.cutLinkOn.clear();
            faults.replyDelayFor.clear();
            faults.answerOnNext.clear();
            faults.statusOnNext.clear();
            faults.degeneratePrimeNext = false;
            faults.keepsOldVersion = false;
            lock->engine().state().wifiJoinFails = false;
            lock->faults.failDiscoveryOnNextLinks = 0;
            lock->faults.endNextLinksAtFirstEvent = 0;
        }
        runFor(2);
    }

    // What the user was shown in [from, to), and what it says of the case's end.
    struct Shown {
        int successes = 0;
        int reports = 0;  // the flow's own failure reports
        int layer = 0;    // the layers' alerts
        bool failureBeforeSuccess = false;
        bool failureAfterSuccess = false;
        bool successAfterRelaunch = false;
    };
    // Whether the alert, message or screen told the flow's success.
    bool tellsSuccess(const std::string& text) const {
        return text == kSuccessScreen || (flow().success && text.find(flow().success) != std::string::npos);
    }
    Shown whatWasShown(std::size_t from, std::size_t to) const {
        Shown out;
        for (std::size_t i = from; i < to; ++i) {
            const auto& a = announcements[i];
            const auto has = [&](const std::string& t) { return a.text.find(t) != std::string::npos; };
            if (std::any_of(flow().along.begin(), flow().along.end(), has)) continue;
            if (tellsSuccess(a.text)) {
                // The relaunched application knows nothing of the old run's success.
                out.successAfterRelaunch = out.successAfterRelaunch || a.afterRelaunch;
                out.failureBeforeSuccess =
                    out.failureBeforeSuccess || (out.reports > 0 && out.successes == 0);
                ++out.successes;
                continue;
            }
            // What the relaunched application says of its own start is not the flow's.
            if (a.afterRelaunch) continue;
            if (layerText(a.text)) {
                ++out.layer;
                continue;
            }
            ++out.reports;
            out.failureAfterSuccess = out.failureAfterSuccess || out.successes > 0;
        }
        return out;
    }

    // What the case broke of the user's view: how it ended, what it left busy or disabled, what it
    // sent more often than the clean run.
    std::vector<Break> judge(const Shown& shown, bool success, bool sessionEnded,
                             const std::map<std::string, int>& writes,
                             const std::vector<std::weak_ptr<platform::ui::Control>>& touchable) {
        std::vector<Break> broken;
        int reports = shown.reports;
        if (!success && failureScreen()) ++reports;
        if (shown.successes > 1) broken.push_back({"the success showed " + std::to_string(shown.successes) + " times"});
        if (shown.successAfterRelaunch) broken.push_back({"the success showed after the relaunch"});
        if (shown.failureAfterSuccess) broken.push_back({kFailureAfterSuccess});
        if (shown.failureBeforeSuccess) broken.push_back({"a failure showed before the success"});
        // A failure ends with one report of the flow's own; a lost session or a relaunch before it
        // ends it instead (the sign-in screen, a new start).
        const bool endedOtherwise = reports == 0 && (sessionEnded || relaunchedAt);
        if (!success && reports != 1 && !endedOtherwise)
            broken.push_back({"the flow reported its failure " + std::to_string(reports) + " times"});
        if (reports + shown.layer > 2)
            broken.push_back({std::to_string(reports + shown.layer) + " alerts for one fault"});
        if (busy()) broken.push_back({"a busy indicator or pop-up stays"});
        if (!success)
            for (const auto& control : controlsShown(false))
                if (std::any_of(touchable.begin(), touchable.end(),
                                [&](const auto& was) { return was.lock() == control; }))
                    broken.push_back({"a control stays disabled", control->dumpLine()});
        for (const auto& [what, count] : writes) {
            const auto clean = this->clean.writes.find(what);
            // A write the clean run never made is a failure's own (a report, a withdrawal): once.
            const int allowed = clean == this->clean.writes.end() ? 1 : clean->second;
            if (count > allowed)
                broken.push_back({tableName(what) + " sent " + std::to_string(count) + " times",
                                  "(clean: " + std::to_string(allowed) + ")"});
        }
        return broken;
    }

    // What the flow changed, against what it showed: a success shown leaves the change the clean run
    // made, once; a failure leaves nothing changed.
    std::vector<Break> effectBroken(const std::vector<std::string>& before, const std::vector<std::string>& after,
                                    bool success) const {
        std::vector<Break> broken;
        const auto& facets = flow().effect;
        for (std::size_t i = 0; i < facets.size(); ++i) {
            const auto detail = "it is " + after[i] + " (before: " + before[i] + "; after the clean run: " +
                                clean.effect[i] + ")";
            if (success && after[i] != clean.effect[i])
                broken.push_back({facets[i].name + " is not as the clean run left it after the success", detail});
            if (!success && after[i] != before[i])
                broken.push_back({facets[i].name + " changed though the flow failed", detail});
        }
        return broken;
    }
    // The counts of the facets with a known rise (0 for the others).
    std::vector<long long> countsNow() {
        std::vector<long long> counts;
        const auto t = truth();
        for (const auto& facet : flow().effect)
            counts.push_back(!facet.rises ? 0 : facet.counted ? facet.counted(t) : std::stoll(facet.read(t)));
        return counts;
    }
    std::vector<std::string> effectNow() {
        std::vector<std::string> values;
        const auto t = truth();
        for (const auto& facet : flow().effect) values.push_back(facet.read(t));
        return values;
    }

    // Where the lock and the service disagree on what the lock holds, by kind of thing.
    std::map<std::string, std::pair<std::set<std::string>, std::set<std::string>>> gaps() {
        return agreementGaps(truth(), flow().device);
    }

    // One case: the strikes armed from a fresh world, the flow run and drained, and every break
    // found, excused or not.
    struct Case {
        std::string name;
        bool succeeded = false;  // every line of the act was carried out
        bool success = false;    // the flow showed its success
        std::string failed;
        std::vector<Break> broken;
        std::string shown;
        std::string endScreen;
    };
    Case runCase(const std::vector<Strike>& strikes) {
        Case c;
        for (const auto& strike : strikes) c.name += (c.name.empty() ? "" : " then ") + strike.name();
        c.name = std::string(flow().name) + " / " + c.name;
        std::string failed;
        if (!startCase(strikes, failed)) {
            if (!HasFatalFailure())
                c.broken.push_back({"its start could not be reached", failed + "\n" + session->dump()});
            return c;
        }
        std::vector<std::weak_ptr<platform::ui::Control>> touchable;
        for (const auto& control : controlsShown(true)) touchable.push_back(control);
        const auto gapsBefore = gaps();
        const auto [from, before, checks, othersBefore, firstTouch] = atFirstTouch();
        c.succeeded = actUnderFaults(c.failed);
        // Where the act got through: a flow that shows no success of its own succeeded there.
        const auto actEnd = announcements.size();
        const bool quiet = drain(firstTouch) - firstTouch <= kLongest;
        look();
        const auto caseEnd = met.size();
        const auto shownEnd = announcements.size();
        watchingSuccess = false;
        auto shown = whatWasShown(from, flow().success || !c.succeeded ? shownEnd : actEnd);
        if (!flow().success && c.succeeded && whatWasShown(actEnd, shownEnd).reports > 0)
            shown.failureAfterSuccess = true;
        // The session ended on the phone: no session is stored, or the sign-in screen shows (a composer
        // or an alert may show over it).
        const bool sessionEnded =
            !SaveUserDataHelp::storedToken() || session->driver().exists("passwordField");
        // A flow succeeded once its success showed (in an alert, a message or on a screen); one that
        // shows no success of its own, when it got through its last line with nothing shown on the way.
        c.success =
            flow().success ? shown.successes > 0 : c.succeeded && shown.reports == 0 && shown.layer == 0;
        c.broken = judge(shown, c.success, sessionEnded, writesMet(actTimeline, caseEnd), touchable);
        if (!quiet) c.broken.push_back({"still going " + std::to_string(int(kLongest)) + " s after its first touch"});
        // A card, password or key is added or deleted on both sides or on neither: no new difference.
        for (const auto& [what, gap] : gaps()) {
            const auto& [heldBefore, listedBefore] = gapsBefore.at(what);
            std::set<std::string> held, listed;
            std::set_difference(gap.first.begin(), gap.first.end(), heldBefore.begin(), heldBefore.end(),
                                std::inserter(held, held.end()));
            std::set_difference(gap.second.begin(), gap.second.end(), listedBefore.begin(), listedBefore.end(),
                                std::inserter(listed, listed.end()));
            if (!held.empty() || !listed.empty())
                c.broken.push_back({"the lock's " + what + " and the service's list no longer agree as they did",
                                    "(newly on the lock only: " + joined(held) + "; on the service only: " +
                                        joined(listed) + ")"});
        }
        for (auto& b : effectBroken(before, effectNow(), c.success))
            c.broken.push_back(std::move(b));
        for (auto& b : othersChanged(othersBefore)) c.broken.push_back(std::move(b));
        for (auto& b : screenDisagrees(c.success)) c.broken.push_back(std::move(b));
        // A status the lock sends once it has carried the command out (a key handed out before, a door
        // that opened again) is one the flow goes on from, unless its rules say otherwise.
        if (!c.success && std::any_of(armed.begin(), armed.end(), [](const Armed& a) {
                return a.fired && a.strike.fault == Fault::Status && a.strike.carriedOut;
            }))
            c.broken.push_back({kFailedThoughCarriedOut});
        if (c.success)
            for (auto& b : intentBroken(checks)) c.broken.push_back(std::move(b));
        // Looked for now, before a session's end starts the log afresh, and again once the case is done.
        for (auto& b : secretsLeaked(false)) c.broken.push_back(std::move(b));
        if (relaunchedAt)
            for (auto& b : storedDataDisagrees(flow().account)) c.broken.push_back(std::move(b));
        for (auto& b : storedLocksDiffer()) c.broken.push_back(std::move(b));
        // The service ended the session, by the strike that fired last.
        const bool sessionLost =
            std::any_of(strikes.begin(), strikes.end(),
                        [&](const Strike& s) {
                            return std::find(kSessionLost.begin(), kSessionLost.end(), s.fault) !=
                                   kSessionLost.end();
                        }) &&
            std::all_of(armed.begin(), armed.end(), [](const Armed& a) { return a.fired; });
        if (sessionLost && !session->driver().exists("passwordField"))
            c.broken.push_back({"the session is lost but the sign-in screen is not shown"});
        c.endScreen = session->dump();
        c.shown = announced(from, shownEnd);
        for (auto& b : toldOtherwise(from, shownEnd, c.endScreen)) c.broken.push_back(std::move(b));
        // An empty state where the clean run showed none tells a failure as no data.
        for (const auto& text : emptyStates(c.endScreen + c.shown))
            if (!clean.emptyStates.count(text))
                c.broken.push_back({"it shows " + text + " where the clean run showed none"});
        const auto retryFrom = announcements.size();
        std::vector<Break> unfired;
        for (const auto& a : armed)
            if (!a.fired)
                unfired.push_back(
                    {kNeverFired, a.strike.name() + (a.instead.empty() ? "" : ": met " + a.instead)});
        // The steps this run met that the clean run never did.
        if (strikes.size() == 1) {
            std::map<Step::Kind, int> index;
            for (std::size_t i = actTimeline; i < caseEnd; ++i) {
                const auto& [kind, what] = met[i];
                const int n = index[kind]++;
                if (!clean.whats.count({kind, what}) && deeperWhats.insert({kind, what}).second)
                    deeper.push_back({strikes.front(), {kind, n, what, strikes.front().step.at}});
            }
        }
        clearFaults();
        // After a session's end, or the service's, what shows on top (an alert, the text composer) is
        // closed first, as the user would: the phone may tell the end only then.
        bool sessionGone = sessionEnded;
        if (sessionEnded || sessionLost) {
            const bool signIn = closeWhatIsOnTop();
            sessionGone = signIn || !SaveUserDataHelp::storedToken();
            if (sessionGone && !signIn)
                c.broken.push_back(
                    {"the session ended but the sign-in screen does not show", session->dump()});
        }
        if (sessionGone) {
            for (auto& b : sessionLeftBehind()) c.broken.push_back(std::move(b));
            for (auto& b : nextAccountSeesNothing()) c.broken.push_back(std::move(b));
        }
        // With the fault gone the user tries again: where the failure left them, tapping what they
        // tapped first, when that is still there; and from the device list, in the world the failure
        // left (played again when they tried where they stood).
        if (!c.success) {
            std::string again;
            const bool stood =
                !relaunchedAt && !sessionGone && (run(flow().act, again, true) || !again.empty());
            if (!again.empty())
                c.broken.push_back({"the next try where the failure left the user failed at " + again,
                                    "it showed:" + announced(retryFrom) + "\n" + session->dump()});
            if (stood) playedAgain(strikes);
            if (flow().made)
                for (auto& b : madeIsListedAsTheServiceListsIt()) c.broken.push_back(std::move(b));
            const auto fromStart = announcements.size();
            if (const auto failedAt = triedFromTheStart(); !failedAt.empty())
                c.broken.push_back({"the next try from the start failed at " + failedAt,
                                    "it showed:" + announced(fromStart) + "\n" + session->dump()});
        }
        for (auto& b : unfired) c.broken.push_back(std::move(b));
        for (auto& b : secretsLeaked()) c.broken.push_back(std::move(b));
        // The case again, to where it ended, and the user leaves the screen and comes back.
        if (comesBackAfter(strikes)) {
            playedAgain(strikes);
            for (auto& b : screenDisagreesAgain()) c.broken.push_back(std::move(b));
        }
        return c;
    }

    // A refusal, status or radio fault the flow's screens tell by a text of their own (`kRefusalTexts`) is told by
    // it: in an alert or a message of the case, or on the screen it ends on. Judged for the last strike,
    // as one before it may keep the text from showing (a relaunch).
    std::vector<Break> toldOtherwise(std::size_t from, std::size_t to, const std::string& endScreen) const {
        if (armed.empty() || !armed.back().fired) return {};
        const auto& strike = armed.back().strike;
        const char* told = toldFor(flow().name, strike);
        if (!told) return {};
        const auto quoted = "\"" + std::string(told) + "\"";
        if (endScreen.find(quoted) != std::string::npos) return {};
        // What it was told by instead: the texts of the case's other alerts and messages, and its failure
        // screen's.
        std::string instead;
        const auto add = [&](const std::string& text) { instead += (instead.empty() ? "" : " / ") + text; };
        for (std::size_t i = from; i < to; ++i) {
            const auto& text = announcements[i].text;
            if (text.find(quoted) != std::string::npos) return {};
            const auto has = [&](const std::string& t) { return text.find(t) != std::string::npos; };
            if (tellsSuccess(text) || std::any_of(flow().along.begin(), flow().along.end(), has)) continue;
            for (auto open = text.find('"'); open != std::string::npos; open = text.find('"', open)) {
                const auto close = text.find('"', open + 1);
                if (close == std::string::npos) break;
                add(text.substr(open + 1, close - open - 1));
                open = close + 1;
            }
        }
        for (const auto& failure : flow().failures)
            if (endScreen.find(failure) != std::string::npos) add(failure);
        char status[16];
        std::snprintf(status, sizeof status, "0x%X", strike.status);
        const auto what = strike.refusal                 ? refusalName(*strike.refusal)
                          : strike.fault == Fault::Status ? std::string("status ") + status
                                                          : std::string(nameOf(strike.fault));
        return {{kToldOtherwise, what + " told as " + (instead.empty() ? "nothing" : instead) +
                                     ", not its own text " + told}};
    }

    // The act with its second password typed otherwise than its first, up to the touch that sends them:
    // none when the act types no password twice.
    static std::optional<Lines> mismatchedAct(const Lines& act) {
        const auto typed = [&](std::size_t i) { return typedSecrets({act[i]}); };
        for (std::size_t first = 0; first < act.size(); ++first) {
            const auto one = typed(first);
            if (one.empty()) continue;
            for (std::size_t second = first + 1; second < act.size(); ++second) {
                const auto two = typed(second);
                if (two.empty()) continue;
                if (two.front().bytes != one.front().bytes) break;
                Lines lines(act.begin(), act.begin() + std::ptrdiff_t(second));
                auto other = two.front().bytes;
                other.back() = std::isdigit(static_cast<unsigned char>(other.back())) ? char('0' + (other.back() - '0' + 1) % 10)
                                                                                      : char(other.back() ^ 1);
                lines.push_back(typeLine(typedIn(act[second])->field, other));
                for (auto i = second + 1; i < act.size() && act[i].rfind("wait-for ", 0) != 0; ++i)
                    lines.push_back(act[i]);
                return lines;
            }
            break;
        }
        return std::nullopt;
    }

    // The line that answers a question on a pop-up or a screen the other way: the pop-up's other
    // button, else the screen's back; none when it has neither.
    std::optional<std::string> otherTap(const std::string& accepting) {
        std::istringstream dump(session->dump());
        std::string line;
        std::size_t popUp = std::string::npos;  // the indent of the pop-up being read
        std::string other;
        bool accepts = false, back = false;
        while (std::getline(dump, line)) {
            const auto indent = line.find_first_not_of(' ');
            if (indent == std::string::npos) continue;
            if (popUp != std::string::npos && indent <= popUp) {
                if (accepts) break;
                popUp = std::string::npos, other.clear();
            }
            if (line.compare(indent, 9, "<pop-up>") == 0) popUp = indent;
            if (line[indent] != '[' || line.back() != ']') continue;
            const auto button = line.substr(indent + 1, line.size() - indent - 2);
            if (popUp == std::string::npos) {
                back = back || button == "back";
            } else if (button == accepting) {
                accepts = true;
            } else {
                other = button;
            }
        }
        if (accepts) return other.empty() ? std::nullopt : std::optional<std::string>("tap " + other);
        return back ? std::optional<std::string>("back") : std::nullopt;
    }

    // From a fresh world, the lines of the act, then (when `accepting` is given) the question on show
    // answered with its other button, and the world drained: what the answer broke; none when the
    // question has no other button. The question is an alert's, else a pop-up's or a screen's.
    std::optional<std::vector<Break>> otherAnswer(const std::string& name, const Lines& lines, const std::string& accepting,
                                                  bool inAlert = true) {
        std::string failed;
        if (!startCase({}, failed)) return std::vector<Break>{{"its start could not be reached", failed}};
        auto before = effectNow();
        auto othersBefore = othersNow();
        const auto from = announcements.size();
        const double firstTouch = now();
        if (!run(lines, failed))
            return std::vector<Break>{{"the act could not be played to the answer", failed + "\n" + session->dump()}};
        std::vector<Break> broken;
        // What was sent or made before the question (a command fetched for it, a gateway added before its
        // network is asked for) is not the answer's.
        const auto answeredAt = accepting.empty() ? actTimeline : met.size();
        if (!accepting.empty()) {
            before = effectNow();
            othersBefore = othersNow();
        }
        if (!accepting.empty() && !inAlert) {
            // A button tapped by its name is printed by its title.
            const auto button = session->driver().find<platform::ui::Button>(accepting);
            const auto other = otherTap(button ? button->printedName() : accepting);
            if (!other) return std::nullopt;
            const auto done = session->run(*other);
            if (!done.ok) return std::vector<Break>{{"the other answer could not be given", *other + ": " + done.error}};
        } else if (!accepting.empty()) {
            const auto alert = session->driver().alertText();
            std::string other;
            for (auto open = alert.find('['); open != std::string::npos; open = alert.find('[', open + 1)) {
                const auto button = alert.substr(open + 1, alert.find(']', open) - open - 1);
                if (button != accepting) other = button;
            }
            // An alert of one button tells a step done: no question.
            if (other.empty()) return std::nullopt;
            session->driver().pressAlert(other);
        }
        drain(firstTouch);
        const auto shown = whatWasShown(from, announcements.size());
        const auto writes = writesMet(answeredAt, met.size());
        for (const auto& [what, count] : writes)
            broken.push_back({"it sent " + tableName(what), std::to_string(count) + " times"});
        if (shown.successes > 0) broken.push_back({"it showed the success"});
        const auto after = effectNow();
        for (std::size_t i = 0; i < after.size(); ++i)
            if (after[i] != before[i])
                broken.push_back({flow().effect[i].name + " changed", "it is " + after[i] + " (before: " + before[i] + ")"});
        for (auto& b : othersChanged(othersBefore)) broken.push_back(std::move(b));
        for (auto& b : screenDisagrees(false)) broken.push_back(std::move(b));
        if (busy()) broken.push_back({"a busy indicator or pop-up stays"});
        if (accepting.empty() &&
            std::none_of(announcements.begin() + std::ptrdiff_t(from), announcements.end(),
                         [](const Announcement& a) { return a.text.find("不一致") != std::string::npos; }))
            broken.push_back({"nothing told the user the two differ"});
        if (!broken.empty()) broken.back().detail += "\n    shown:" + announced(from) + "\n" + session->dump();
        if (std::getenv("LOCKAPP_SWEEP_SHOW")) std::printf("%s\n    shown:%s\n", name.c_str(), announced(from).c_str());
        return broken;
    }

    // From a fresh world, the flow's start reached and the strikes armed for its first touch on; false
    // when the start could not be reached (`failed` says where).
    bool startCase(const std::vector<Strike>& strikes, std::string& failed) {
        freshWorld(std::any_of(strikes.begin(), strikes.end(),
                               [](const Strike& s) { return s.fault == Fault::Unseen; }));
        if (HasFatalFailure() || !run(flow().to, failed)) return false;
        beginAct();
        for (const auto& strike : strikes)
            armed.push_back({strike, strike.step.kind == Step::FirstTouch, {}});
        for (const auto& strike : strikes)
            if (strike.step.kind == Step::FirstTouch) loseRadio(strike.fault, deviceAt(flow().device));
        return true;
    }
    // The act under the armed strikes: whether it got through (else `failed` says where it stopped).
    bool actUnderFaults(std::string& failed) {
        deadline = now() + kLongest;
        inFaultedAct = true;
        const bool through = run(flow().act, failed);
        inFaultedAct = false;
        return through;
    }
    // The case played again to where it ended and the faults lifted, for the try from the start that
    // the user made instead of the one where they stood.
    void playedAgain(const std::vector<Strike>& strikes) {
        std::string failed;
        if (!startCase(strikes, failed)) return;
        const double firstTouch = now();
        actUnderFaults(failed);
        drain(firstTouch);
        watchingSuccess = false;
        clearFaults();
    }
    // Back to the device list as the user goes, and the flow from its start (after a relaunch, from
    // where it resumes): the line it failed at, or none.
    std::string triedFromTheStart() {
        backToList();
        Lines all = flow().resume.empty() ? flow().to : flow().resume;
        all.insert(all.end(), flow().act.begin(), flow().act.end());
        std::string failed;
        run(all, failed);
        return failed;
    }
    // Closes what shows over the screens as the user would (an alert, the text composer, a pop-up),
    // until the sign-in screen shows; whether it does.
    bool closeWhatIsOnTop() {
        for (int i = 0; i < 8 && !session->driver().exists("passwordField"); ++i) {
            if (const auto text = session->driver().alertText(); !text.empty())
                closeAlert(text);
            else if (!composed().empty())
                session->run("sms cancelled");
            else if (!session->run("tap 取消").ok)
                break;
            runFor(1);
        }
        return session->driver().exists("passwordField");
    }

    // After a failure that made something (a lock bound, a gateway added): once the user pulls the list
    // again, it is listed when the service lists it, and then it works.
    std::vector<Break> madeIsListedAsTheServiceListsIt() {
        std::vector<Break> broken;
        backToList();
        std::string failed;
        run(flow().seek, failed);
        const bool onService = flow().madeOnService(truth());
        const bool listed = scrolledTo(flow().made);
        if (onService && !listed)
            broken.push_back({"the service lists what the flow made, the application does not", session->dump()});
        if (!onService && listed) broken.push_back({"the application lists what the flow made, the service does not"});
        if (listed && !flow().use.empty() && !run(flow().use, failed))
            broken.push_back({"what the flow made is listed but does not work", failed});
        return broken;
    }

    // The alerts and messages shown since `from`, one a line, a repeated one once with its count.
    std::string announced(std::size_t from, std::size_t to = std::string::npos) const {
        std::string out;
        to = std::min(to, announcements.size());
        for (std::size_t i = from; i < to;) {
            std::size_t same = i + 1;
            while (same < to && announcements[same].text == announcements[i].text) ++same;
            auto text = announcements[i].text;
            std::replace(text.begin(), text.end(), '\n', ' ');
            out += "\n      " + text + (same - i > 1 ? " ×" + std::to_string(same - i) : "");
            i = same;
        }
        return out;
    }

    // Whether the strike's step came after the clean run's success (a step first met in a faulted
    // run: whether the step that led there did).
    bool afterTheSuccess(const Strike& strike) const {
        return strike.step.kind != Step::FirstTouch && strike.step.at >= clean.successAt;
    }

    // --- The settings the screens show (Flow::shows) and the marks their lists show (kMarks).
    // The screen as it stands, its alerts closed: each view of a setting on show shows it as held,
    // each list of a mark on show carries it on the rows the truth says (after a failure, a list that
    // keeps what it read may show the truth of the first touch), and no list holds a row twice.
    std::vector<Break> screenDisagrees(bool succeeded) {
        const auto when = "as the case left the screen";
        auto broken = settingsShown(flow(), truth(), session->driver(), false, false, when);
        for (auto& b : marksShown(flow(), truth(), session->dump(), !succeeded, marksAtFirstTouch, when))
            broken.push_back(std::move(b));
        for (auto& b : doubledInLists(when)) broken.push_back(std::move(b));
        return broken;
    }
    // The user leaves to the device list and comes back: the list shows its settings and marks as
    // held; each list of a mark of the flow, reached from there, carries it as held; and then every view
    // of a setting of the flow's screens shows it as held.
    std::vector<Break> screenDisagreesAgain() {
        if (flow().shows.empty() && flow().marks.empty()) return {};
        const auto left = "once the user left the screen";
        backToList();
        auto broken = settingsShown(flow(), truth(), session->driver(), true, true, left);
        for (auto& b : marksShown(flow(), truth(), session->dump(), false, {}, left))
            broken.push_back(std::move(b));
        for (const auto& name : flow().marks) {
            const auto* mark = markNamed(name);
            const auto to = mark ? mark->to(truth(), flow()) : std::nullopt;
            if (!to) continue;
            backToList();
            std::string failed;
            if (!run(*to, failed)) {
                broken.push_back(
                    {"the list of " + name + " could not be reached again", failed + "\n" + session->dump()});
                continue;
            }
            drain(now());
            for (auto& b : markReadBack(*mark, flow(), truth(), session->dump(), left))
                broken.push_back(std::move(b));
            // And down the list a page at a time, as the user reads on: rows shown again in reused
            // cells, and pages loaded on the way.
            for (int page = 1; page <= kMarkPages && session->run("scroll down").ok; ++page) {
                drain(now());
                for (auto& b : markReadBack(*mark, flow(), truth(), session->dump(),
                                            std::string(left) + ", " + std::to_string(page) + " pages down"))
                    broken.push_back(std::move(b));
            }
        }
        if (std::none_of(flow().shows.begin(), flow().shows.end(), [](const Shows& s) { return !s.view.empty(); }))
            return broken;
        backToList();
        std::string failed;
        const auto back = flow().backTo ? flow().backTo(truth()) : flow().resume.empty() ? flow().to : flow().resume;
        if (!run(back, failed)) {
            broken.push_back({"the flow's screen could not be reached again", failed + "\n" + session->dump()});
            return broken;
        }
        drain(now());
        for (auto& b : settingsShown(flow(), truth(), session->driver(), false, true, "once the user came back"))
            broken.push_back(std::move(b));
        return broken;
    }
    // Coming back is judged after the first case of each kind of fault (the lock's statuses carried
    // out apart from the refusals).
    bool comesBackAfter(const std::vector<Strike>& strikes) {
        if ((flow().shows.empty() && flow().marks.empty()) || strikes.size() != 1) return false;
        return screensSampled.insert({strikes.front().fault, strikes.front().carriedOut}).second;
    }
    std::set<std::pair<Fault, bool>> screensSampled;

    // --- Locks that differ (SweepDiffer.h): the user goes from the flow's lock to one that leaves out
    // what it has, and back.
    // How far along B's start the user gets, each line given half a minute (B is on nobody's radio);
    // what the screens show then, once all is done; none short of its `reach`.
    std::optional<std::string> onB(const Switch& change, std::size_t& reached) {
        reached = 0;
        for (const auto& line : change.to) {
            deadline = now() + 30;
            std::string failed;
            if (!run({line}, failed)) break;
            ++reached;
        }
        deadline = std::numeric_limits<double>::infinity();
        drain(now());
        if (reached < change.reach) return std::nullopt;
        return session->dump();
    }
    // The flow's start on its own lock, what its screen shows once all is done.
    std::string onA(std::string& failed) {
        backToListTop();
        if (!run(flow().to, failed)) return "";
        drain(now());
        return session->dump();
    }
    // What the phone keeps of its current lock: the keys the store's table names as the current lock's
    // or its details', and the details listed as kept (StoreScopes.h).
    static std::map<std::string, std::string> currentLockKept() {
        auto keys = store::lockDetailKeys();
        for (const auto& entry : store::kEntries)
            if (entry.kind == store::Preference && entry.match == store::Exact &&
                (entry.roles & (store::kCurrentLock | store::kLockDetail)))
                keys.emplace_back(entry.name);
        std::map<std::string, std::string> kept;
        for (const auto& key : keys)
            if (const auto value = platform::Preferences::standard().objectForKey(key)) kept[key] = value->dump();
        return kept;
    }
    // Each key kept otherwise than before, with both values.
    static std::map<std::string, std::string> keptOtherwise(const std::map<std::string, std::string>& before,
                                                            const std::map<std::string, std::string>& now) {
        std::map<std::string, std::string> differ;
        for (const auto* side : {&before, &now})
            for (const auto& [key, value] : *side) {
                const auto was = before.count(key) ? before.at(key) : "nothing";
                const auto is = now.count(key) ? now.at(key) : "nothing";
                if (was != is) differ[key] = is + " (before: " + was + ")";
            }
        return differ;
    }
    // What the requests, links and commands in [from, to) name of `a` while the user was on `b`.
    std::vector<Break> sentForOther(std::size_t from, std::size_t to, const Switch& change, const nlohmann::json& rowB,
                                    const nlohmann::json& rowA) {
        std::vector<Break> broken;
        for (auto i = from; i < to; ++i) {
            const auto& [kind, what] = met[i];
            if (kind == Step::Request) {
                if (const auto says = namesOther(formsSent[i], rowB, rowA))
                    broken.push_back({"a request sent on " + change.b + " names " + change.a, what + ": " + *says});
            } else if (what.substr(0, what.find(' ')) != change.b) {
                broken.push_back({"a link or command on " + change.b + " went to another device", what});
            }
        }
        return broken;
    }
    // On the device list, scrolled down to B: B's row shows once, by its own name, with none of A's
    // values, and A's row alone shows A's name; each row's network state and battery level as the
    // service holds them.
    std::vector<Break> listShowsEachAsItself(const Switch& change, const std::set<std::string>& onlyA) {
        std::vector<Break> broken;
        backToList();
        const auto locks = locksOf(*demo->service(), flow().account.mobile);
        const auto& nameA = locks.at(change.a);
        const auto& nameB = locks.at(change.b);
        session->run("tap 门锁列表");
        if (!scrolledTo(nameB)) return {{"the device list never shows " + nameB, session->dump()}};
        const auto naming = [](const std::string& row, const std::string& name) {
            return row.find("\"" + name + "\"") != std::string::npos || row.find("\"" + name + " (") != std::string::npos;
        };
        std::size_t rowsA = 0, rowsB = 0;
        for (const auto& row : listShown({nameA, nameB})) {
            rowsA += naming(row, nameA);
            if (!naming(row, nameB)) continue;
            ++rowsB;
            for (const auto& text : onlyA)
                if (row.find(text) != std::string::npos)
                    broken.push_back({"the device list shows " + change.a + "'s " + text + " on " + change.b + "'s row", row});
        }
        if (rowsB != 1 || rowsA > 1)
            broken.push_back({"the device list shows " + nameB + " on " + std::to_string(rowsB) + " rows and " + nameA +
                                  " on " + std::to_string(rowsA),
                              session->dump()});
        for (const char* mark : {"a lock's network state", "a lock's battery level"})
            for (auto& b : markReadBack(*markNamed(mark), flow(), truth(), session->dump(), "once the user was on " + change.b))
                broken.push_back(std::move(b));
        return broken;
    }

    // The pages of a mark's list read down from its top.
    static constexpr int kMarkPages = 6;
    struct Armed {
        Strike strike;
        bool fired = false;
        std::string instead;  // what the step was when it came, when not the strike's
    };

    std::unique_ptr<DemoEnvironment> demo;
    std::unique_ptr<TerminalSession> session;
    std::shared_ptr<platform::InProcessTransport> transport;
    std::vector<platform::InProcessTransport::Responder> hung;
    // Takes a request to answer later, after a test's own rule; whether it took it.
    std::function<bool(const std::string& path, const platform::URLRequest&,
                       const platform::InProcessTransport::Responder&, std::size_t at)>
        holds;
    std::shared_ptr<int> sampling;
    std::vector<std::weak_ptr<platform::ui::View>> shown;
    std::vector<Announcement> announcements;
    std::optional<std::size_t> relaunchedAt;  // the announcements shown before the relaunch
    int relaunchCount = 0;
    std::vector<Met> met;                     // every link, command and request, as they came
    std::map<std::size_t, std::map<std::string, std::string>> formsSent;  // each request's fields, by its place in `met`
    std::vector<double> metAt;                // when each came, virtual seconds
    std::map<Step::Kind, int> metOfKind, actFrom;
    std::size_t actTimeline = 0;  // where the flow's own steps began
    std::size_t actAnnouncements = 0;        // the alerts and messages shown before the first touch
    std::vector<std::string> textsComposed;  // the text messages composed since the first touch
    bool watchingSuccess = false;            // for the screen of the flow's success, from the first touch
    std::size_t stepsAtLastLook = 0;
    std::vector<Armed> armed;
    double deadline = std::numeric_limits<double>::infinity();
    bool inFaultedAct = false;  // a failure screen ends the act's waits
    bool noteControls = false;  // the controls on show are noted before each line (Coverage)
    bool listsWrongTold = false;  // a list read wrong (listsReadNow), told once a test
    // What the lists on show hold wrong at any moment: a choice or a record on two rows, a row that
    // carries a mark read at every line otherwise than held; told once a test.
    void listsReadNow(const std::string& when) {
        if (listsWrongTold) return;
        auto broken = doubledInLists(when);
        for (auto& b : marksShownNow(flow(), truth(), marksAtFirstTouch, when)) broken.push_back(std::move(b));
        for (const auto& b : broken) ADD_FAILURE() << flow().name << ": " << b.kind << b.detail << "\n" << session->dump();
        listsWrongTold = !broken.empty();
    }
    // The flow's act, the controls on show noted before each of its lines.
    bool runActNoted(std::string& failed) {
        noteControls = true;
        const bool through = run(flow().act, failed);
        noteControls = false;
        return through;
    }
    // Whether each line of the dump before, in order, is among those of the dump after: no value it
    // showed is gone or changed, whatever shows beside it now. A field being typed in reads as any other,
    // and a preset picked as one not (a pick made by hand unpicks it).
    static bool shownStill(const std::string& before, const std::string& after) {
        const auto lines = [](std::string dump) {
            for (const std::string mark : {" (editing)", " (selected)", "*"})
                for (auto at = dump.find(mark); at != std::string::npos; at = dump.find(mark, at)) dump.erase(at, mark.size());
            Lines out;
            std::istringstream in(dump);
            for (std::string line; std::getline(in, line);) out.push_back(line);
            return out;
        };
        const auto was = lines(before), is = lines(after);
        auto at = is.begin();
        for (const auto& line : was) {
            at = std::find(at, is.end(), line);
            if (at == is.end()) return false;
            ++at;
        }
        return true;
    }
    // Each date sheet the act opens, confirmed as it opens (its wheels left alone), changes no value the
    // screen showed: the wheels open on what their button shows (a field that showed none may show its
    // pick now). Each from a fresh world, where the act opens it.
    void pickersConfirmedAsTheyOpen() {
        const auto& act = flow().act;
        // A sheet: from the tap whose next line but waits is a choice, to the line that waits it gone.
        std::vector<std::pair<std::size_t, std::size_t>> sheets;
        for (std::size_t i = 0; i < act.size(); ++i) {
            auto next = i + 1;
            while (next < act.size() && act[next].rfind("wait", 0) == 0) ++next;
            if (act[i].rfind("tap ", 0) != 0 || next >= act.size() || act[next].rfind("choose ", 0) != 0) continue;
            const auto gone = std::find(act.begin() + std::ptrdiff_t(next), act.end(), "wait-gone <date sheet>");
            if (gone == act.end()) continue;
            sheets.push_back({i, std::size_t(gone - act.begin())});
            i = sheets.back().second;
        }
        if (sheets.empty()) GTEST_SKIP() << "its act opens no date sheet";
        for (const auto& [open, close] : sheets) {
            if (open != sheets.front().first) freshWorld();
            std::string failed;
            ASSERT_TRUE(run(flow().to, failed) && run(Lines(act.begin(), act.begin() + std::ptrdiff_t(open)), failed))
                << failed << "\n" << session->dump();
            drain(now());
            const auto before = session->dump();
            Lines confirmed;
            for (auto i = open; i <= close; ++i)
                if (act[i].rfind("choose ", 0) != 0) confirmed.push_back(act[i]);
            ASSERT_TRUE(run(confirmed, failed)) << failed << "\n" << session->dump();
            drain(now());
            if (const auto after = session->dump(); !shownStill(before, after))
                ADD_FAILURE() << act[open] << ", confirmed as it opened, changed the screen:\n"
                              << after << "before:\n" << before;
        }
    }
    // Which rows of the act's screens a tap works, for the coverage: the act runs with each row on show
    // that this process has not tried yet tapped once before its line. A row that changes nothing (on
    // the screen, in what is sent or linked) takes no tap, and the act goes on; one that does something
    // is a control, and the act starts again in a fresh world, past the rows tried.
    void tryRows() {
        for (;;) {
            std::string failed;
            ASSERT_TRUE(run(flow().to, failed)) << failed << "\n" << session->dump();
            tryingRows = true;
            aRowWorked = false;
            const bool through = run(flow().act, failed);
            tryingRows = false;
            if (!aRowWorked) {
                EXPECT_TRUE(through) << failed << "\n" << session->dump();
                return;
            }
            freshWorld();
        }
    }
    bool tryingRows = false, aRowWorked = false;
    // The screen as a row's tap may leave it without having done anything: the row selected (and
    // another one not), the typing ended.
    static std::string untouched(const std::string& screen) {
        std::istringstream lines(screen);
        std::string out, line;
        while (std::getline(lines, line)) {
            if (const auto mark = line.find_first_not_of(' '); mark != std::string::npos && line.compare(mark, 2, "* ") == 0)
                line[mark] = '-';
            for (std::size_t at; (at = line.find(" (editing)")) != std::string::npos;) line.erase(at, 10);
            out += line + "\n";
        }
        return out;
    }
    // Taps each row on show not tried yet; false at the first that does something: the world is no
    // longer the act's.
    bool rowsTakeNoTap() {
        static std::set<std::string> tried;  // by this process, whatever the flow
        auto& driver = session->driver();
        for (const auto& [row, cell] : Coverage::rowsOnShow()) {
            if (!tried.insert(row).second) continue;
            driver.settle();
            const auto screen = untouched(session->dump());
            const auto steps = met.size();
            // A tap that tries is no user's: it operates nothing.
            const auto operated = std::exchange(driver.operated, nullptr);
            driver.tap(cell);
            driver.settle();
            driver.operated = operated;
            if (untouched(session->dump()) != screen || met.size() != steps) {
                Coverage::shared().noteWorks(row);
                aRowWorked = true;
                return false;
            }
        }
        return true;
    }
    std::set<std::string> writingPaths;  // paths whose requests changed the service's records
    std::set<std::size_t> wrote;         // the requests in `met` that changed the service's records
    CleanRun clean;
    std::vector<Deeper> deeper;
    std::set<std::pair<Step::Kind, std::string>> deeperWhats;
    std::map<std::string, MarkedRows> marksAtFirstTouch;  // the rows each mark's list was to carry then
    std::vector<Secret> secrets;  // those the case handles
    std::set<std::string> leaked;  // the leaks told in the case
};

TEST_P(FlowSweepTest, DoesWhatItShowsAndEndsOnceUnderEveryFaultAtEveryStep) {
    std::string failed;
    // The clean run, drained of what it sends after the last touch, gives the steps.
    ASSERT_TRUE(run(flow().to, failed)) << failed << "\n" << session->dump() << announced(0);
    beginAct();
    const auto countsBefore = countsNow();
    const auto [cleanFrom, before, checks, othersBefore, firstTouch] = atFirstTouch();
    const bool through = runActNoted(failed);
    ASSERT_TRUE(through) << failed << "\n" << session->dump() << announced(cleanFrom);
    // A flow that shows no success of its own has succeeded once its last change is made.
    const auto actDone = met.size();
    drain(firstTouch);
    clean.steps = stepsMet(met.size());
    for (const auto& m : met) clean.whats.insert({m.kind, m.what});
    clean.writes = writesMet(actTimeline, met.size());
    clean.effect = effectNow();
    // Where the success came: when its alert or message showed; for a success a screen tells (which
    // shows once the screen has moved, after the reads it makes as it opens) and for a flow that shows
    // none, once the last change before it was made.
    watchingSuccess = false;
    const auto told = std::find_if(announcements.begin() + std::ptrdiff_t(cleanFrom), announcements.end(),
                                   [&](const Announcement& a) { return tellsSuccess(a.text); });
    const auto successSteps = told == announcements.end() ? actDone : told->steps;
    clean.successAt = successSteps - actTimeline;
    if (told == announcements.end() || told->text == kSuccessScreen) {
        const auto writes = writesMet(actTimeline, successSteps);
        for (std::size_t i = actTimeline; i < successSteps; ++i)
            if (writes.count(met[i].what)) clean.successAt = i + 1 - actTimeline;
    }
    clean.emptyStates = emptyStates(session->dump() + announced(cleanFrom));
    // What the clean run shows is true too: its success once, no failure and nothing of the layers.
    const auto cleanShown = whatWasShown(cleanFrom, announcements.size());
    EXPECT_EQ(cleanShown.successes, flow().success ? 1 : 0)
        << "the clean run's successes shown:" << announced(cleanFrom);
    EXPECT_EQ(cleanShown.reports + cleanShown.layer, 0)
        << "the clean run showed a failure:" << announced(cleanFrom);
    if (std::getenv("LOCKAPP_SWEEP_SHOW")) {
        for (const auto& step : clean.steps) std::printf("clean step %s\n", step.name().c_str());
        std::printf("clean run's success after %zu steps; shown:%s\nclean run ends on:\n%s\n",
                    clean.successAt, announced(cleanFrom).c_str(), session->dump().c_str());
    }
    ASSERT_GE(int(clean.steps.size()), flow().floor) << "steps were lost from the clean run";
    for (const auto& b : intentBroken(checks))
        ADD_FAILURE() << "the clean run: " << b.kind << ": " << b.detail;
    for (const auto& b : storedLocksDiffer()) ADD_FAILURE() << "the clean run: " << b.kind << ": " << b.detail;
    for (const auto& b : othersChanged(othersBefore)) ADD_FAILURE() << "the clean run: " << b.kind << ": " << b.detail;
    for (const auto& b : screenDisagrees(true))
        ADD_FAILURE() << "the clean run: " << b.kind << ": " << b.detail;
    backToList(true);
    for (const auto& b : screenDisagreesAgain()) ADD_FAILURE() << "after the clean run: " << b.kind << ": " << b.detail;
    for (const auto& b : pagedListsBroken()) ADD_FAILURE() << "after the clean run: " << b.kind << ": " << b.detail;
    for (const auto& b : secretsLeaked()) ADD_FAILURE() << "the clean run: " << b.kind << ": " << b.detail;
    EXPECT_NE(before, clean.effect) << "the clean run changed nothing it names";
    // What the clean run does is judged on its own too, not only as the measure of the faulted runs.
    const auto countsAfter = countsNow();
    for (std::size_t i = 0; i < flow().effect.size(); ++i) {
        if (const auto rises = flow().effect[i].rises) {
            EXPECT_EQ(countsAfter[i] - countsBefore[i], *rises)
                << flow().effect[i].name << ", counted, went from " << countsBefore[i] << " to " << countsAfter[i]
                << " in the clean run";
        }
    }
    for (const auto& [what, count] : clean.writes) {
        const auto& repeats = flow().repeats;
        if (count > 1 && std::find(repeats.begin(), repeats.end(), tableName(what)) == repeats.end())
            ADD_FAILURE() << tableName(what) << " sent " << count << " times in the clean run";
    }
    // What the tables name of this flow's steps, it sends: a name that matches no step strikes nothing.
    for (const auto& repeat : flow().repeats)
        EXPECT_TRUE(std::any_of(clean.writes.begin(), clean.writes.end(),
                                [&](const auto& write) { return tableName(write.first) == repeat && write.second > 1; }))
            << repeat << " is listed as sent more than once, but the clean run did not";
    for (const auto& row : kRefusalTexts)
        if (std::any_of(row.flows.begin(), row.flows.end(), [&](const char* f) { return flow().name == std::string(f); })) {
            EXPECT_TRUE(row.at == kFirstTouch ||
                        std::any_of(clean.whats.begin(), clean.whats.end(),
                                    [&](const auto& step) { return row.comesAt(step.first, step.second); }))
                << row.at << " has refusals this flow tells apart, but its clean run never sent it";
        }

    for (const auto& b : pacedWorkBroken()) ADD_FAILURE() << "after the clean run: " << b.kind << ": " << b.detail;

    // The user signs out after the clean run: what the flow wrote of the account goes with the session
    // as it does when the service ends it, and the next account sees none of it.
    backToList();
    ASSERT_TRUE(run(kSignOut, failed) && closeWhatIsOnTop())
        << "the sign-out after the clean run failed at " << failed << "\n"
        << session->dump();
    for (const auto& b : sessionLeftBehind()) ADD_FAILURE() << "after the clean run's sign-out: " << b.kind;
    for (const auto& b : nextAccountSeesNothing())
        ADD_FAILURE() << "after the clean run's sign-out: " << b.kind << ": " << b.detail;
    for (const auto& b : secretsLeaked())
        ADD_FAILURE() << "after the clean run's sign-out: " << b.kind << ": " << b.detail;

    // Cases excused by each entry, by the fault of the entry that met the strike (-1: any fault).
    std::map<std::pair<const Expected*, int>, int> excused;
    int cases = 0, faulty = 0, asItsRules = 0;
    const auto judgeCase = [&](const std::vector<Strike>& strikes) {
        auto c = runCase(strikes);
        if (HasFatalFailure()) return;
        ++cases;
        std::vector<Break> left;
        bool anyExcused = false;
        for (const auto& b : c.broken) {
            std::optional<std::pair<const Expected*, int>> by;
            for (const auto& entry : kExpected)
                for (const auto& strike : strikes) {
                    const bool late = b.kind == kFailureAfterSuccess && !afterTheSuccess(strikes.front()) &&
                                      !lasts(strike.fault);
                    if (by || late || !excuses(entry, flow().name, strike, b)) continue;
                    const auto fault = std::find_if(entry.faults.begin(), entry.faults.end(),
                                                    [&](const Struck& s) { return s.meets(strike); });
                    by = {&entry, fault == entry.faults.end() ? -1 : int(fault - entry.faults.begin())};
                }
            if (by) {
                ++excused[*by];
                anyExcused = true;
            } else {
                left.push_back(b);
            }
        }
        if (anyExcused) ++asItsRules;
        if (std::getenv("LOCKAPP_SWEEP_SHOW"))
            std::printf("%s%s\n    shown:%s\n", c.name.c_str(), c.succeeded ? " (went through)" : "", c.shown.c_str());
        if (left.empty()) return;
        ++faulty;
        std::string all;
        for (const auto& b : left) all += "\n    " + b.kind + (b.detail.empty() ? "" : ": " + b.detail);
        ADD_FAILURE() << c.name << (c.succeeded ? " (went through)" : " (failed at " + c.failed + ")") << all
                      << "\n    shown:" << c.shown << "\n"
                      << c.endScreen;
    };
    for (const auto& step : clean.steps)
        for (const auto& strike : strikesAt(step, exchangesKeys(step), flow().seenOnTheWay)) {
            judgeCase({strike});
            if (HasFatalFailure()) return;
        }
    const auto firstLevel = cases;
    for (const auto& d : deeper)
        for (const auto& strike : strikesAt(d.step, exchangesKeys(d.step), flow().seenOnTheWay)) {
            judgeCase({d.base, strike});
            if (HasFatalFailure()) return;
        }

    std::printf("%s: %zu steps, %d cases (%d one level deeper, at %zu steps first met under a fault), %d as "
                "its rules make them, %d broken\n",
                flow().name, clean.steps.size(), cases, cases - firstLevel, deeper.size(), asItsRules, faulty);
    for (const auto& entry : kExpected) {
        if (std::none_of(entry.flows.begin(), entry.flows.end(),
                         [&](const char* f) { return std::string(f) == flow().name; }))
            continue;
        const std::string what = std::string(entry.breaks) + (entry.step ? std::string(" at ") + entry.step : "");
        int all = excused[{&entry, -1}];
        for (std::size_t i = 0; i < entry.faults.size(); ++i) {
            const int by = excused[{&entry, int(i)}];
            all += by;
            EXPECT_GT(by, 0) << "a fault of an expected break that excused no case: " << what << " / "
                             << entry.faults[i].name();
        }
        std::printf("  %4d excused: %s\n", all, what.c_str());
        EXPECT_GT(all, 0) << "an expected break that no case met: " << what;
    }
}

// The user's other answers, each from a fresh world: two fields that ask for the same password typed
// differently, and each question the flow asks on its way (a text of its `along` answered in an alert,
// or by a tap on a pop-up or a screen) answered with the alert's or pop-up's other button, or the
// screen's back. Neither reaches the lock or the service, shows
// a success or changes what the flow changes; a mismatch is told ("不一致": the two differ).
TEST_P(FlowSweepTest, ChangesNothingOnAMismatchOrTheOtherAnswer) {
    const auto& act = flow().act;
    int answered = 0;
    if (const auto mismatched = mismatchedAct(act)) {
        ++answered;
        const auto broken = otherAnswer("two passwords that differ", *mismatched, {});
        for (const auto& b : *broken)
            ADD_FAILURE() << "two passwords that differ: " << b.kind << (b.detail.empty() ? "" : ": " + b.detail);
    }
    for (std::size_t i = 0; i < act.size(); ++i) {
        const auto& line = act[i];
        // The start may leave the question on show for the act's first line to answer; a pop-up's
        // question may be filled in (typed into) before it is answered.
        auto at = i;
        while (at > 0 && (act[at - 1].rfind("type ", 0) == 0 || act[at - 1].rfind("clear ", 0) == 0)) --at;
        const auto& asked = at > 0 ? act[at - 1] : flow().to.empty() ? line : flow().to.back();
        const bool inAlert = line.rfind("alert ", 0) == 0;
        if ((!inAlert && line.rfind("tap ", 0) != 0) || asked.rfind("wait-for ", 0) != 0 ||
            std::find(flow().along.begin(), flow().along.end(), asked.substr(9)) == flow().along.end())
            continue;
        const auto name = "the other answer to " + asked.substr(9);
        const auto broken = otherAnswer(name, Lines(act.begin(), act.begin() + std::ptrdiff_t(i)),
                                        line.substr(inAlert ? 6 : 4), inAlert);
        if (!broken) continue;
        ++answered;
        for (const auto& b : *broken)
            ADD_FAILURE() << name << ": " << b.kind << (b.detail.empty() ? "" : ": " + b.detail);
    }
    std::printf("%s: %d other answers\n", flow().name, answered);
}

// Locks that differ: from a fresh world, the user opens the flow's start on B, a lock that leaves out
// what the service may leave out (SweepDiffer.h), as the measure of B's screens; then on the flow's own
// lock A, whose values show nowhere else; then on B again, and back on A. B's screens show none of A's
// values and as they showed before A, the device list shows B's row as B's, and what was sent while on
// B names B; A's screens show A's own again.
TEST_P(FlowSweepTest, ShowsNothingOfOneLockOnAnother) {
    const auto index = std::size_t(std::find_if(kFlows.begin(), kFlows.end(),
                                                [&](const Flow& f) { return f.name == std::string(flow().name); }) -
                                   kFlows.begin());
    const auto change = switchOf(flow(), index, truth());
    if (!change) GTEST_SKIP() << "its start opens no lock by its name, or is taken once a session";
    ASSERT_TRUE(change->differing) << "no lock of the world differs beside " << change->a;
    const auto& account = flow().account;
    const auto a = shownOf(truth(), account, change->a);
    const auto b = shownOf(truth(), account, change->b);
    const auto rowA = listedRow(truth(), account, change->a);
    const auto rowB = listedRow(truth(), account, change->b);
    std::set<std::string> onlyA, onlyB;
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::inserter(onlyA, onlyA.end()));
    std::set_difference(b.begin(), b.end(), a.begin(), a.end(), std::inserter(onlyB, onlyB.end()));
    std::printf("%s: %s, then %s, which leaves out %s\n", flow().name, change->a.c_str(), change->b.c_str(),
                change->differing->lacks);

    std::size_t alone = 0, after = 0;
    const auto first = onB(*change, alone);
    ASSERT_TRUE(first) << change->b << "'s screens could not be reached: " << alone << " of its start's lines\n"
                       << session->dump();
    const auto keptAlone = currentLockKept();
    std::string failed;
    const auto ownA = onA(failed);
    ASSERT_TRUE(failed.empty()) << failed << "\n" << session->dump();
    backToListTop();
    const auto from = met.size();
    const auto second = onB(*change, after);
    const auto sent = met.size();
    const auto keptAfter = currentLockKept();
    ASSERT_TRUE(second) << change->b << "'s screens could not be reached after " << change->a << "'s: " << after
                        << " of its start's lines\n" << session->dump();
    EXPECT_EQ(after, alone) << change->b << "'s start went otherwise after " << change->a << "'s";
    for (const auto& text : onlyA)
        EXPECT_EQ(second->find(text), std::string::npos)
            << change->b << "'s screen shows " << change->a << "'s " << text << "\n" << *second;
    // The same but for the numbers (times, counts) that the virtual clock moved on.
    const auto shape = [](const std::string& dump) {
        std::string out;
        for (char c : dump)
            if (!std::isdigit(static_cast<unsigned char>(c)) || out.empty() || out.back() != '#')
                out += std::isdigit(static_cast<unsigned char>(c)) ? '#' : c;
        return out;
    };
    if (shape(*second) != shape(*first))
        ADD_FAILURE() << change->b << "'s screen shows otherwise after " << change->a << "'s:\n"
                      << *second << "alone, it showed:\n" << *first;
    for (const auto& [key, value] : keptOtherwise(keptAlone, keptAfter))
        ADD_FAILURE() << "the phone keeps " << key << " of " << change->b << " otherwise after " << change->a
                      << "'s: " << value;
    for (const auto& broken : sentForOther(from, sent, *change, rowB, rowA))
        ADD_FAILURE() << broken.kind << ": " << broken.detail;
    for (const auto& broken : listShowsEachAsItself(*change, onlyA))
        ADD_FAILURE() << broken.kind << ": " << broken.detail;

    const auto againA = onA(failed);
    ASSERT_TRUE(failed.empty()) << failed << "\n" << session->dump();
    for (const auto& text : a)
        if (ownA.find(text) != std::string::npos) {
            EXPECT_NE(againA.find(text), std::string::npos)
                << change->a << "'s screen no longer shows its " << text << "\n" << againA;
        }
    for (const auto& text : onlyB)
        if (ownA.find(text) == std::string::npos) {
            EXPECT_EQ(againA.find(text), std::string::npos)
                << change->a << "'s screen shows " << change->b << "'s " << text << "\n" << againA;
        }
    if (std::getenv("LOCKAPP_SWEEP_SHOW"))
        std::printf("%s alone:\n%s\n%s:\n%s\n%s after:\n%s\n", change->b.c_str(), first->c_str(), change->a.c_str(),
                    ownA.c_str(), change->b.c_str(), second->c_str());
}

// The service learns of a lock after the device list read it (`changedOnService`: a battery reading
// from another phone, the lock gone offline): its screen, once open, shows it as the service holds it
// now, just as when the list read it so. Once a lock: the first flow whose start opens its home screen.
TEST_P(FlowSweepTest, OpensOnTheLockAsTheServiceHoldsItNow) {
    const auto opensHome = [](const std::string& line) { return line == "wait-for 主页" || line == "wait-for unlockButton"; };
    const auto home = std::find_if(flow().to.begin(), flow().to.end(), opensHome);
    const auto first = std::find_if(kFlows.begin(), kFlows.end(), [&](const Flow& f) {
        return f.device == flow().device && f.resume.empty() && std::any_of(f.to.begin(), f.to.end(), opensHome);
    });
    if (home == flow().to.end() || !flow().resume.empty() || first->name != std::string(flow().name))
        GTEST_SKIP() << "another flow opens this lock's home screen first, or this one opens none";
    const Lines to(flow().to.begin(), home + 1);
    std::string failed;
    changedOnService(truth(), flow().device);
    ASSERT_TRUE(run({"?tap 门锁列表", "refresh"}, failed) && run(to, failed)) << failed << "\n" << session->dump();
    drain(now());
    const auto readSo = session->dump();
    freshWorld();
    changedOnService(truth(), flow().device);
    ASSERT_TRUE(run(to, failed)) << failed << "\n" << session->dump();
    drain(now());
    if (const auto shown = session->dump(); shown != readSo)
        ADD_FAILURE() << "the lock's screen shows what the device list read before the service learned more:\n"
                      << shown << "where, read after, it shows:\n" << readSo;
}

// A quick double tap on each button of a flow does one tap's work, and so does a tap again while its
// work is out. Against a clean run of the flow: every tap of its act made twice at once (`tap X x2`),
// and, from a fresh world, each tap whose work sends (a request or a lock command, as the clean run
// shows) made again once its first send has gone out, its answer held a second on the virtual clock.
// Either run sends each request and command as often as the clean run, leaves what the flow changes
// as it left it, shows its success once and no failure, and leaves no pop-up; then the buttons take a
// tap again: some flows done once more from the device list (another member; the door once it has
// closed).
class DoubleTapTest : public FlowSweepTest {
  protected:
    // How long the answer of a tap's first send is held: within every wait of the lock link's and the
    // request layer's for an answer.
    static constexpr double kHeldFor = 1;

    // A tap of the act whose work sends: its line, the line its first send came in (the act's size:
    // after the last line) and that send's place among the steps from the first touch.
    struct Sending {
        std::size_t line, sentIn, step;
    };

    // The act with each tap made twice at once, but a switch's or a choice's row: two taps on either
    // are two wishes.
    Lines doubled(const std::set<std::size_t>& switches) const {
        Lines out = flow().act;
        for (std::size_t i = 0; i < out.size(); ++i)
            if (out[i].rfind("tap ", 0) == 0 && !switches.count(i)) out[i] += " x2";
        return out;
    }
    static bool waits(const std::string& line) { return line.rfind("wait", 0) == 0; }

    // Every request and lock command met from the first touch, by path or by device and code.
    std::map<std::string, int> sendsMet() const {
        std::map<std::string, int> sends;
        for (std::size_t i = actTimeline; i < met.size(); ++i)
            if (met[i].kind == Step::Request || met[i].kind == Step::Command) ++sends[met[i].what];
        return sends;
    }
    // What the clean run did.
    struct Clean {
        std::map<std::string, int> sends;
        std::vector<std::string> effect;
        std::vector<Sending> taps;
        std::vector<Met> steps;  // from the first touch
        std::set<std::size_t> switches;  // the lines that tap a switch or a choice's row
    };
    // Up to the flow's start; the first touch's time, and the announcements shown before it.
    double start(std::size_t& from) {
        std::string failed;
        EXPECT_TRUE(run(flow().to, failed)) << failed << "\n" << session->dump();
        beginAct();
        from = announcements.size();
        return now();
    }
    // The act once, a line at a time, drained; each send of a tap's work is the work of the last tap
    // before it.
    Clean cleanRun() {
        std::size_t from = 0;
        const double firstTouch = start(from);
        const auto& act = flow().act;
        std::vector<std::size_t> before;  // the steps met before each line, and before the drain
        std::set<std::size_t> switches;
        for (const auto& line : act) {
            if (const auto tap = parseTerminalCommand(line).command; tap && tap->kind == TerminalCommand::Kind::Tap)
                if (const auto view = session->driver().find(tap->target);
                    std::dynamic_pointer_cast<platform::ui::Switch>(view) || picksAChoice(view))
                    switches.insert(before.size());
            before.push_back(met.size() - actTimeline);
            std::string failed;
            EXPECT_TRUE(run({line}, failed)) << failed << "\n" << session->dump() << announced(from);
        }
        before.push_back(met.size() - actTimeline);
        drain(firstTouch);
        Clean clean{sendsMet(), effectNow(), {}, {met.begin() + std::ptrdiff_t(actTimeline), met.end()}, switches};
        for (std::size_t i = 0; i < act.size(); ++i) {
            if (act[i].rfind("tap ", 0) != 0) continue;
            auto next = i + 1;
            while (next < act.size() && act[next].rfind("tap ", 0) != 0) ++next;
            const auto end = next < act.size() ? before[next] : met.size() - actTimeline;
            for (auto step = before[i]; step < end; ++step) {
                const auto kind = met[actTimeline + step].kind;
                if (kind != Step::Request && kind != Step::Command) continue;
                auto in = i;
                while (in < act.size() && before[in + 1] <= step) ++in;
                clean.taps.push_back({i, in, step});
                break;
            }
        }
        return clean;
    }
    // One tap's work against the clean run's.
    void judgeAgainst(const Clean& clean, std::size_t from, const std::string& what) {
        EXPECT_EQ(sendsMet(), clean.sends) << what << ": the requests and lock commands";
        EXPECT_EQ(effectNow(), clean.effect) << what << ": what the flow changes";
        const auto shown = whatWasShown(from, announcements.size());
        EXPECT_EQ(shown.successes, flow().success ? 1 : 0) << what << announced(from);
        EXPECT_EQ(shown.reports + shown.layer, 0) << what << announced(from);
        EXPECT_FALSE(busy()) << what << ": a busy indicator or pop-up stays\n" << session->dump();
        EXPECT_EQ(session->dump().find("<pop-up>"), std::string::npos) << what << "\n" << session->dump();
        for (const auto& b : doubledInLists(what)) ADD_FAILURE() << b.kind << b.detail << "\n" << session->dump();
    }

    // Holds for kHeldFor the answer of the next step that is the clean run's `step` (from the first
    // touch): a request's, or a lock command's reply; `held` once it has come.
    void holdNext(const Met& step) {
        holding = step;
        held = false;
    }
    void installHolds() {
        holds = [this](const std::string& path, const platform::URLRequest& request,
                       const platform::InProcessTransport::Responder& reply, std::size_t at) {
            if (!takeHeld()) return false;
            platform::RunLoop::main().postAfter(platform::RunLoop::kWorld, kHeldFor,
                                                [this, path, request, reply, at] { answer(path, request, reply, at); });
            return true;
        };
        for (const auto& lock : devices()) {
            auto& faults = lock->engine().faults();
            faults.beforeRequest = [this, mine = std::move(faults.beforeRequest),
                                    weak = std::weak_ptr<locksim::SimulatedLock>(lock)](std::uint16_t code) {
                mine(code);
                auto lock = weak.lock();
                if (!lock || !takeHeld()) return;
                // This command's reply only: the delay is read as the reply is sent, right after.
                lock->engine().faults().replyDelayFor[code] = kHeldFor;
                platform::RunLoop::main().post(platform::RunLoop::kWorld, [weak, code] {
                    if (auto lock = weak.lock()) lock->engine().faults().replyDelayFor.erase(code);
                });
            };
        }
    }
    // Whether the step just met is the one to hold.
    bool takeHeld() {
        if (!holding || met.back().kind != holding->kind || met.back().what != holding->what) return false;
        holding.reset();
        held = true;
        return true;
    }
    // Once the tap's first send has gone out, the tap made again; whether it took the tap (a button
    // covered or gone does not: why, in `missed`).
    bool tapAgainWhileOut(const Sending& tap, std::string& missed) {
        const auto& line = flow().act[tap.line];
        const double until = now() + kLongest;
        while (!held && now() < until) runFor(0.05);
        EXPECT_TRUE(held) << line << ": its work never sent what it sent in the clean run\n" << session->dump();
        if (!held) return false;
        const auto done = session->run(line);
        if (!done.ok) missed += "\n  " + line + ": " + done.error.substr(0, done.error.find('\n'));
        return done.ok;
    }

    std::optional<Met> holding;
    bool held = false;
};

// A flow done once more after its success, from the device list: another member, the door once it has
// closed, else as it is; none when its act cannot be done twice (what it made or took is so already).
std::optional<Lines> onceMore(const Flow& flow) {
    static const std::set<std::string> kAgain = {"add a family member", "add a door card",
                                                 "unlock on the lock's home screen",
                                                 "send a one-time password over Bluetooth", "send a period password"};
    if (!kAgain.count(flow.name)) return std::nullopt;
    const bool member = flow.name == std::string("add a family member");
    const Flow again = member ? addFamilyMember("13900139005", "孙七") : flow;
    Lines lines = {flow.name == std::string("unlock on the lock's home screen") ? "wait 20" : "wait 0"};
    lines.insert(lines.end(), again.to.begin(), again.to.end());
    lines.insert(lines.end(), again.act.begin(), again.act.end());
    return lines;
}

TEST_P(DoubleTapTest, EachButtonTappedTwiceAtOnceDoesOneTapsWork) {
    const auto clean = cleanRun();
    if (clean.taps.empty()) GTEST_SKIP() << "its taps send no request or lock command";
    freshWorld();
    std::size_t from = 0;
    const double firstTouch = start(from);
    std::string failed;
    EXPECT_TRUE(run(doubled(clean.switches), failed)) << failed << "\n" << session->dump() << announced(from);
    drain(firstTouch);
    judgeAgainst(clean, from, "tapped twice at once");
    if (const auto again = onceMore(flow())) {
        backToList();
        EXPECT_TRUE(run(*again, failed)) << failed << "\n" << session->dump();
    }
}

TEST_P(DoubleTapTest, EachButtonTappedAgainWhileItsWorkIsOutDoesOneTapsWork) {
    const auto clean = cleanRun();
    if (clean.taps.empty()) GTEST_SKIP() << "its taps send no request or lock command";
    freshWorld();
    installHolds();
    std::size_t from = 0;
    const double firstTouch = start(from);
    const auto& act = flow().act;
    int took = 0;
    std::string missed;
    for (std::size_t line = 0; line <= act.size(); ++line) {
        const auto tap = std::find_if(clean.taps.begin(), clean.taps.end(),
                                      [&](const Sending& t) { return t.sentIn == line; });
        const bool again = tap != clean.taps.end();
        const bool first = line == act.size() || waits(act[line]);
        if (again) holdNext(clean.steps[tap->step]);
        if (again && first) took += tapAgainWhileOut(*tap, missed);
        std::string failed;
        if (line < act.size() && !run({act[line]}, failed)) {
            ADD_FAILURE() << failed << "\n" << session->dump() << announced(from);
            break;
        }
        if (again && !first) took += tapAgainWhileOut(*tap, missed);
    }
    drain(firstTouch);
    judgeAgainst(clean, from, "tapped again while its work was out");
    std::printf("%s: %zu taps that send, %d tapped again while out%s\n", flow().name, clean.taps.size(), took,
                missed.c_str());
}

// Every flow, those only typed too.
std::vector<Flow> doubleTapFlows() {
    std::vector<Flow> flows = kFlows;
    flows.insert(flows.end(), kTypedOnly.begin(), kTypedOnly.end());
    return flows;
}

INSTANTIATE_TEST_SUITE_P(Flows, DoubleTapTest, ::testing::ValuesIn(doubleTapFlows()),
                         [](const ::testing::TestParamInfo<Flow>& info) {
                             return "flow" + std::to_string(info.index);
                         });

// Each step the tables name by its path is one the service serves: a step matches its path exactly,
// so a name the service does not serve would strike and excuse nothing. A refusal's row names flows
// that are, whose clean runs are checked to send what it names.
class SweepTablesTest : public testing_support::LockAppTest {};

TEST_F(SweepTablesTest, EveryPathTheyNameIsOneTheServiceServes) {
    DemoEnvironment demo;
    ASSERT_TRUE(demo.start()) << demo.error();
    const auto isPath = [](const std::string& step) {
        return step.rfind("0x", 0) != 0 && step.find_first_not_of("0123456789.") != std::string::npos;
    };
    std::set<std::string> named;
    for (const auto& entry : kExpected)
        if (entry.step) named.insert(entry.step);
    for (const auto& row : kRefusalTexts)
        if (row.byService() && row.at != kEveryRequest) named.insert(row.at);
    for (const auto& flow : kFlows) named.insert(flow.repeats.begin(), flow.repeats.end());
    for (const auto& paced : kPaced) named.insert(paced.what);
    for (const auto& step : named)
        if (isPath(step)) {
            EXPECT_TRUE(demo.service()->serves(step)) << step << " is not a path the service serves";
        }
    EXPECT_EQ(doubleTapFlows().size(), kFlows.size() + kTypedOnly.size()) << "the double taps leave a flow out";
    // A refusal's text that names no flow is judged nowhere; a flow misnamed, never.
    for (const auto& row : kRefusalTexts) {
        EXPECT_TRUE(!row.told || !row.flows.empty()) << row.at << ": " << row.told << " is told by no flow";
        for (const char* name : row.flows)
            EXPECT_TRUE(std::any_of(kFlows.begin(), kFlows.end(),
                                    [&](const Flow& flow) { return flow.name == std::string(name); }))
                << row.at << " is told apart by " << name << ", which is no flow";
    }
    // A paced work's flow misnamed would leave the work unwatched.
    for (const auto& paced : kPaced)
        for (const char* name : paced.flows)
            EXPECT_TRUE(std::any_of(kFlows.begin(), kFlows.end(),
                                    [&](const Flow& flow) { return flow.name == std::string(name); }))
                << paced.name << " is set off by " << name << ", which is no flow";
    // A mark misnamed would be read nowhere.
    for (const auto& flow : kFlows)
        for (const auto& mark : flow.marks)
            EXPECT_TRUE(markNamed(mark)) << flow.name << " reads " << mark << ", which is no mark";
}

// The sweep's world is a seed the service takes as it stands: its ids each once, each naming a user or
// a lock it holds. Refused, every flow would fail at its start and none would say why.
TEST_F(SweepTablesTest, TheWorldIsASeedTheServiceTakes) {
    constexpr std::int64_t kNowMillis = 1'800'000'000'000;
    auto seed = DemoEnvironment::seed(kNowMillis);
    amendWorld(seed, kNowMillis);
    lockservice::LockService service;
    EXPECT_NO_THROW(service.seed(seed));
}

// Each refusal a step is answered with is told by its own row, else by the path's or command's other
// one, and only in the flows a row names.
TEST_F(SweepTablesTest, AStrikeIsToldByItsOwnRowElseByTheOtherOne) {
    struct Case {
        const char* flow;
        Step step;
        const char* answered;  // the strike's fault as the reports name it
        const char* told;      // none when nothing is judged
    };
    const Case cases[] = {
        {"bind a lock", {Step::Request, 0, "lock/add.do"}, "service refuses KX3017", "门锁不在出厂名单中"},
        {"bind a lock", {Step::Request, 0, "lock/add.do"}, "service refuses KX3016", "门锁已被安装"},
        {"bind a lock", {Step::Request, 0, "lock/add.do"}, "service refuses KX3016 without a message", "请求异常，请稍后重试！"},
        {"bind a lock", {Step::Request, 0, "lock/add.do"}, "service refuses KX9001", "服务繁忙，请稍后再试"},
        {"bind a lock", {Step::Request, 0, "lock/add.do"}, "service refuses KX9001 without a message", "请求异常，请稍后重试！"},
        {"bind a lock on the older screens", {Step::Request, 0, "lock/add.do"}, "service refuses KX3017", nullptr},
        {"delete a lock", {Step::Request, 0, "lock/delete.do"}, "service refuses KX9001 without a message", "删除门锁失败！"},
        {"unlock on the lock's home screen", {Step::Command, 0, "10.1.2.3 0x6004"}, "lock answers 0x1001", "开锁失败，指令过期"},
        {"unlock on the lock's home screen", {Step::Command, 0, "10.1.2.3 0x6004"}, "lock answers 0x5A", "开锁失败，其他错误"},
        {"unlock on the lock's home screen", {Step::Command, 0, "10.1.2.3 0x6004"}, "lock answers 0x8006", nullptr},
        {"bind a lock", {Step::Command, 0, "10.1.9.1 0x6001"}, "lock answers 0x8002", nullptr},
        {"delete all passwords", {Step::Command, 0, "10.1.2.3 0x6001"}, "lock answers 0x8002", "请重新删除"},
        {"unlock on the lock's home screen", {Step::FirstTouch, 0, "10.1.2.3"}, "lock out of range", "连接门锁失败"},
        {"unlock on the lock's home screen", {Step::FirstTouch, 0, "10.1.2.3"}, "lock never seen", "未发现门锁"},
        {"set the lock's reminders", {Step::FirstTouch, 0, "10.1.2.3"}, "lock never seen", "未发现设备"},
        {"unlock on the lock's home screen", {Step::Link, 1, "10.1.2.3"}, "fail 106", "连接门锁中断"},
        {"unlock on the lock's home screen", {Step::Command, 0, "10.1.2.3 0x6006"}, "reply never comes", nullptr},
        {"update a lock's firmware", {Step::Command, 0, "10.1.2.3 0x600C"}, "reply never comes", "更新失败:接收数据超时"},
        {"update a lock's firmware", {Step::Command, 0, "10.1.2.3 0x600C"}, "reply after the link was cut",
         "更新失败:当前连接的门锁中断连接"},
        {"test the connection to a lock", {Step::Link, 0, "10.1.2.3"}, "fail 103", nullptr},
    };
    for (const auto& c : cases) {
        const auto strikes = strikesAt(c.step, false, false);
        const auto struck = std::find_if(strikes.begin(), strikes.end(), [&](const Strike& strike) {
            return strike.name() == c.step.name() + " / " + c.answered;
        });
        ASSERT_NE(struck, strikes.end()) << c.step.name() << " is never answered so: " << c.answered;
        const char* told = toldFor(c.flow, *struck);
        EXPECT_EQ(told ? std::string(told) : "nothing", c.told ? c.told : "nothing") << c.flow << ": " << struck->name();
    }
}

INSTANTIATE_TEST_SUITE_P(Flows, FlowSweepTest, ::testing::ValuesIn(kFlows),
                         [](const ::testing::TestParamInfo<Flow>& info) {
                             return "flow" + std::to_string(info.index);
                         });

// ---- The controls the acts leave alone ----
// Each variant (`kVariants`) from the flow's start in a fresh world, judged as a clean run: what its
// controls, presets and picks promise is what the lock and the service hold and what the screens show.
TEST_P(FlowSweepTest, TriesTheRowsOfItsScreens) {
    tryRows();
}

class VariantTest : public FlowSweepTest {};

TEST_P(VariantTest, TriesTheRowsOfItsScreens) {
    tryRows();
}

TEST_P(FlowSweepTest, KeepsWhatAPickerShowsConfirmedAsItOpens) {
    pickersConfirmedAsTheyOpen();
}

TEST_P(VariantTest, KeepsWhatAPickerShowsConfirmedAsItOpens) {
    pickersConfirmedAsTheyOpen();
}

TEST_P(VariantTest, DoesWhatItsControlsPromise) {
    const auto& variant = *variantOf(flow().name);
    std::string failed;
    ASSERT_TRUE(run(flow().to, failed)) << failed << "\n" << session->dump();
    beginAct();
    const auto [from, before, checks, othersBefore, firstTouch] = atFirstTouch();
    const bool through = runActNoted(failed);
    EXPECT_TRUE(through) << failed << "\n" << session->dump() << announced(from);
    drain(firstTouch);
    const auto shown = whatWasShown(from, announcements.size());
    const auto all = announced(from);
    if (variant.changesNothing) {
        for (const auto& [what, count] : writesMet(actTimeline, met.size()))
            ADD_FAILURE() << "it sent " << tableName(what) << " " << count << " times" << all;
        const auto after = effectNow();
        for (std::size_t i = 0; i < after.size(); ++i)
            EXPECT_EQ(after[i], before[i]) << flow().effect[i].name << " changed" << all;
        // A flow whose success is its screen closing shows it on any way out: one the act waits for is
        // no success.
        const auto& act = variant.act;
        const bool leaves = flow().success && std::string(flow().success).rfind("gone ", 0) == 0 &&
                            std::find(act.begin(), act.end(), "wait-" + std::string(flow().success)) != act.end();
        if (!leaves) {
            EXPECT_EQ(shown.successes, 0) << "it showed the success" << all;
        }
    } else {
        EXPECT_EQ(shown.successes, flow().success ? 1 : 0) << "its successes shown" << all;
        for (const auto& b : intentBroken(checks)) ADD_FAILURE() << b.kind << ": " << b.detail << all;
    }
    if (variant.told) {
        EXPECT_NE(all.find(variant.told), std::string::npos) << "it did not tell " << variant.told << all;
        EXPECT_EQ(shown.reports, 1) << "the refusal was told " << shown.reports << " times" << all;
    } else {
        EXPECT_EQ(shown.reports + shown.layer, 0) << "it showed a failure" << all;
    }
    for (const auto& b : othersChanged(othersBefore)) ADD_FAILURE() << b.kind << ": " << b.detail;
    for (const auto& b : screenDisagrees(!variant.changesNothing)) ADD_FAILURE() << b.kind << ": " << b.detail;
    for (const auto& b : secretsLeaked()) ADD_FAILURE() << b.kind << ": " << b.detail;
    EXPECT_FALSE(busy()) << "a busy indicator or pop-up stays\n" << session->dump();
    if (variant.lists)
        if (const auto differ = listDiffers(variant.lists(truth())))
            ADD_FAILURE() << "the list does not show every row once, in order: " << *differ << "\n" << session->dump();
    for (const auto& b : screenDisagreesAgain()) ADD_FAILURE() << b.kind << ": " << b.detail;
    if (std::getenv("LOCKAPP_SWEEP_SHOW")) std::printf("%s\n    shown:%s\n", flow().name, all.c_str());
}

INSTANTIATE_TEST_SUITE_P(Flows, VariantTest, ::testing::ValuesIn(variantFlows()),
                         [](const ::testing::TestParamInfo<Flow>& info) {
                             return "variant" + std::to_string(info.index);
                         });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(VariantTest);

// A variant whose flow is misnamed would be left out without a word; two of one name, judged as one.
TEST_F(SweepTablesTest, EveryVariantNamesASweptFlowAndANameOfItsOwn) {
    EXPECT_EQ(variantFlows().size(), kVariants.size()) << "a variant names no flow of kFlows";
    std::set<std::string> names;
    for (const auto& flow : variantFlows()) EXPECT_TRUE(names.insert(flow.name).second) << flow.name << " twice";
}

// ---- What people type ----
// Each field a flow types into meets every input of its kind (`inputsOf`): from a fresh world, one run
// per input, the inputs a field must keep rotated across the flow's fields together, those it may
// refuse one field at a time. A run that shows its success holds what was typed (or what the field's
// rules make of it) on the lock and the service, byte for byte; one that does not sent nothing to either,
// changed nothing and told the user why (a field left empty of all typed into it tells it too).
class TypingTest : public FlowSweepTest {
  protected:
    using Inputs = std::map<std::string, const Input*>;

    const Typing& typing() const {
        return *std::find_if(kTypings.begin(), kTypings.end(),
                             [&](const Typing& t) { return t.flow == std::string(flow().name); });
    }
    // The runs: the inputs to keep, rotated across the fields; then each input a field may refuse, alone.
    std::vector<Inputs> runs() const {
        const auto& fields = typing().fields;
        std::vector<Inputs> out;
        std::map<std::string, std::vector<const Input*>> toKeep;
        std::size_t most = 0;
        for (const auto& [field, kind] : fields) {
            for (const auto& input : inputsOf(kind))
                if (!input.mayRefuse) toKeep[field].push_back(&input);
            most = std::max(most, toKeep[field].size());
        }
        for (std::size_t i = 0; i < most; ++i) {
            Inputs run;
            for (const auto& [field, kind] : fields) run[field] = toKeep[field][(i + run.size()) % toKeep[field].size()];
            out.push_back(run);
        }
        for (const auto& [field, kind] : fields)
            for (const auto& input : inputsOf(kind))
                if (input.mayRefuse) out.push_back({{field, &input}});
        return out;
    }
    // The act with each field of the run typed (every field typed alike with it too: a confirmation).
    Lines typedAct(const Inputs& run) const {
        Lines act = flow().act;
        for (const auto& [field, input] : run) {
            const auto was = typedBy(flow(), field);
            for (auto& line : act) {
                if (field == kNetworkField) {
                    for (const std::string verb : {"tap ", "wait-for "})
                        if (line == verb + was) line = verb + terminalText(input->typed);
                    continue;
                }
                const auto typed = typedIn(line);
                if (typed && (typed->field == field || typedBy(flow(), typed->field) == was))
                    line = typeLine(typed->field, input->typed);
            }
        }
        return act;
    }
    // The values each field may hand on: the input's, and with the field's kept text when that differs
    // (it refused keystrokes), that text when it is of the field's kind.
    std::vector<std::map<std::string, std::string>> heldOptions(const Inputs& run,
                                                                const std::map<std::string, std::string>& keptText) const {
        std::vector<std::map<std::string, std::string>> options = {{}};
        for (const auto& [field, kind] : typing().fields) {
            std::vector<std::string> values;
            const auto it = run.find(field);
            if (it == run.end()) {
                values = {typedBy(flow(), field)};
            } else {
                values = it->second->kept;
                if (const auto k = keptText.find(field); k != keptText.end() && validFor(kind, k->second))
                    values.push_back(k->second);
            }
            std::vector<std::map<std::string, std::string>> grown;
            for (const auto& option : options)
                for (const auto& value : values) {
                    auto o = option;
                    o[field] = value;
                    grown.push_back(o);
                }
            options = grown;
        }
        return options;
    }
    // Every whole-character prefix of the typed text, and its ASCII digits: what a field may keep of it.
    static std::vector<std::string> mayKeep(const std::string& typed) {
        std::vector<std::string> out;
        std::string digits;
        for (char c : typed)
            if (c >= '0' && c <= '9') digits += c;
        for (std::size_t n = 1; n <= digits.size(); ++n) out.push_back(digits.substr(0, n));
        for (std::size_t i = 1; i <= typed.size(); ++i)
            if (i == typed.size() || (static_cast<unsigned char>(typed[i]) & 0xC0) != 0x80) out.push_back(typed.substr(0, i));
        return out;
    }
    // What the run broke; the run named for the report.
    std::vector<Break> typedRun(const Inputs& inputs, std::string& name) {
        for (const auto& [field, input] : inputs) name += (name.empty() ? "" : ", ") + field + " " + input->name;
        std::string failed;
        if (!startCase({}, failed)) return {{"its start could not be reached", failed}};
        if (typing().prepare) {
            // Each field's value as the field must hold it (else as typed), the others' the act's own.
            std::map<std::string, std::string> values;
            for (const auto& [field, kind] : typing().fields) {
                const auto it = inputs.find(field);
                values[field] = it == inputs.end()            ? typedBy(flow(), field)
                                : it->second->kept.empty() ? it->second->typed
                                                           : it->second->kept.front();
            }
            typing().prepare(*demo, values);
        }
        const auto before = effectNow();
        const auto othersBefore = othersNow();
        // The checks of every value a field may hand on, read before the act.
        std::map<std::string, std::vector<std::string>> candidates;
        for (const auto& [field, input] : inputs) candidates[field] = mayKeep(input->typed);
        std::vector<std::pair<std::map<std::string, std::string>, std::vector<Check>>> checks;
        const auto t = truth();
        // What the flow means apart from what was typed.
        std::vector<Check> fixed;
        for (const auto& intent : flow().intent) fixed.push_back(intent.before(t));
        const auto checksOf = [&](const std::map<std::string, std::string>& values) {
            std::vector<Check> c;
            for (const auto& intent : typing().intent(values)) c.push_back(intent.before(t));
            checks.push_back({values, c});
        };
        // Each field's own values, and each field's prefixes with the others' own values.
        for (const auto& values : heldOptions(inputs, {})) checksOf(values);
        for (const auto& [field, input] : inputs)
            for (const auto& value : candidates[field])
                for (auto values : heldOptions(inputs, {})) {
                    values[field] = value;
                    checksOf(values);
                }
        const auto from = announcements.size();
        const double firstTouch = now();
        std::map<std::string, std::string> keptText;
        for (const auto& line : typedAct(inputs)) {
            if (!run(Lines{line}, failed)) {
                const auto typed = typedIn(line);
                if (!typed || failed.find(" refused ") == std::string::npos) break;
                const auto& field = typed->field;
                if (auto input = session->driver().find<platform::ui::TextInput>(field)) keptText[field] = input->text();
            }
        }
        drain(firstTouch);
        const auto shown = whatWasShown(from, announcements.size());
        std::vector<Break> broken;
        const auto options = heldOptions(inputs, keptText);
        if (shown.successes > 0) {
            for (const auto& [field, input] : inputs)
                if (input->kept.empty() && !(keptText.count(field) && validFor(kindOf(field), keptText.at(field))))
                    broken.push_back({"it took " + field + " " + input->name + " (\"" + input->typed + "\")",
                                      "it must refuse it"});
            std::string instead;
            bool holds = false;
            for (const auto& [values, c] : checks) {
                if (std::find(options.begin(), options.end(), values) == options.end()) continue;
                std::string why;
                for (std::size_t i = 0; i < c.size(); ++i)
                    if (const auto is = c[i](truth())) why += "\n    " + typing().intent(values)[i].name + ": " + *is;
                if (why.empty()) holds = true;
                if (instead.empty()) instead = why;
            }
            if (!holds) broken.push_back({"what was typed is not what is held", instead});
            for (std::size_t i = 0; i < fixed.size(); ++i)
                if (const auto is = fixed[i](truth()))
                    broken.push_back({"what the user asked for is not so: " + flow().intent[i].name, *is});
        } else {
            const bool mayRefuse = std::any_of(inputs.begin(), inputs.end(), [&](const auto& r) {
                return r.second->mayRefuse || keptText.count(r.first);
            });
            if (!mayRefuse) broken.push_back({"it refused what it must keep", failed});
            for (const auto& [what, count] : writesDone(actTimeline))
                broken.push_back({"it refused, yet sent " + tableName(what), std::to_string(count) + " times"});
            const auto after = effectNow();
            for (std::size_t i = 0; i < after.size(); ++i)
                if (after[i] != before[i])
                    broken.push_back({flow().effect[i].name + " changed", "it is " + after[i] + " (before: " + before[i] + ")"});
            // A field left empty of all that was typed into it tells the refusal itself, when nothing was sent.
            const bool fieldTells =
                std::any_of(keptText.begin(), keptText.end(), [](const auto& k) { return k.second.empty(); }) &&
                writesMet(actTimeline, met.size()).empty();
            if (shown.reports + shown.layer == 0 && !fieldTells) broken.push_back({"nothing told the user why it refused"});
        }
        for (auto& b : othersChanged(othersBefore)) broken.push_back(std::move(b));
        // What was typed into a password's field rests nowhere but in the secure store, in any form.
        for (const auto& leak : SecretSearch(typedSecrets(typedAct(inputs))).leaksUnder(platform::Paths::home(), true))
            broken.push_back({kSecretLeaked, leak.told()});
        if (!broken.empty()) broken.back().detail += "\n    shown:" + announced(from) + "\n" + session->dump();
        if (std::getenv("LOCKAPP_SWEEP_SHOW"))
            std::printf("%s: %s: %s%s\n    shown:%s\n", flow().name, name.c_str(), shown.successes > 0 ? "held" : "refused",
                        keptText.empty() ? "" : ", the field keeping what it took", announced(from).c_str());
        return broken;
    }
    // The writes from `from` on, by what they changed: each request that changed the service's records
    // (a path that wrote in an earlier run may be refused in this one) and each command that changes a lock.
    std::map<std::string, int> writesDone(std::size_t from) const {
        std::map<std::string, int> writes;
        for (std::size_t i = from; i < met.size(); ++i)
            if (met[i].kind == Step::Request ? wrote.count(i) > 0
                                             : met[i].kind == Step::Command && changesLock(commandCode(met[i].what)))
                ++writes[met[i].what];
        return writes;
    }
    FieldKind kindOf(const std::string& field) const {
        for (const auto& [f, kind] : typing().fields)
            if (f == field) return kind;
        return FieldKind::Name;
    }
};

TEST_P(TypingTest, HoldsWhatWasTypedOrSaysWhyNot) {
    int count = 0;
    for (const auto& run : runs()) {
        std::string name;
        for (const auto& b : typedRun(run, name))
            ADD_FAILURE() << name << ": " << b.kind << (b.detail.empty() ? "" : ": " + b.detail);
        ++count;
    }
    std::printf("%s: %d typed runs\n", flow().name, count);
}

std::vector<Flow> typingFlows() {
    std::vector<Flow> flows;
    for (const auto& typing : kTypings)
        for (const auto* table : {&kFlows, &kTypedOnly})
            for (const auto& flow : *table)
                if (flow.name == std::string(typing.flow)) flows.push_back(flow);
    return flows;
}

INSTANTIATE_TEST_SUITE_P(Flows, TypingTest, ::testing::ValuesIn(typingFlows()),
                         [](const ::testing::TestParamInfo<Flow>& info) {
                             return "flow" + std::to_string(info.index);
                         });

// Each input reaches the field as typed: the terminal reads back from the lines the sweep writes
// exactly the text, quotes, backslashes and blanks at its ends too; a picked network's name likewise.
TEST_F(SweepTablesTest, EveryInputIsReadBackFromItsLineAsTyped) {
    using Kind = TerminalCommand::Kind;
    for (const auto kind : {FieldKind::KeypadPassword, FieldKind::Mobile, FieldKind::Name, FieldKind::WifiPassword,
                            FieldKind::NetworkName, FieldKind::AccountPassword})
        for (const auto& input : inputsOf(kind)) {
            const auto typed = typedIn(typeLine("field", input.typed));
            ASSERT_TRUE(typed) << input.typed;
            EXPECT_EQ(typed->field, "field");
            EXPECT_EQ(typed->text, input.typed);
            for (const auto& [verb, read] : {std::pair{"tap ", Kind::Tap}, std::pair{"wait-for ", Kind::WaitFor}}) {
                const auto parsed = parseTerminalCommand(verb + terminalText(input.typed));
                ASSERT_TRUE(parsed.command) << verb << input.typed << ": " << parsed.error;
                EXPECT_EQ(parsed.command->kind, read);
                EXPECT_EQ(parsed.command->target, input.typed) << verb;
            }
        }
}

TEST_F(SweepTablesTest, EveryTypingNamesAFlowAndTheFieldsItTypes) {
    EXPECT_EQ(typingFlows().size(), kTypings.size()) << "a typing names no flow";
    for (const auto& flow : typingFlows()) {
        for (const auto& typed : typingOf(flow.name)->fields) {
            const auto& field = typed.first;
            EXPECT_TRUE(std::any_of(flow.act.begin(), flow.act.end(),
                                    [&](const std::string& line) {
                                        const auto typed = typedIn(line);
                                        return field == kNetworkField ? line == std::string("tap ") + kPickedNetwork
                                                                      : typed && typed->field == field;
                                    }))
                << flow.name << " types nothing into " << field;
        }
    }
    // Every field a flow types into is one the table names; a flow only typed is one the table names.
    for (const auto& flow : kTypedOnly)
        EXPECT_TRUE(std::any_of(kTypings.begin(), kTypings.end(),
                                [&](const Typing& t) { return t.flow == std::string(flow.name); }))
            << flow.name << " is typed by no row";
    for (const auto* table : {&kFlows, &kTypedOnly})
        for (const auto& flow : *table)
            for (const auto& line : flow.act) {
                const auto typed = typedIn(line);
                if (!typed) continue;
                if (std::find(std::begin(kGivenCodeFields), std::end(kGivenCodeFields), typed->field) !=
                    std::end(kGivenCodeFields))
                    continue;
                EXPECT_TRUE(std::any_of(kTypings.begin(), kTypings.end(), [&](const Typing& t) {
                    // A confirmation is typed alike with the field it confirms; a flow only typed may
                    // leave a field to the swept flow it varies.
                    return (t.flow == std::string(flow.name) || table == &kTypedOnly) &&
                           std::any_of(t.fields.begin(), t.fields.end(), [&](const auto& f) {
                               return f.first == typed->field || typedBy(flow, f.first) == typed->text;
                           });
                })) << flow.name << ": " << line << " is typed from no table";
            }
}

}  // namespace
