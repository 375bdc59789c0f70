// The older flow's pop-ups: the lock list's sizing (four rows without scrolling, more scrolling),
// its rows (addable locks black and pickable, installed ones grey with "(已安装)"), its buttons and
// unset blocks; the name pop-up's empty-name alert and its blanks accepted unchanged.
#include "Classes/Ble/BleDevice.h"
#include "Classes/ViewControllers/Bind/RenameDeviceView.h"
#include "Classes/ViewControllers/Bind/ScanedDeviceListView.h"
#include "Classes/Views/XTAlertController.h"
#include "tests/Classes/Views/ViewsTest.h"

using namespace views_test;

namespace {

// Sets only the address and the status, the two values the rows are checked against. No radio or
// scan is involved.
BleDevicePtr olderListLock(const std::string& address, long status) {
    auto device = std::make_shared<BleDevice>();
    device->ipString = address;
    device->lockStatus = status;
    return device;
}

// Holds the container as a member so that it outlives listInContainer() and the tests can read how
// the list has resized it.
class OlderBindPopUpsTest : public ViewsTest {
  protected:
    // The list inside a content area, as the pop-up holds it.
    std::shared_ptr<ScanedDeviceListView> listInContainer() {
        // The container starts away from the origin and with a size of its own, so a frame at 0,0
        // with the list's width proves that the list moved and resized it.
        container = View::create({20, 100, 280, 300});
        auto list = ScanedDeviceListView::create();
        container->addSubview(list);
        return list;
    }
    ViewPtr container;
};

}  // namespace

TEST_F(OlderBindPopUpsTest, TheListShowsFourRowsAndScrollsBeyond) {
    auto list = ScanedDeviceListView::create();
    // The size scales from a 320 by 568 screen: one 375 points wide gives 280 * 375 / 320 =
    // 328.125.
    EXPECT_EQ(list->frame(), (Rect{0, 0, 280 * Screen::width() / 320, 250 * Screen::height() / 568}));
    list = listInContainer();
    const double width = list->frame().width();

    std::vector<BleDevicePtr> locks;
    for (int i = 1; i <= 5; ++i) locks.push_back(olderListLock("10.1.9." + std::to_string(i), 0));
    // Four rows of 44 make 176, and the parts around the table add 100, giving the 276 expected of
    // both the list and its container.
    list->setDevicesArray({locks.begin(), locks.begin() + 4});
    EXPECT_EQ(list->deviceListView->frame().height(), 176);
    EXPECT_FALSE(list->deviceListView->scrollEnabled);
    EXPECT_EQ(container->frame(), (Rect{0, 0, width, 276}));
    EXPECT_EQ(list->frame(), (Rect{0, 0, width, 276}));

    // The fifth row changes neither height. It only turns scrolling on, and the table still
    // reports all five rows.
    list->setDevicesArray(locks);
    EXPECT_EQ(list->deviceListView->frame().height(), 176);
    EXPECT_TRUE(list->deviceListView->scrollEnabled);
    EXPECT_EQ(container->frame().height(), 276);
    EXPECT_EQ(list->deviceListView->numberOfRows(0), 5);

    // Going back to fewer locks must shrink everything again: 44 for the row, plus the same 100,
    // makes 144.
    list->setDevicesArray({locks[0]});
    EXPECT_EQ(list->deviceListView->frame().height(), 44);
    EXPECT_EQ(container->frame().height(), 144);
}

TEST_F(OlderBindPopUpsTest, AddableRowsArePickedAndInstalledOnesAreGreyAndInert) {
    auto list = listInContainer();
    // States as the status reply sets them: "00" 0, "10" 1, "20" 2, "30" 3, "99" 4; an unknown text keeps 0.
    const std::vector<BleDevicePtr> locks{olderListLock("10.1.9.1", 0), olderListLock("10.1.9.2", 1),
                                          olderListLock("10.1.9.3", 2), olderListLock("10.1.9.4", 3),
                                          olderListLock("10.1.9.5", 4)};
    list->setDevicesArray(locks);
    struct Row {
        const char* text;
        bool addable;
    };
    // Only states 0 and 4 can be added. State 4 is the highest, so the rule is not a simple
    // threshold, and 1, 2 and 3 share the same suffix.
    const Row rows[] = {{"10.1.9.1", true},
                        {"10.1.9.2(已安装)", false},
                        {"10.1.9.3(已安装)", false},
                        {"10.1.9.4(已安装)", false},
                        {"10.1.9.5", true}};
    auto& table = *list->deviceListView;
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        // The cell is requested straight from the list's own row method, so this check needs
        // neither a shown window nor a layout pass.
        auto cell = list->cellForRow(table, {0, i});
        EXPECT_EQ(cell->reuseIdentifier(), "Cell");
        EXPECT_EQ(cell->textLabel()->text(), rows[i].text);
        EXPECT_EQ(cell->textLabel()->textColor, rows[i].addable ? Color::black() : Color::lightGray());
        EXPECT_EQ(cell->selectionStyle, rows[i].addable ? TableViewCell::SelectionStyle::Gray
                                                        : TableViewCell::SelectionStyle::None);
        EXPECT_EQ(cell->textLabel()->font.name, "Roboto Condensed");
    }

    // Unset blocks do nothing.
    table.userSelectRow({0, 0});
    list->cancelButtonClicked(*list->cancelButton);
    list->searchButtonClicked(*list->searchButton);

    std::vector<std::string> picked;
    int cancels = 0, searches = 0;
    list->setListCellClickedBlock([&](const BleDevicePtr& lock) { picked.push_back(lock->ipString); });
    list->setCancelClickedBlock([&] { ++cancels; });
    list->setEnsureCellClickedBlock([&] { ++searches; });
    // All five rows are selected, but the block hears only of the first and the last. The last
    // pick is an addable row, so the missing selection afterwards shows that a picked row is
    // deselected again.
    for (int i = 0; i < 5; ++i) table.userSelectRow({0, i});
    EXPECT_EQ(picked, (std::vector<std::string>{"10.1.9.1", "10.1.9.5"}));
    EXPECT_FALSE(table.indexPathForSelectedRow());
    list->cancelButtonClicked(*list->cancelButton);
    // Despite its name, the block given to setEnsureCellClickedBlock belongs to the search button,
    // which is why this tap raises searches.
    list->searchButtonClicked(*list->searchButton);
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(searches, 1);
}

TEST_F(OlderBindPopUpsTest, TheListShowsInAPopUp) {
    auto list = ScanedDeviceListView::create();
    auto popUp = XTAlertController::initWithContentView(list);
    // The rows are set after the pop-up has taken the list in, so the content area has to follow:
    // two rows make 88, plus 100 gives the 188 checked below.
    list->setDevicesArray({olderListLock("10.1.9.1", 0), olderListLock("10.1.9.2", 2)});
    popUp->show();
    ui.settle();
    const auto dump = ui.dump();
    for (const char* text : {"选择门锁", "10.1.9.1", "10.1.9.2(已安装)", "取消", "重新搜索"})
        EXPECT_NE(dump.find(text), std::string::npos) << text << "\n" << dump;
    EXPECT_EQ(popUp->contentBgView()->frame().height(), 188);
    popUp->dismiss();
    // Lets the dismissal run on the virtual clock before the test ends.
    runFor(0.3);
}

TEST_F(OlderBindPopUpsTest, TheNamePopUpRefusesAnEmptyOrBlankNameAndKeepsBlanksAroundOne) {
    auto rename = RenameDeviceView::create({0, 0, 260, 160});
    EXPECT_EQ(rename->frame(), (Rect{0, 0, 260, 160}));
    EXPECT_EQ(rename->renameTF(), rename->renameTextField);
    EXPECT_EQ(rename->renameTextField->leftView->frame().width(), 10);
    EXPECT_EQ(rename->renameTextField->layer()->cornerRadius, 5);
    EXPECT_EQ(rename->titleLabel->font.name, "Roboto Condensed");
    auto popUp = XTAlertController::initWithContentView(rename);
    popUp->show();
    ui.settle();
    EXPECT_NE(ui.dump().find("门锁名称"), std::string::npos) << ui.dump();

    // Unset blocks: nothing.
    ASSERT_TRUE(ui.type("renameTextField", "x"));
    // With "x" in the field the tap gets past the empty-name check and reaches the unset block,
    // where an empty field would only bring up the alert.
    ASSERT_TRUE(ui.tap("ensureButton")) << ui.error();
    ASSERT_TRUE(ui.tap("cancelButton")) << ui.error();

    std::vector<std::string> names;
    int cancels = 0;
    rename->setEnsureClickedBlock([&](const std::string& name) { names.push_back(name); });
    rename->setCancelClickedBlock([&] { ++cancels; });
    // Removes the "x" left from the taps above, as the alert is due only for an empty field.
    ASSERT_TRUE(ui.clear("renameTextField"));
    ASSERT_TRUE(ui.tap("ensureButton")) << ui.error();
    ui.settle();
    EXPECT_NE(ui.alertText().find("锁名称不能为空"), std::string::npos) << ui.alertText();
    ASSERT_TRUE(ui.pressAlert("确定"));
    ui.settle();
    EXPECT_TRUE(names.empty());
    // The refusal closes only the alert. The pop-up stays open and the block was not called, so
    // another name can be entered.
    EXPECT_TRUE(popUp->isShowing());

    // Blanks only are no name; blanks around one are kept.
    ASSERT_TRUE(ui.type("renameTextField", " \u3000 "));
    // The text mixes ordinary spaces with the ideographic space U+3000, so a check that knew only
    // the ASCII blank would let it through as a name.
    ASSERT_TRUE(ui.tap("ensureButton")) << ui.error();
    ui.settle();
    EXPECT_NE(ui.alertText().find("锁名称不能为空"), std::string::npos) << ui.alertText();
    ASSERT_TRUE(ui.pressAlert("确定"));
    ui.settle();
    EXPECT_TRUE(names.empty());
    // Emptied first, so that the name compared below is exactly the text typed next.
    ASSERT_TRUE(ui.clear("renameTextField"));
    ASSERT_TRUE(ui.type("renameTextField", " 库房 "));
    ASSERT_TRUE(ui.tap("ensureButton")) << ui.error();
    // A single entry with both blanks kept: the name is tested for blanks but passed on untrimmed,
    // and neither refused tap had added one.
    EXPECT_EQ(names, std::vector<std::string>{" 库房 "});
    EXPECT_FALSE(rename->renameTextField->isFirstResponder());
    ASSERT_TRUE(ui.tap("cancelButton")) << ui.error();
    // One and not two, because the earlier tap on this button came before the block was set.
    EXPECT_EQ(cancels, 1);
    popUp->dismiss();
    runFor(0.3);
}
