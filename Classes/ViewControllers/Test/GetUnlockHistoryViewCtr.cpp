/*
 * Drives a history model for one lock and lists what that model finds in the local table. Loading
 * the view creates the model and sends a server request; the button starts a read from the lock,
 * whose completion queries the local rows and reloads the table. The current lock record is handed
 * to the model before each of these calls, so a replaced record takes effect at the next one.
 */
#include "Classes/ViewControllers/Test/GetUnlockHistoryViewCtr.h"

#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Platform/Foundation/PhoneClock.h"
#include "Platform/UIKit/Application.h"

using namespace platform::ui;

std::shared_ptr<GetUnlockHistoryViewCtr> GetUnlockHistoryViewCtr::fromOptions(const nlohmann::json& options) {
    auto screen = ViewController::create<GetUnlockHistoryViewCtr>();
    screen->setDataModel(test_tools::lockFromOptions(options));
    return screen;
}

void GetUnlockHistoryViewCtr::viewDidLoad() {
    TestToolViewController::viewDidLoad();
    const double width = Screen::width();
    getHistoryButton = view()->add<MaterialButton>({20, kBarHeight + 15, width - 40, 44}, "getHistoryButton");
    getHistoryButton->setTitle(kButtonTitle);
    test_tools::styleFlatButton(*getHistoryButton, 1);
    getHistoryButton->addTarget(selfAs<GetUnlockHistoryViewCtr>(), &GetUnlockHistoryViewCtr::getHistoryAction,
                                TouchUpInside);
    const double top = kBarHeight + 74;
    tableView = view()->add<TableView>({0, top, width, Screen::height() - top}, "tableView");
    tableView->dataSource = selfAs<TableViewDataSource>();
    tableView->setDelegate(selfAs<TableViewDelegate>());

    vcModel_ = GetUnlockHistoryModel::create();
    // The model has to exist and know its screen before the server request below, which
    // dereferences it at once.
    vcModel_->setCurrentViewController(shared_from_this());
    vcModel_->backForFinish = false;
    readHistoryListFromServers();
}

// The lock id comes from the saved user text, not from the lock record, and is empty when none is
// saved.
void GetUnlockHistoryViewCtr::readHistoryListFromServers() {
    vcModel_->dataModel = dataModel;
    const std::int64_t end = platform::phone_clock::nowMillis();
    // The clock is in milliseconds and the window in seconds: 259200 * 1000 = 259200000 ms, which
    // is three days.
    const std::int64_t start = end - kServerWindowSeconds * 1000;
    vcModel_->readOpenListFromServersForLockID(SaveUserDataHelp::readUserText("lock_id").value_or(""), start,
                                               end, 1, 20, nullptr);
}

void GetUnlockHistoryViewCtr::getHistoryAction(Control&) {
    vcModel_->dataModel = dataModel;
    // A missing lock record and a record without a number both lead to an empty lock number.
    const auto lockNo = dataModel ? dataModel->lock_no.value_or("") : std::string();
    // Success flag and error are both ignored here: the local rows are listed after a failed read
    // too, showing whatever was stored earlier.
    vcModel_->findLockAndReadHistoryForIpString(
        lockNo, [weak = weakAs<GetUnlockHistoryViewCtr>()](bool, platform::ErrorPtr) {
            if (auto self = weak.lock()) self->readData();
        });
}

void GetUnlockHistoryViewCtr::readData() {
    vcModel_->dataModel = dataModel;
    vcModel_->readOpenListFromSqlite([weak = weakAs<GetUnlockHistoryViewCtr>()](
                                         const std::vector<std::shared_ptr<UnlockHistoryModel>>& rows) {
        // The query may outlive the screen, so the block holds it weakly and drops the rows if it
        // is gone.
        auto self = weak.lock();
        if (!self) return;
        self->dataArray = rows;
        self->tableView->reloadData();
    });
}

// A missing way or slot becomes empty text while the blanks between the parts stay.
std::string GetUnlockHistoryViewCtr::rowText(UnlockHistoryModel& record) {
    return record.unlockerTypeText().value_or("") + "    " + record.lockerPosText().value_or("") + "     " +
           record.unlockTimeText();
}

TableViewCellPtr GetUnlockHistoryViewCtr::cellForRow(TableView& table, IndexPath path) {
    auto cell = table.dequeueReusableCell("Cell");
    if (!cell) cell = TableViewCell::create(TableViewCell::Style::Default, "Cell");
    cell->textLabel()->font = Font::system(13);
    // Zero lines means no limit, so a long record wraps inside its row instead of being cut at one
    // line.
    cell->textLabel()->numberOfLines = 0;
    cell->textLabel()->setText(rowText(*dataArray.at(static_cast<std::size_t>(path.row))));
    return cell;
}
