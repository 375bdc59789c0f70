/*
 * Builds the picker's two tables and turns taps into calls on the delegate. The list is filled
 * once from the address book; tapping a person leads to choosePerson, which either reports the
 * person and closes or pushes a table of phone numbers, whose taps lead to chooseValue. The tables
 * know only row indexes, so each row closure carries a parallel list of ids to translate them. The
 * system version decides whether a preset predicate or the delegate's answer opens the numbers.
 */
#include "Platform/Services/PersonPicker.h"

namespace platform {

using namespace ui;

namespace {

// A table screen of rows with texts, answering a tap with the row's index.
class RowsScreen : public ViewController, public TableViewDataSource, public TableViewDelegate {
  public:
    std::vector<std::string> rows;
    std::function<void(std::size_t)> chosen;

    void viewDidLoad() override {
        // Under the navigation bar.
        Rect b = view()->bounds();
        double top = NavigationController::kBarHeight;
        table_ = view()->add<TableView>({0, top, b.width(), b.height() - top});
        table_->autoresizingMask = FlexibleWidth | FlexibleHeight;
        table_->dataSource = selfAs<TableViewDataSource>();
        table_->setDelegate(selfAs<TableViewDelegate>());
        view()->setBackgroundColor(Color::white());
    }
    int numberOfRows(TableView&, int) override { return static_cast<int>(rows.size()); }
    TableViewCellPtr cellForRow(TableView&, IndexPath p) override {
        auto cell = TableViewCell::create();
        cell->textLabel()->setText(rows[static_cast<std::size_t>(p.row)]);
        return cell;
    }
    void didSelectRow(TableView& t, IndexPath p) override {
        // The highlight is cleared first, because the callback may push another screen or close
        // the picker.
        t.deselectRow(p, true);
        if (chosen) chosen(static_cast<std::size_t>(p.row));
    }

  private:
    TableViewPtr table_;
};

}  // namespace

std::shared_ptr<PersonPickerNavigationController> PersonPickerNavigationController::create() {
    auto picker = std::shared_ptr<PersonPickerNavigationController>(new PersonPickerNavigationController());
    auto list = ViewController::create<RowsScreen>();
    // The picker owns the list and the list owns these closures, so a strong pointer here would
    // form a cycle and neither would be released.
    std::weak_ptr<PersonPickerNavigationController> weak = picker;
    std::vector<int> ids;
    for (auto& p : AddressBook::shared().people()) {
        // Both vectors grow in the same pass, so row i belongs to ids[i], also for people without
        // a name.
        list->rows.push_back(p.compositeName.value_or("无姓名"));
        ids.push_back(p.recordId);
    }
    list->chosen = [weak, ids](std::size_t i) {
        auto self = weak.lock();
        if (!self) return;
        // The person is looked up again at the tap; if the id no longer finds one, the tap does
        // nothing.
        if (auto* person = AddressBook::shared().person(ids[i])) self->choosePerson(*person);
    };
    list->navigationItem.setRightBarButtonItem(BarButtonItem::withTitle("取消", [weak] {
        if (auto self = weak.lock()) self->cancel();
    }));
    picker->list_ = list;
    picker->setViewControllers({list}, false);
    return picker;
}

NavigationItem& PersonPickerNavigationController::listNavigationItem() {
    return list_->navigationItem;
}

void PersonPickerNavigationController::cancel() {
    if (auto d = peoplePickerDelegate.lock()) d->personPickerNavigationControllerDidCancel(*this);
}

void PersonPickerNavigationController::choosePerson(const AddressBookPerson& person) {
    auto d = peoplePickerDelegate.lock();
    bool showNumbers;
    if (Device::systemVersionNumber() >= 8) {
        // Only a predicate set to false opens the numbers; unset or true reports the person and
        // dismisses, even when there is no delegate.
        showNumbers = predicateForSelectionOfPerson.has_value() && !*predicateForSelectionOfPerson;
        if (!showNumbers && d) d->didSelectPerson(*this, person);
        if (!showNumbers) dismiss(true);
    } else {
        // Without a delegate the picker goes on to the numbers.
        showNumbers = !d || d->shouldContinueAfterSelectingPerson(*this, person);
    }
    if (!showNumbers) return;
    auto numbers = ViewController::create<RowsScreen>();
    numbers->setTitle(person.compositeName.value_or(""));
    std::vector<int> ids;
    for (auto& v : person.phones) {
        // A label "home" with value "123" shows as "home 123"; an empty label leaves just "123",
        // without a leading space.
        numbers->rows.push_back(v.label.empty() ? v.value : v.label + " " + v.value);
        ids.push_back(v.identifier);
    }
    std::weak_ptr<PersonPickerNavigationController> weak =
        std::static_pointer_cast<PersonPickerNavigationController>(shared_from_this());
    // The id is copied because the closure runs after this call, when the person reference may no
    // longer be valid.
    int recordId = person.recordId;
    numbers->chosen = [weak, ids, recordId](std::size_t i) {
        auto self = weak.lock();
        auto* p = AddressBook::shared().person(recordId);
        if (self && p) self->chooseValue(*p, ids[i]);
    };
    push(numbers, true);
}

void PersonPickerNavigationController::chooseValue(const AddressBookPerson& person, int identifier) {
    auto d = peoplePickerDelegate.lock();
    if (Device::systemVersionNumber() >= 8) {
        if (d) d->didSelectPerson(*this, person, kAddressBookPhoneProperty, identifier);
        // The picker closes itself once a value has been chosen.
        if (presentingViewController()) dismiss(true);
    } else if (d) {
        // The answer is not used here: numbers are the last step, and on these systems the picker
        // does not dismiss itself.
        d->shouldContinueAfterSelectingPerson(*this, person, kAddressBookPhoneProperty, identifier);
    }
}

}  // namespace platform
