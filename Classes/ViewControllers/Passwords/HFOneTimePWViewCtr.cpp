/*
 * Shows the one-time password history as a paged table with pull-to-refresh, load-more and an
 * empty state. A pull runs refreshData or loadMoreData; both hand pager_ the fetch made by
 * fetchPages, and the result arrives in showPage. showPage updates dataArray and answered_,
 * reloads the table and stops the indicators. The reload makes the table ask numberOfSections
 * again, and that is also where the empty state is put in or taken out. These steps share
 * dataArray and answered_, so a change to either has to be followed by a reload to show.
 */
#include "Classes/ViewControllers/Passwords/HFOneTimePWViewCtr.h"

#include "Classes/Core/Models/BaseModel.h"
#include "Classes/Core/Screens/FontHelper.h"
#include "Classes/Core/Screens/HFColorsHelper.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/Domain/LockTabMenu.h"
#include "Classes/ViewControllers/Passwords/HFSendOneTimePWCell.h"
#include "Classes/ViewControllers/Passwords/HFSendOneTimePWViewCtr.h"
#include "Classes/ViewControllers/Passwords/PasswordScreenSupport.h"
#include "Classes/Views/QVRefreshGifHeader.h"

using namespace platform::ui;

namespace {
constexpr const char* kCellIdentifier = "cell";
}  // namespace

const std::shared_ptr<HFSendOneTimePWVCmodel>& HFOneTimePWViewCtr::vcModel() {
    return password_screens::modelOf(vcModel_, *this);
}

void HFOneTimePWViewCtr::viewDidLoad() {
    HFBaseViewController::viewDidLoad();
    dataArray.clear();
    createNavBarWith({.title = kTitle, .titlesScreen = true, .name = "navBarView"})
        .into(navBarView, leftBarButton, titleLabel);
    // Has to come before creatTableView: the table's first section query goes through
    // addCreateOneTimePWButton, which uses addNewPWButtonBgView without a null check.
    buildEmptyState();
    creatTableView();
    // The send screen posts this after a successful send, and sendOnePW then refreshes the list,
    // so the new password shows without a pull.
    observe(kSendOnePWSuccessNotification, &HFOneTimePWViewCtr::sendOnePW);
}

void HFOneTimePWViewCtr::buildEmptyState() {
    // The panel gets no parent here; the member keeps it alive while it is off the screen. The
    // button is centred in it: (200 - 100) / 2 = 50. The label ends at 110 + 30 = 140, inside the
    // height of 150.
    addNewPWButtonBgView = View::create({0, 0, 200, 150});
    addNewPWButtonBgView->name = "addNewPWButtonBgView";
    addNewPWButton = addNewPWButtonBgView->add<Button>({50, 0, 100, 100}, "addNewPWButton");
    addNewPWButton->setImage(Image::named("HF_send_one_time_pw_add_new_pw_normal"));
    addNewPWButton->addTarget(selfAs<HFOneTimePWViewCtr>(), &HFOneTimePWViewCtr::addNewPWButtonClicked,
                              TouchUpInside);
    addNewPWLabel = addNewPWButtonBgView->add<Label>({0, 110, 200, 30}, "addNewPWLabel");
    addNewPWLabel->setText("暂无一次性密码，点击发送");
    addNewPWLabel->textAlignment = TextAlignment::Center;
    addNewPWLabel->textColor = HFColorsHelper::colorForType(3);
    addNewPWLabel->font = FontHelper::fontWithName(kAppFontName, 14);
}

void HFOneTimePWViewCtr::creatTableView() {
    const double width = Screen::width();
    tableView =
        view()->add<TableView>({0, kBarHeight, width, view()->bounds().height() - kBarHeight}, "tableView");
    tableView->autoresizingMask = FlexibleWidth | FlexibleHeight;
    automaticallyAdjustsScrollViewInsets = false;
    // cellForRow casts each dequeued cell to HFSendOneTimePWCell and uses the result directly, so
    // this identifier must stay registered with that type.
    tableView->registerCell(kCellIdentifier, [] { return HFSendOneTimePWCell::create(kCellIdentifier); });
    tableView->separatorStyle = TableView::SeparatorStyle::SingleLine;
    tableView->separatorColor = HFColorsHelper::colorForType(6);
    tableView->separatorInset = {0, 20, 0, 20};
    tableView->setBackgroundColor(Color::clear());
    tableView->dataSource = selfAs<TableViewDataSource>();
    tableView->setDelegate(selfAs<TableViewDelegate>());
    // Comes after the data source and delegate are set, because it ends by starting the first
    // load.
    setUpRefresh();
    auto footer = View::create({0, 0, tableView->bounds().width(), 1});
    footer->setBackgroundColor(Color::clear());
    tableView->setTableFooterView(footer);
}

void HFOneTimePWViewCtr::setUpRefresh() {
    // The screen holds the table, and the table holds these controls with their blocks. A strong
    // capture of the screen would close that ring and keep it alive after it is popped.
    auto weak = weakAs<HFOneTimePWViewCtr>();
    auto header = QVRefreshGifHeader::headerWithRefreshingBlock([weak] {
        if (auto self = weak.lock()) self->refreshData();
    });
    tableView->addRefreshControl(header);
    tableView->addRefreshControl(RefreshAutoFooter::create([weak] {
        if (auto self = weak.lock()) self->loadMoreData();
    }));
    // The first page loads as the screen opens.
    header->beginRefreshing();
}

// --- Loading

void HFOneTimePWViewCtr::refreshData() {
    auto weak = weakAs<HFOneTimePWViewCtr>();
    pager_.refresh(fetchPages(), paged_list::shownBy(weak, &HFOneTimePWViewCtr::showPage));
}

void HFOneTimePWViewCtr::loadMoreData() {
    // Leaves through endRefreshing because no request is made here, so no answer would come to
    // stop the indicator that the pull started.
    if (pager_.atEnd()) return endRefreshing();
    auto weak = weakAs<HFOneTimePWViewCtr>();
    pager_.loadMore(fetchPages(), paged_list::shownBy(weak, &HFOneTimePWViewCtr::showPage));
}

paged_list::Pager<HFOneTimePWViewCtr::Row>::Fetch HFOneTimePWViewCtr::fetchPages() {
    // The user id, token and lock id are read again for each fetch, so a page uses the values
    // stored at that moment and not those from when the screen opened. The unnamed double belongs
    // to the Fetch signature and is not used. Page and size travel as text: page 2 of size 10 is
    // sent as "2" and "10".
    return [weak = weakAs<HFOneTimePWViewCtr>()](std::int64_t page, std::int64_t size, double,
                                                 paged_list::Pager<Row>::Done done) {
        auto self = weak.lock();
        if (!self) return;
        const auto userId = SaveUserDataHelp::readUserText("userId");
        const auto token = SaveUserDataHelp::storedToken();
        const auto lockId = SaveUserDataHelp::readUserText("lock_id");
        // The failure goes through done, not a bare return, so that the pager learns this fetch
        // has ended. The user id is only checked for presence; the request itself carries the
        // token and the lock id.
        if (!userId || !token || !lockId)
            return done(paged_list::Page<Row>::failed(platform::quietError("no lock")));
        self->vcModel()->requestOneTimePWPageWith(*token, *lockId, std::to_string(page), std::to_string(size),
                                                  std::move(done));
    };
}

// Takes two paths. A Reload with a table swaps the whole list while holding the scroll position;
// other pages are added to dataArray, after clearing it unless the kind is More. Both paths end in
// endRefreshing, so the indicators stop on failure too.
void HFOneTimePWViewCtr::showPage(paged_list::Kind kind, paged_list::Page<Row> page) {
    if (kind == paged_list::Kind::Reload && tableView) {
        // The id lookup reads dataArray by index path, so the swap and the table reload stay
        // together inside the block. Swapped earlier, the lookup would read new rows while the
        // table still stood on the old ones.
        paged_list::keepingTopRow(
            *tableView, [this](IndexPath path) { return paged_list::idAt(dataArray, path); },
            [&] {
                dataArray = std::move(page.rows);
                answered_ = true;
                tableView->reloadData();
            });
        return endRefreshing();
    }
    if (!page.rows.empty()) {
        // With 10 rows loaded, a More page of 4 gives 14, while a page of another kind with 4 rows
        // clears first and gives 4. The clearing sits inside the check for rows, so an empty page
        // never wipes the list here.
        if (kind != paged_list::Kind::More) dataArray.clear();
        dataArray.insert(dataArray.end(), page.rows.begin(), page.rows.end());
    }
    // Only a page without a failure sets answered_. After a failed first load it stays false, and
    // the empty state stays hidden.
    if (!page.failure) {
        answered_ = true;
        if (tableView) tableView->reloadData();
    }
    endRefreshing();
}

void HFOneTimePWViewCtr::endRefreshing() {
    // The leading :: picks the free function. Without it the name would resolve to this member,
    // which takes no argument.
    if (tableView) ::endRefreshing(*tableView);
}

// --- Actions

void HFOneTimePWViewCtr::leftBarButtonClicked(Control&) {
    if (auto nav = navigationController()) nav->pop(true);
}

// Serves both the button of the empty state and the one in the section header.
void HFOneTimePWViewCtr::addNewPWButtonClicked(Control&) {
    LockTabMenu::push(*this, ScreenMakers::make("HFSendOneTimePWViewCtr"), false);
}

// --- Table

void HFOneTimePWViewCtr::addCreateOneTimePWButton() {
    // Runs on every section query, so repeated calls must do no harm. Zero rows with answered_
    // still false also lands here: while the first page is loading, the screen does not claim that
    // there are no passwords.
    if (!dataArray.empty() || !answered_) {
        addNewPWButtonBgView->removeFromSuperview();
        if (emptyBackgroundView_) emptyBackgroundView_->removeFromSuperview();
        emptyBackgroundView_.reset();
        return;
    }
    // A second query while the panel is already up must not stack another background on it.
    if (emptyBackgroundView_) return;
    // Index 0 puts the background beneath the table's other subviews.
    emptyBackgroundView_ = tableView->addAt<View>(0, {0, 0, Screen::width(), Screen::height() - kBarHeight},
                                                  "emptyBackgroundView");
    // Centres the panel in the background: on a 320-point width, x is (320 - 200) / 2 = 60.
    auto frame = addNewPWButtonBgView->frame();
    frame.origin = {(emptyBackgroundView_->bounds().width() - frame.width()) / 2,
                    (emptyBackgroundView_->bounds().height() - frame.height()) / 2};
    addNewPWButtonBgView->setFrame(frame);
    emptyBackgroundView_->addSubview(addNewPWButtonBgView);
}

int HFOneTimePWViewCtr::numberOfSections(TableView&) {
    // Without rows there are no sections, and so no header with its add button; the empty state
    // then offers the button instead.
    addCreateOneTimePWButton();
    return dataArray.empty() ? 0 : 1;
}

TableViewCellPtr HFOneTimePWViewCtr::cellForRow(TableView& table, IndexPath path) {
    // Cells are reused, so every text and colour that depends on the row is set on each call. That
    // is why absent values are written as "": skipping them would leave the previous row's text.
    auto cell = std::dynamic_pointer_cast<HFSendOneTimePWCell>(table.dequeueReusableCell(kCellIdentifier));
    const auto& row = dataArray.at(static_cast<std::size_t>(path.row));
    cell->selectionStyle = TableViewCell::SelectionStyle::None;
    // The table draws its own separators, so the cell's line would double them.
    cell->seperateLineView->setHidden(true);
    cell->separatorInset = {0, 20, 0, 20};
    cell->setSeparatorlineHeight(0.5);
    FontHelper::resetSubViewsNewFontName(kAppFontName, cell->bgView);
    cell->mobileLabel->setText(row->user_mobile.value_or(""));
    cell->userNameLabel->setText(row->user_name.value_or(""));
    cell->timeLable->setText(row->valid_time_des.value_or(""));
    // A status below 1 makes the row grey: 0 gives light grey, 1 gives black.
    const auto colour =
        BaseModel::integerValue(row->expired_status) < 1 ? Color::lightGray() : Color::black();
    for (const auto& label : {cell->mobileLabel, cell->userNameLabel, cell->timeLable})
        label->textColor = colour;
    return cell;
}

ViewPtr HFOneTimePWViewCtr::viewForHeader(TableView&, int) {
    // One cached view is enough because numberOfSections never returns more than 1.
    if (!headerView_) headerView_ = HFHomeTimeBaseHeaderView::initWithReuseIdentifier("headerView");
    // The table can ask for the header many times; this check keeps one add button with one
    // target.
    if (!headerView_->accessoryView()) {
        auto add = Button::create(Button::Type::Custom, {0, 0, 30, 30});
        add->name = "addNewPWHeaderButton";
        add->setImage(Image::named("HF_send_one_time_pw_add_new_pw_normal"));
        add->addTarget(selfAs<HFOneTimePWViewCtr>(), &HFOneTimePWViewCtr::addNewPWButtonClicked,
                       TouchUpInside);
        headerView_->setAccessoryView(add);
        headerView_->setAccessoryViewLeftInset({-10, 0, 0, 20});
    }
    headerView_->setDotType(3);
    auto& title = headerView_->titleLabel();
    title->setText(kTitle);
    title->font = FontHelper::fontWithName(kAppFontName, 15);
    title->textColor = Color::black();
    headerView_->imageView()->image = Image::named("HF_send_one_time_pw_list");
    return headerView_;
}

ViewPtr HFOneTimePWViewCtr::viewForFooter(TableView& table, int) {
    // The height matches the 7 that heightForFooter returns, so change both together.
    auto footer = View::create({0, 0, table.bounds().width(), 7});
    footer->setBackgroundColor(Color::clear());
    return footer;
}
