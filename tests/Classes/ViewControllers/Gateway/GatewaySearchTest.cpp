// Adding a gateway through the driver against the lock service emulator and simulated gateways on the
// simulated radio: the status filter's grouping, one status query in flight, the search screen's
// ring, ends and fail pop-up, the add pop-up, and where a good add goes.
#include "tests/Classes/ViewControllers/Bind/BindTestSupport.h"

#include "Classes/Core/Screens/HFColorsHelper.h"
#include "Classes/ViewControllers/Gateway/GatewayScreens.h"
#include "Classes/ViewControllers/Gateway/HFAddGatewayHelpViewCtr.h"
#include "Classes/ViewControllers/Gateway/HFSearchAndAddGatewayViewCtr.h"
#include "Classes/ViewControllers/LockSettings/HFTurnOverFormViewController.h"
#include "Platform/Services/StatisticsClient.h"

using namespace bind_test;

namespace {

// Registered to "10.9.9.1" of another user; the factory list with its fixed statuses.
constexpr const char* kGwRegistered = "10.9.9.1";
// In the factory list without a status. The search offers it as addable, and no user has it at the
// start of a test.
constexpr const char* kGwFree = "10.9.0.1";
// Status 99 also counts as addable, so this gateway can be added in a test just as the one without
// a status can.
constexpr const char* kGwFree99 = "10.9.0.2";
constexpr const char* kGwFixed20 = "10.9.0.3";
// Status 30 is listed as installed: the row reads "已添加" and takes no tap.
constexpr const char* kGwFixed30 = "10.9.0.4";
constexpr const char* kGwOdd = "10.9.0.5";

// Collects what a good add leaves behind, the Wi-Fi list openings and the device list
// notifications, so the tests can check that each happened once or not at all.
class GatewaySearchTest : public BindTest {
  protected:
    void SetUp() override {
        BindTest::SetUp();
        // Gateway 1 belongs to user 9, while the tests add gateways as user 7, so it stands for
        // one already taken by somebody else.
        service.seed({{"gateways", {{{"node_id", "1"}, {"node_no", kGwRegistered}, {"owner", "9"}}}},
                      {"gateway_factory",
                       {{{"node_no", kGwFree}},
                        {{"node_no", kGwFree99}, {"status", "99"}},
                        {{"node_no", kGwFixed20}, {"status", "20"}},
                        {{"node_no", kGwFixed30}, {"status", "30"}},
                        {{"node_no", kGwOdd}, {"status", "x7"}}}}});
        registerGatewayScreens();
        // A plain screen stands in for the Wi-Fi list and its options are kept, so a test can
        // check how often it was opened and with which gateway.
        ScreenMakers::registerMaker(HFSearchAndAddGatewayViewCtr::kWifiListClass,
                                    [this](const Json& options) {
                                        wifiListOptions.push_back(options);
                                        return ViewController::create<HFBaseViewController>();
                                    });
        platform::NotificationCenter::defaultCenter().addObserver(
            observer, kBackLockerListViewNotification,
            [this](const platform::Notification&) { ++listReloads; });
    }

    // Type 160 is what makes a simulated lock a gateway for this search; locks of types 1 and 16
    // serve as the ones it must leave out.
    std::shared_ptr<locksim::SimulatedLock> addGateway(const std::string& address) {
        return addLock(address, 160);
    }

    // The device list at the bottom, the guide page over it, and the search opened by its button.
    std::shared_ptr<HFSearchAndAddGatewayViewCtr> openGatewaySearch() {
        list = ViewController::create<HFLockerListViewCtr>();
        nav = HFBaseNavigationController::create(list);
        show(nav);
        nav->push(ScreenMakers::make("HFAddGatewayHelpViewCtr"), false);
        ui.settle();
        // EXPECT and not ASSERT, because the function returns a value. If another screen is on
        // top, the cast below gives null, which the caller has to check.
        EXPECT_TRUE(ui.pickRow(HFAddLockerHelpViewCtr::kStartTitle)) << ui.error();
        ui.settle();
        return std::dynamic_pointer_cast<HFSearchAndAddGatewayViewCtr>(nav->topViewController());
    }
    // Looks at the rows as they are now and does not wait, so callers poll it with waitUntil.
    bool listed(const HFSearchAndAddLockerViewCtr& screen, const std::string& address) {
        const auto shown = rows(screen);
        return std::find(shown.begin(), shown.end(), address) != shown.end();
    }
    // Taps the gateway and fills the pop-up: remark (none: left empty), region, address.
    void fillAddPopUp(const std::string& address, const std::string& remark, bool region,
                      const std::string& detail) {
        ASSERT_TRUE(ui.pickRow(address)) << ui.error();
        ui.settle();
        ASSERT_TRUE(ui.exists("HFAddGatewayAlertView")) << ui.dump();
        // An empty remark leaves the field untouched, so its placeholder, the node number, stays
        // in view.
        if (!remark.empty()) {
            ASSERT_TRUE(ui.type("remarkNameTF", remark));
        }
        if (region) {
            // Confirms the wheel without turning it, which takes the region it opens on. Tests
            // therefore check that a region is there and not which one.
            ASSERT_TRUE(ui.tap("areaInfoTF")) << ui.error();
            ui.settle();
            ASSERT_TRUE(ui.tap("sureButton")) << ui.error() << ui.dump();
            ui.settle();
        }
        if (!detail.empty()) {
            ASSERT_TRUE(ui.type("detailLocationTF", detail));
        }
    }

    // One entry for each opening of the Wi-Fi list; empty means that no add got that far.
    std::vector<Json> wifiListOptions;
    int listReloads = 0;
};

}  // namespace

// Drives the model without a screen. Statuses 00 and 99 form the first group, 10, 20 and 30 the
// second, and within a group the order of the reply is kept. In the first case .2 (00) and .4 (99)
// move ahead of .1 (10), .3 (30) and .5 (20).
TEST_F(GatewaySearchTest, TheStatusRepliesGroupAddableGatewaysFirst) {
    const char* gateways[] = {"10.9.1.1", "10.9.1.2", "10.9.1.3", "10.9.1.4", "10.9.1.5"};
    for (const char* address : gateways) addGateway(address);
    // Kept in range so that the type filter has something to drop, both from the question and from
    // a reply that names it.
    addLock(kFactory16, 16);
    // A null status leaves the key out altogether, which is different from sending an unknown one.
    auto row = [](const char* number, const char* status) {
        Json out = {{"node_no", number}};
        if (status) out["status"] = status;
        return out;
    };
    struct Case {
        const char* name;
        Json data;
        std::vector<std::string> expected;
    };
    // In the second case the gateway with "x7" comes first: a newly heard gateway counts as
    // addable until a known status says otherwise. In the fourth, the repeated 00 row is merged
    // while the repeated 20 row is listed twice.
    const Case cases[] = {
        {"by status, each group in reply order",
         {row("10.9.1.1", "10"), row("10.9.1.2", "00"), row("10.9.1.3", "30"), row("10.9.1.4", "99"),
          row("10.9.1.5", "20")},
         {"10.9.1.2", "10.9.1.4", "10.9.1.1", "10.9.1.3", "10.9.1.5"}},
        {"an unknown status keeps the status a gateway had",
         {row("10.9.1.3", "x7"), row("10.9.1.1", "10")},
         {"10.9.1.3", "10.9.1.1"}},
        {"rows without status, scanned gateway or type 160 are left out",
         {row("10.9.1.1", nullptr), row("10.9.7.7", "00"), row(kFactory16, "00"), row("10.9.1.2", "99")},
         {"10.9.1.2"}},
        {"an addable gateway once, an installed one per row",
         {row("10.9.1.2", "00"), row("10.9.1.1", "20"), row("10.9.1.2", "00"), row("10.9.1.1", "20")},
         {"10.9.1.2", "10.9.1.1", "10.9.1.1"}},
        {"empty data", Json::array(), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The same reply answers every query of this case, whichever gateways it asks for. The
        // result thus does not depend on the order in which they are heard.
        canned["node/qry_status.do"] = {{"rlt_code", "KX0000"}, {"data", c.data}};
        // A new model for each case, so no status learned in the one before can carry over.
        auto model = HFSearchGatewayVCModel::create();
        std::optional<HFSearchVCModel::Devices> shown;
        int calls = 0;
        model->startBleScanAndFilteLockWithFinish(
            [&](platform::Result<HFSearchVCModel::Devices> devices) {
                EXPECT_FALSE(devices.error());
                ++calls;
                // The callback may run several times as more gateways are heard; the last list is
                // the one compared.
                if (devices) shown = *devices;
            });
        // Waits for a result and for the query to be finished. The empty case needs this too: it
        // must report an empty list, not stay silent.
        ASSERT_TRUE(runUntil([&] { return calls > 0 && !model->isQuerying(); }, 10));
        runFor(2);  // every gateway heard
        // Stopped before the next case replaces the canned reply.
        model->stopBleScanAndFilteLock();
        ASSERT_TRUE(shown);
        std::vector<std::string> numbers;
        for (const auto& device : *shown) numbers.push_back(device->ipString);
        EXPECT_EQ(numbers, c.expected);
        // Only gateways are asked for.
        EXPECT_EQ(lastForms["node/qry_status.do"].at("node_nos").find(kFactory16), std::string::npos);
    }
}

// With no gateway to ask about, the model neither sends a request nor calls back with an empty
// list.
TEST_F(GatewaySearchTest, OnlyLocksInRangeSendNoQuery) {
    addLock(kFactory16, 16);
    auto model = HFSearchGatewayVCModel::create();
    int calls = 0;
    model->startBleScanAndFilteLockWithFinish([&](auto) { ++calls; });
    runFor(5);
    model->stopBleScanAndFilteLock();
    EXPECT_EQ(count("node/qry_status.do"), 0);
    EXPECT_EQ(calls, 0);
}

TEST_F(GatewaySearchTest, AGatewayHeardDuringAPendingQueryIsAskedForAfterTheReply) {
    addGateway(kGwFree);
    // Holds the reply back, so the first query is still open when the second gateway appears.
    hold("node/qry_status.do");
    auto screen = openGatewaySearch();
    ASSERT_TRUE(screen);
    // The second gateway must not be added until the first query is really out, or both could go
    // in one request.
    ASSERT_TRUE(runUntil([&] { return !held["node/qry_status.do"].empty(); }, 10));
    addGateway(kGwFree99);
    addLock(kFactory1, 1);
    runFor(3);
    // Three seconds of scanning send nothing more while the reply is outstanding.
    EXPECT_EQ(count("node/qry_status.do"), 1);
    EXPECT_EQ(lastForms["node/qry_status.do"].at("node_nos"), kGwFree);
    release("node/qry_status.do");
    ASSERT_TRUE(ui.waitUntil([&] { return listed(*screen, kGwFree) && listed(*screen, kGwFree99); }, 10));
    EXPECT_EQ(count("node/qry_status.do"), 2);
    // The follow-up query asks for all gateways heard so far, not only the new one, joined by a
    // comma. The type 1 lock is not among them.
    EXPECT_EQ(lastForms["node/qry_status.do"].at("node_nos"), std::string(kGwFree) + "," + kGwFree99);
    EXPECT_TRUE(screen->isProgressRunning());
    EXPECT_TRUE(ui.alertText().empty()) << ui.alertText();
}

// One screen in two parts: first the rows of a list with one addable and two installed gateways,
// then a complete search with the radio empty.
TEST_F(GatewaySearchTest, TheListTheRingAndAFullSearchWithoutGateways) {
    for (const char* address : {kGwRegistered, kGwFree, kGwFixed30}) addGateway(address);
    auto screen = openGatewaySearch();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->title(), "搜索网关");
    const auto events = platform::StatisticsClient::shared().eventIds();
    EXPECT_EQ(std::count(events.begin(), events.end(), "060406"), 1);
    ASSERT_TRUE(ui.waitUntil([&] { return rows(*screen).size() == 3; }, 10)) << ui.dump();
    // Only the first place is fixed, by the grouping. The two installed gateways follow the order
    // of the reply, so that is not checked.
    EXPECT_EQ(rows(*screen).front(), kGwFree);
    auto& table = *screen->lockerListTableView;
    for (int r = 0; r < 3; ++r) {
        // Asks the screen for its cells directly, since text, arrow and colour must agree for each
        // row: the addable one has an arrow and "添加", the others neither.
        auto cell = std::static_pointer_cast<HFSearchLockerListCell>(screen->cellForRow(table, {0, r}));
        const bool addable = r == 0;
        SCOPED_TRACE(cell->lockTitleLabel->text());
        EXPECT_EQ(cell->actionLabel->text(), addable ? "添加" : "已添加");
        EXPECT_EQ(cell->right_arrrow_imageView->isHidden(), !addable);
        EXPECT_EQ(cell->actionLabel->textColor, HFColorsHelper::colorForType(addable ? 1 : 3));
    }
    // An installed row takes no tap; the search goes on.
    ASSERT_TRUE(ui.pickRow(kGwRegistered)) << ui.error();
    ui.settle();
    EXPECT_FALSE(ui.exists("HFAddGatewayAlertView"));
    EXPECT_TRUE(screen->isProgressRunning());

    // Started again with nothing in range: the ring's ticks, then "搜索完成" and the fail pop-up.
    for (const auto& gateway : inRange) radio->remove(gateway);
    // The list must match the radio, because a later loop over it would remove the same gateways
    // again.
    inRange.clear();
    // The search is running, so the first click stops it and the second starts a new one from 0%
    // with an empty list.
    screen->startOrStopSearchButtonClicked(*screen->startOrStopSearchButton);
    screen->startOrStopSearchButtonClicked(*screen->startOrStopSearchButton);
    EXPECT_TRUE(rows(*screen).empty());
    // The ring ticks every 0.02 s. The extra 0.01 puts the clock between two ticks, so rounding
    // cannot decide whether a tick has run: after 14 ticks it still shows 0%, and the 15th makes
    // it 1%.
    runFor(14 * 0.02 + 0.01);
    EXPECT_EQ(screen->progressValueLabel->text(), "0%");
    runFor(0.02);
    EXPECT_EQ(screen->progressValueLabel->text(), "1%");
    // 15 ticks have run, so 1477 more bring it to tick 1492, still at 99%. The next one, at 29.86
    // s, ends the search.
    runFor((1492 - 15) * 0.02);
    EXPECT_EQ(screen->progressValueLabel->text(), "99%");
    EXPECT_FALSE(ui.exists("HFSearchGatewayFailAlertView"));
    runFor(0.02);
    EXPECT_EQ(screen->progressValueLabel->text(), "100%");
    EXPECT_EQ(screen->progressDescriptionLabel->text(), "搜索完成");
    EXPECT_FALSE(screen->searchVCModel()->isSearching());
    ui.settle();
    ASSERT_TRUE(ui.exists("HFSearchGatewayFailAlertView")) << ui.dump();
    ASSERT_TRUE(ui.tap("ensureButton")) << ui.error();
    ui.wait(0.5);
    EXPECT_FALSE(ui.exists("HFSearchGatewayFailAlertView"));
    // Some more time after the pop-up is closed, to show that the ended search brings no late
    // alert.
    runFor(5);
    EXPECT_TRUE(ui.alertText().empty()) << ui.alertText();
}

// Three ways to stop early. They differ from a search that runs to its end: the text stays "正在搜索"
// and the fail pop-up never comes.
TEST_F(GatewaySearchTest, StopsByTheButtonATimeOutAndTheAdapter) {
    auto screen = openGatewaySearch();
    ASSERT_TRUE(screen);
    runFor(1);
    // The button: "正在搜索" stays, no pop-up.
    screen->startOrStopSearchButtonClicked(*screen->startOrStopSearchButton);
    EXPECT_EQ(screen->progressDescriptionLabel->text(), "正在搜索");
    EXPECT_EQ(screen->startOrStopSearchButton->currentTitle(), "开始搜索");
    EXPECT_FALSE(screen->isProgressRunning());
    // Longer than the 29.86 s of a full search, so a ring that had gone on unseen would have ended
    // and opened the pop-up by now.
    runFor(40);
    EXPECT_FALSE(ui.exists("HFSearchGatewayFailAlertView"));

    // Added only now, because the first case needs a gateway in range before any query is sent.
    addGateway(kGwFree);
    struct Case {
        const char* name;
        std::function<void()> fail;
    };
    const Case cases[] = {
        {"a failed status query",
         [&] {
             // The query has to be out before it can fail. An empty Json in place of a reply makes
             // it a failed one.
             ASSERT_TRUE(runUntil([&] { return !held["node/qry_status.do"].empty(); }, 10));
             release("node/qry_status.do", Json());
         }},
        {"the adapter switched off", [&] { radio->setAdapterState(bt::ManagerState::PoweredOff); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        hold("node/qry_status.do");
        screen->startOrStopSearchButtonClicked(*screen->startOrStopSearchButton);
        ASSERT_TRUE(screen->isProgressRunning());
        c.fail();
        // The ring does not stop at once: it still runs 0.4 s after the failure and has stopped by
        // 0.6 s. Checking on both sides pins the delay.
        runFor(0.4);
        EXPECT_TRUE(screen->isProgressRunning());
        runFor(0.2);
        EXPECT_FALSE(screen->isProgressRunning());
        EXPECT_FALSE(screen->searchVCModel()->isSearching());
        EXPECT_EQ(screen->startOrStopSearchButton->currentTitle(), "开始搜索");
        EXPECT_EQ(screen->progressDescriptionLabel->text(), "正在搜索");
        EXPECT_FALSE(ui.exists("HFSearchGatewayFailAlertView"));
        // Lets go of a reply still held, so the next pass starts with its own hold.
        release("node/qry_status.do");
    }
    // The failures may leave more than one alert, so they are closed one by one until none is left
    // or a press fails.
    while (!ui.alertText().empty() && ui.pressAlert("确定")) {
    }
    radio->setAdapterState(bt::ManagerState::PoweredOn);
}

// The region is filled in but the address is not, so saving must be refused on the spot, without a
// request.
TEST_F(GatewaySearchTest, ThePopUpChecksItsFieldsAndCancels) {
    addGateway(kGwFree);
    auto screen = openGatewaySearch();
    ASSERT_TRUE(ui.waitUntil([&] { return listed(*screen, kGwFree); }, 10));
    fillAddPopUp(kGwFree, "", true, "");
    // Opening the pop-up stops the search, and cancelling it below does not start it again.
    EXPECT_FALSE(screen->isProgressRunning());
    auto field = ui.find<TextField>("remarkNameTF");
    ASSERT_TRUE(field);
    // The placeholder shows the node number, which is also what is sent when the remark stays
    // empty.
    EXPECT_EQ(field->placeholder, kGwFree);
    EXPECT_FALSE(ui.find<TextField>("areaInfoTF")->text().empty());
    ASSERT_TRUE(ui.tap("saveButton"));
    ui.settle();
    EXPECT_EQ(ui.alertText(), alert(HFSearchAndAddGatewayViewCtr::kMissingFields));
    ui.pressAlert("确定");
    // The pop-up stays behind the alert, so what was entered is not lost.
    EXPECT_TRUE(ui.exists("HFAddGatewayAlertView"));
    EXPECT_EQ(count("node/add.do"), 0);
    ASSERT_TRUE(ui.tap("cancelButton"));
    ui.wait(0.5);
    EXPECT_FALSE(ui.exists("HFAddGatewayAlertView"));
    EXPECT_FALSE(screen->isProgressRunning());
    EXPECT_EQ(count("node/add.do"), 0);
}

// The gateway is listed as addable first and only then taken by another user. The screen still
// offers it, and the refusal has to come from the service.
TEST_F(GatewaySearchTest, ARefusedAddIsShownAndTheNodeNumberStandsForAnEmptyRemark) {
    auto gateway = addGateway(kGwFree);
    auto screen = openGatewaySearch();
    ASSERT_TRUE(ui.waitUntil([&] { return listed(*screen, kGwFree); }, 10));
    // Registered meanwhile by another user.
    ASSERT_EQ(service.call("node/add.do", testing_support::signedIn(service, "other",
                                                                    {{"node_no", kGwFree},
                                                                     {"region_code", "110108"},
                                                                     {"address", "x"}}))["rlt_code"],
              "KX0000");
    fillAddPopUp(kGwFree, "", true, "中关村1号");
    ASSERT_TRUE(ui.tap("saveButton"));
    ASSERT_TRUE(ui.waitUntil([&] { return !ui.alertText().empty(); }, 10));
    EXPECT_EQ(ui.alertText(), alert("该网关已被添加"));
    ui.pressAlert("确定");
    // After a refusal the pop-up stays open, unlike after a good add.
    EXPECT_TRUE(ui.exists("HFAddGatewayAlertView"));
    const auto& form = lastForms["node/add.do"];
    EXPECT_EQ(form.at("remark_name"), kGwFree);
    EXPECT_EQ(form.at("node_no"), kGwFree);
    // Type and versions are those of the simulated gateway; nothing in the pop-up asks for them.
    EXPECT_EQ(form.at("type"), "160");
    EXPECT_EQ(form.at("hardware_version"), "2");
    EXPECT_EQ(form.at("software_version"), "15");
    EXPECT_EQ(form.at("address"), "中关村1号");
    // Only the length is checked, because the region is whatever the wheel opened on.
    EXPECT_EQ(form.at("region_code").size(), 6u);
    // A refused add neither tells the device list to reload nor opens the Wi-Fi list.
    EXPECT_EQ(listReloads, 0);
    EXPECT_TRUE(wifiListOptions.empty());
}

TEST_F(GatewaySearchTest, AnAddWithALostSessionShowsOnlyTheSessionDropsAlert) {
    addGateway(kGwFree);
    auto screen = openGatewaySearch();
    ASSERT_TRUE(ui.waitUntil([&] { return listed(*screen, kGwFree); }, 10));
    fillAddPopUp(kGwFree, "", true, "中关村1号");
    // Applies to the next add only. It is set after the search has listed the gateway, so that the
    // session is lost at the add and not before.
    service.setNextReply("node/add.do", "CM0001", "登录失效");
    ASSERT_TRUE(ui.tap("saveButton"));
    ASSERT_TRUE(ui.waitUntil([&] { return !ui.alertText().empty(); }, 10));
    EXPECT_EQ(ui.alertText(), alert("登录失效"));
    ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
    ui.settle();
    // Once the session's alert is closed no second one may follow, so the add must not report the
    // same failure itself.
    EXPECT_TRUE(ui.alertText().empty()) << ui.alertText();
    EXPECT_FALSE(ui.exists("HFAddGatewayAlertView")) << ui.dump();  // it went with the session's screens
    EXPECT_TRUE(wifiListOptions.empty());
}

// The gateway is built by hand here, because addGateway takes no versions.
TEST_F(GatewaySearchTest, AGoodAddOpensTheWifiListAndTheSearchStartsAgainOnTheWayBack) {
    locksim::LockState state;
    state.address = static_cast<std::uint32_t>(ipToInt(kGwFree99));
    state.lockType = 160;
    // Negative versions, the software one beyond a single byte, show that sign and size reach the
    // request unchanged, as "-3" and "-300".
    state.hardwareVersion = -3;
    state.softwareVersion = -300;
    auto gateway = locksim::SimulatedLock::create(state);
    radio->add(gateway);
    // Adding to the radio is not enough; the fixture keeps its own list of the locks in range.
    inRange.push_back(gateway);
    auto screen = openGatewaySearch();
    ASSERT_TRUE(ui.waitUntil([&] { return listed(*screen, kGwFree99); }, 10));
    fillAddPopUp(kGwFree99, "书房网关", true, "中关村1号");
    // Tapped twice while the add is out: one request, one Wi-Fi list, no message.
    hold("node/add.do");
    ASSERT_TRUE(ui.tap("saveButton"));
    // The second tap falls while the first add is still held. It must neither send a request nor
    // show a message.
    ASSERT_TRUE(ui.tap("saveButton"));
    runFor(0.5);
    EXPECT_EQ(count("node/add.do"), 1);
    EXPECT_TRUE(ui.alertText().empty()) << ui.alertText();
    release("node/add.do");
    ASSERT_TRUE(ui.waitUntil([&] { return wifiListOptions.size() == 1; }, 10)) << ui.dump();
    // Waits a little longer after the first opening, so a second one caused by the double tap
    // would be seen.
    ui.wait(0.5);
    EXPECT_EQ(wifiListOptions.size(), 1u);
    EXPECT_FALSE(ui.exists("HFAddGatewayAlertView"));
    EXPECT_EQ(wifiListOptions[0]["nodeModel"]["node_no"], kGwFree99);
    EXPECT_EQ(lastForms["node/add.do"].at("remark_name"), "书房网关");
    EXPECT_EQ(lastForms["node/add.do"].at("hardware_version"), "-3");
    EXPECT_EQ(lastForms["node/add.do"].at("software_version"), "-300");
    EXPECT_EQ(listReloads, 1);
    EXPECT_NE(nav->topViewController(), screen);
    // Checked in the emulator's table as well, so the add is known to have reached the account of
    // user 7.
    EXPECT_EQ(queryNumber("SELECT COUNT(*) FROM gateways WHERE owner = 7 AND node_no = '10.9.0.2'"), 1);

    // Back from the Wi-Fi list: a new search, which lists the gateway as added.
    const int queries = count("node/qry_status.do");
    nav->pop(false);
    ui.settle();
    EXPECT_TRUE(screen->isProgressRunning());
    EXPECT_EQ(screen->progressDescriptionLabel->text(), "正在搜索");
    ASSERT_TRUE(ui.waitUntil([&] { return listed(*screen, kGwFree99); }, 10));
    EXPECT_GT(count("node/qry_status.do"), queries);
    // This gateway is the only one in range, so it is the front entry; its status has changed from
    // addable to added.
    EXPECT_EQ(screen->locks().front()->lockStatus, 1);

    // Left, the screen is freed.
    std::weak_ptr<ViewController> search = screen;
    // The test's own pointer has to go first, or the weak pointer could never expire.
    screen.reset();
    ASSERT_TRUE(ui.tap("back")) << ui.error();
    ui.settle();
    // Gives delayed work time to finish and release the screen before the check.
    runFor(1);
    EXPECT_EQ(topClass(), "HFAddGatewayHelpViewCtr");
    EXPECT_TRUE(search.expired());
}
