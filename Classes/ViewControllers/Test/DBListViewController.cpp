/*
 * Turns unlock records into one HTML page and loads it into a web view. Records and column names
 * are set from outside or by the factory before the screen appears; each appearance then copies
 * them to a background block that builds the text. The busy indicator shown at the start is taken
 * down by the web view's finish or fail callback.
 */
#include "Classes/ViewControllers/Test/DBListViewController.h"

#include <memory>

#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/Core/Store/RecordTables.h"
#include "Classes/ViewControllers/Test/HtmlTableHelper.h"
#include "Platform/Foundation/Dispatch.h"

using namespace platform::ui;

// The options are ignored, and the table is read on the calling thread before the screen is
// returned.
std::shared_ptr<DBListViewController> DBListViewController::fromOptions(const nlohmann::json&) {
    auto list = ViewController::create<DBListViewController>();
    BLTCUnlockTestDB table;
    table.createDataBase();
    list->modelDataArray = table.getAllKeyCommands();
    list->modelPropertys = BLTCUnlockTestModel::propertys();
    return list;
}

void DBListViewController::viewDidLoad() {
    TestToolViewController::viewDidLoad();
    webVIew = view()->add<WebView>(contentFrame(), "webVIew");
    webVIew->delegate = selfAs<WebViewDelegate>();
}

void DBListViewController::viewWillAppear(bool animated) {
    TestToolViewController::viewWillAppear(animated);
    loadDBData();
}

void DBListViewController::loadDBData() {
    showHUB();
    auto html = std::make_shared<std::string>();
    // The block captures copies of the records and columns, so changes to the screen's fields
    // cannot disturb the build.
    platform::dispatch::async_background(
        [html, records = modelDataArray, columns = modelPropertys] { *html = htmlFor(records, columns); },
        [weak = weakAs<DBListViewController>(), html] {
            if (auto self = weak.lock(); self && self->webVIew) self->webVIew->loadHTML(*html);
        });
}

std::string DBListViewController::htmlFor(const std::vector<BLTCUnlockTestModel>& records,
                                          const std::vector<std::string>& columns) {
    HtmlTableHelper helper;
    helper.setTitleString(kTitle, columns);
    for (const auto& record : records) {
        std::vector<std::string> cells;
        // A property without a value still gets an empty cell, which keeps later cells under their
        // own titles.
        for (const auto& column : columns) cells.push_back(record.textValue(column).value_or(""));
        helper.addRow(cells);
    }
    return helper.getHtmlString();
}
