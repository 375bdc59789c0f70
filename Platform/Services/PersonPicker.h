#pragma once
// The person picker: a navigation controller with the address book's people (a list, then a
// person's phone numbers), presented by a screen. It answers through its delegate: cancel, a
// person chosen, a number chosen; on systems before 8 the delegate decides whether the picker goes
// on (from a person to the numbers) instead.

#include <memory>
#include <optional>
#include <vector>

#include "Platform/Services/AddressBook.h"
#include "Platform/UIKit/UIKit.h"

namespace platform {

class PersonPickerNavigationController;

class PersonPickerDelegate {
  public:
    virtual ~PersonPickerDelegate() = default;
    virtual void personPickerNavigationControllerDidCancel(PersonPickerNavigationController&) {}
    // System 8 and later.
    virtual void didSelectPerson(PersonPickerNavigationController&, const AddressBookPerson&) {}
    virtual void didSelectPerson(PersonPickerNavigationController&, const AddressBookPerson&,
                                 int /*property*/, int /*identifier*/) {}
    // Before system 8: whether the picker goes on after the choice.
    virtual bool shouldContinueAfterSelectingPerson(PersonPickerNavigationController&,
                                                    const AddressBookPerson&) {
        return true;
    }
    virtual bool shouldContinueAfterSelectingPerson(PersonPickerNavigationController&,
                                                    const AddressBookPerson&, int /*property*/,
                                                    int /*identifier*/) {
        return true;
    }
};

class PersonPickerNavigationController : public ui::NavigationController {
  public:
    static std::shared_ptr<PersonPickerNavigationController> create();

    std::weak_ptr<PersonPickerDelegate> peoplePickerDelegate;
    std::vector<int> displayedProperties;
    // System 8: whether choosing a person ends the choice (unset: it does); false opens the
    // person's numbers, and only a number ends it.
    std::optional<bool> predicateForSelectionOfPerson;
    // The line shown above the bar's title ("选择联系人").
    std::string prompt;

    // The people list's navigation item (the bar's top item when the picker opens).
    ui::NavigationItem& listNavigationItem();

    // Driven by the picker's screens.
    void cancel();
    void choosePerson(const AddressBookPerson& person);
    void chooseValue(const AddressBookPerson& person, int identifier);

    LOCKAPP_SCREEN(PersonPickerNavigationController);

  private:
    ui::ViewControllerPtr list_;
};
using PersonPickerNavigationControllerPtr = std::shared_ptr<PersonPickerNavigationController>;

}  // namespace platform
