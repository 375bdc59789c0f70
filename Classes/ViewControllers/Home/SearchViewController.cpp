/*
 * Lays a veil with a search bar and a result table over its parent and passes on what is typed. A
 * change of text arrives as a notification, goes through textFieldDidChangeText and ends at the
 * search delegate, which has to fill and reload the table itself. The placeholder may be set
 * before or after the view is loaded.
 */
#include "Classes/ViewControllers/Home/SearchViewController.h"

#include "Platform/Foundation/NotificationCenter.h"

using namespace platform::ui;

namespace {
constexpr double kSearchFieldHeight = 44;
}  // namespace

SearchViewController::~SearchViewController() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void SearchViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    view()->setBackgroundColor(Color::white(0.3, 0.3));
    const double width = Screen::width(), height = Screen::height();
    auto bar = view()->add<View>({0, 20, width, kSearchFieldHeight}, "searchBarView");
    bar->setBackgroundColor(Color::white());
    searchTextField = bar->add<TextField>({10, 4, width - 80, kSearchFieldHeight - 8}, "searchTextField");
    searchTextField->delegate = selfAs<TextFieldDelegate>();
    searchButton = bar->add<Button>({width - 65, 0, 60, kSearchFieldHeight}, "cancelSearch");
    searchButton->setTitle("取消");
    searchButton->setTitleColor(Color::black());
    searchButton->addTarget(selfAs<SearchViewController>(), &SearchViewController::cancelSearch,
                            TouchUpInside);
    const double top = 20 + kSearchFieldHeight;
    searchResultTableView = view()->add<TableView>({0, top, width, height - top}, "searchResultTableView");
    // The block holds the screen weakly, so the registration does not keep it alive through the
    // block; the destructor takes the registration away.
    platform::NotificationCenter::defaultCenter().addObserver(
        shared_from_this(), TextField::kTextDidChangeNotification,
        [weak = weakAs<SearchViewController>()](const platform::Notification&) {
            if (auto self = weak.lock()) self->textFieldDidChangeText();
        });
    // A placeholder set before the view was loaded was only remembered, as there was no field yet;
    // it reaches the field here.
    if (!searchBarPlaceholder_.empty()) searchTextField->placeholder = searchBarPlaceholder_;
    searchResultTableView->separatorStyle = TableView::SeparatorStyle::None;
    // Pans over the veil stop here.
    view()->addGestureRecognizer(GestureRecognizer::make<PanGestureRecognizer>([](GestureRecognizer&) {}));
}

void SearchViewController::setSearchBarPlaceholder(const std::string& placeholder) {
    searchBarPlaceholder_ = placeholder;
    if (searchTextField) searchTextField->placeholder = placeholder;
}

void SearchViewController::setActive(bool active) {
    active_ = active;
    // Before the view is loaded only the flag changes, and viewDidLoad does not look at it. To
    // bring up the keyboard, call this after loading.
    if (!searchTextField) return;
    if (active)
        searchTextField->becomeFirstResponder();
    else
        searchTextField->resignFirstResponder();
}

void SearchViewController::cancelSearch(Control&) {
    // The field gives up the keyboard while it is still in the view tree; only then is the veil
    // removed.
    setActive(false);
    view()->removeFromSuperview();
    removeFromParentViewController();
}

void SearchViewController::textFieldDidChangeText() {
    if (auto delegate = searchDelegate.lock()) delegate->searchTextDidChange(searchTextField->text());
}
