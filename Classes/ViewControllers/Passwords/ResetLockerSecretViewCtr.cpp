/*
 * Builds a fixed two-row table, the lock above the warning, and drives the key renewal from its
 * footer button. viewDidLoad makes the table before loadData fills it and creates the model that
 * the later steps use. The button leads through the confirmation and the identity check to
 * resetLockerSecret, which gets the command and gives it to that model. The callbacks hold the
 * screen weakly, so an answer that arrives after it has gone is dropped.
 */
#include "Classes/ViewControllers/Passwords/ResetLockerSecretViewCtr.h"

#include "Classes/Core/Screens/FontHelper.h"
#include "Classes/Core/Screens/HFColorsHelper.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/Domain/LockActionConfirm.h"
#include "Classes/Views/CustomSubTitleCell.h"
#include "Classes/Views/TableFooterButton.h"
#include "Platform/UIKit/Application.h"

using namespace platform::ui;
using nlohmann::json;

// The model is null when the view never loaded, as only loadData creates it.
ResetLockerSecretViewCtr::~ResetLockerSecretViewCtr() {
    if (setSecretModel_) setSecretModel_->disConnectionLockForFinish(nullptr);
}

void ResetLockerSecretViewCtr::viewDidLoad() {
    BaseViewController::viewDidLoad();
    setTitle(kTitle);
    auto bar = createNavBarWith("HF_back_button_icon", kTitle, 17, true);
    bar->setBackgroundColor(HFColorsHelper::colorForType(1));
    const double width = Screen::width();
    tableView =
        view()->add<TableView>({0, kBarHeight, width, view()->bounds().height() - kBarHeight}, "tableView");
    tableView->separatorStyle = TableView::SeparatorStyle::None;
    tableView->dataSource = selfAs<ResetLockerSecretViewCtr>();
    tableView->setDelegate(selfAs<ResetLockerSecretViewCtr>());
    // Must follow the table's creation, because loadData sets the table up and reloads it.
    loadData();
    setPWButton = table_footer_button::install(tableView, "确定", "setPWButton");
    setPWButton->addTarget(selfAs<ResetLockerSecretViewCtr>(), &ResetLockerSecretViewCtr::setPWButtonClicked,
                           TouchUpInside);
}

void ResetLockerSecretViewCtr::viewWillAppear(bool animated) {
    BaseViewController::viewWillAppear(animated);
    if (setPWButton) setPWButton->setBackgroundColor(view()->backgroundColor().value_or(Color::clear()));
}

// Each call also replaces the model, so a command under way in the previous one would no longer
// belong to this screen's model.
void ResetLockerSecretViewCtr::loadData() {
    dataArray = {{{"imgName", SaveUserDataHelp::userLeftHeadImageFor(false).value_or("")},
                  {"text", SaveUserDataHelp::readUserText("remark_name").value_or("")},
                  {"detailtext", SaveUserDataHelp::readUserText("detailAddress").value_or("")}},
                 {{"text", kWarning}}};
    tableView->setBackgroundColor(Color::clear());
    tableView->scrollEnabled = false;
    tableView->reloadData();
    setSecretModel_ = ResetLockerSecretVCModel::create();
    // shared_from_this needs a screen already owned by a shared_ptr, so this can't run from the
    // constructor.
    setSecretModel_->setCurrentViewController(shared_from_this());
    setSecretModel_->bleAvailable();
}

TableViewCellPtr ResetLockerSecretViewCtr::cellForRow(TableView& table, IndexPath p) {
    auto cell = std::dynamic_pointer_cast<CustomSubTitleCell>(table.dequeueReusableCell("cell"));
    if (cell) {
        // A reused cell still carries the views of its earlier row, which go before it is filled
        // again.
        cell->clearSubViews();
    } else {
        cell = CustomSubTitleCell::create(TableViewCell::Style::Subtitle, "cell");
    }
    cell->setAddPaperEffect(false);
    cell->selectionStyle = TableViewCell::SelectionStyle::None;
    cell->setBackgroundColor(Color::clear());
    cell->contentInset = {5, 10, 5, 10};
    const json& row = dataArray[p.row];
    // The warning row has neither "imgName" nor "detailtext"; the empty defaults let both rows
    // share this code.
    const auto image = row.value("imgName", std::string());
    if (!image.empty() && Image::named(image)) {
        cell->customImageView()->image = Image::named(image);
        cell->customImageView()->setFrame({0, 0, 30, 30});
    }
    auto title = cell->customLeftTitleLabel();
    title->setText(row.value("text", std::string()));
    const auto detail = row.value("detailtext", std::string());
    if (p.row == 0) {
        cell->customContentView()->setBackgroundColor(
            HFColorsHelper::userRoleColor().value_or(Color::clear()));
        cell->contentSeparatorlineColor = Color::white();
        title->textColor = Color::white();
        auto subtitle = cell->customLeftSubTitleLabel();
        // Without a stored address the placeholder shows in white at 60% opacity, to set it apart
        // from a real address.
        subtitle->setText(detail.empty() ? kNoAddress : detail);
        subtitle->textColor = detail.empty() ? Color::white(1, 0.6) : Color::white();
    } else {
        cell->customContentView()->setBackgroundColor(Color::white());
        title->textColor = Color::lightGray();
        // Zero lifts the line limit, so the long warning wraps within its row.
        title->numberOfLines = 0;
        title->font = FontHelper::fontWithName(kAppFontName, 13);
    }
    // The height comes from heightForRow, so the cell is laid out at 70 points for the lock and
    // 100 for the warning, the same heights the table reserves.
    const Rect bounds{0, 0, table.frame().width(), heightForRow(table, p)};
    cell->setFrame(bounds);
    cell->loadSubViewForCellRect(bounds);
    FontHelper::resetSubViewsNewFontName(kAppFontName, cell->contentView());
    return cell;
}

ViewPtr ResetLockerSecretViewCtr::viewForHeader(TableView& table, int) {
    auto header = View::make<View>({0, 0, table.bounds().width(), 5});
    header->setBackgroundColor(Color::clear());
    return header;
}

void ResetLockerSecretViewCtr::buttonClicked(Control&) {
    if (auto nav = navigationController()) nav->pop(true);
}

void ResetLockerSecretViewCtr::setPWButtonClicked(Control&) {
    auto weak = weakAs<ResetLockerSecretViewCtr>();
    lock_action::olderConfirmThenVerify("温馨提示", kAsk, "取消", "确定", [weak] {
        if (auto self = weak.lock()) self->resetLockerSecret();
    });
}

// Both ids are read once, before the request. The number travels with the callback, so the command
// goes to the lock it was requested for even if another lock is stored meanwhile. A missing id is
// passed on as an empty string.
void ResetLockerSecretViewCtr::resetLockerSecret() {
    const auto lockId = SaveUserDataHelp::readUserText("lock_id").value_or("");
    const auto lockNo = SaveUserDataHelp::readUserText("lock_no").value_or("");
    showHUB();
    auto weak = weakAs<ResetLockerSecretViewCtr>();
    setSecretModel_->requestForInitKeyCMDForLockId(
        lockId, [weak, lockNo](platform::Result<std::shared_ptr<KeyCMDModel>> command) {
            auto self = weak.lock();
            if (!self) return;
            // Comes before the check of the command, so the indicator goes on failure as well as
            // on success.
            self->hideHUB();
            if (!command) {
                self->showDialog(kNoCommand);
                return;
            }
            self->setSecretModel_->findLockAndInitKeyPWForIpString(lockNo, *command, nullptr);
        });
}
