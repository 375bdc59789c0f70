#pragma once
// Takes a person's phone number from the address book: asks for access (busy indicator meanwhile),
// presents the person picker limited to phone numbers over the calling screen, and hands the
// delegate the chosen person's name, cleaned number and photo, or nothing on cancel or refusal.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Platform/Foundation/SharedSelf.h"
#include "Platform/Services/PersonPicker.h"
#include "Platform/UIKit/UIKit.h"

// The person info; at least one field is present.
struct PersonInfo {
    std::optional<std::string> personName;         // the composite name
    std::optional<std::string> personPhoneNumber;  // the chosen number, digits only
    platform::ui::ImagePtr personImage;            // from the thumbnail photo
};

class ContactManager;

class ContactManagerDelegate {
  public:
    virtual ~ContactManagerDelegate() = default;
    // None: cancelled, access refused, or nothing readable.
    virtual void contactManagerFinishSelectedPersonWithPersonInfo(ContactManager&,
                                                                  const std::optional<PersonInfo>& /*info*/) {
    }
};

class ContactManager : public platform::SharedSelf<ContactManager>,
                       public platform::PersonPickerDelegate {
  public:
    static constexpr const char* kAccessRefusedMessage =
        "请到设置->隐私->通讯录中允许\"岚启蓝牙锁app\"访问通讯录";

    static std::shared_ptr<ContactManager> create() {
        return std::shared_ptr<ContactManager>(new ContactManager());
    }

    std::weak_ptr<ContactManagerDelegate> delegate;
    // Kept for the screens (they set 2); not read here.
    long personInfoOption = 0;
    platform::AddressBook& addressBookRef() const { return addressBook_; }

    // The whole flow: access, then the picker over the screen.
    void showAdressBookBaseViewController(const platform::ui::ViewControllerPtr& screen);
    // What the member forms do: `manager` made on first use, told the delegate and option 2, then the
    // whole flow over the screen.
    static void showForForm(std::shared_ptr<ContactManager>& manager,
                            const std::shared_ptr<ContactManagerDelegate>& delegate,
                            const platform::ui::ViewControllerPtr& screen);
    // A picked person's number and name into the two fields as the address book has them (no typing
    // filter); nothing for a cancel.
    static void fillFields(const std::optional<PersonInfo>& info, platform::ui::TextField& phone,
                           platform::ui::TextField& name);
    void showAdressBook() {}
    std::optional<PersonInfo> personInfoForSelectingPerson(const platform::AddressBookPerson& person,
                                                           int property, int identifier) const;
    // The text after the last "+86", reduced to the digits 0 to 9.
    static std::string filiterPhoneNumber(const std::string& text);
    // The standard alert, presented by the screen; the finish block runs after "确定".
    static void showAletrViews(const std::string& message, const platform::ui::ViewControllerPtr& screen,
                               std::function<void()> finish);

    const platform::PersonPickerNavigationControllerPtr& picker() const { return picker_; }

    // --- The picker's answers.
    void personPickerNavigationControllerDidCancel(platform::PersonPickerNavigationController&) override;
    void didSelectPerson(platform::PersonPickerNavigationController&,
                         const platform::AddressBookPerson&) override {}
    void didSelectPerson(platform::PersonPickerNavigationController&,
                         const platform::AddressBookPerson& person, int property, int identifier) override;
    bool shouldContinueAfterSelectingPerson(platform::PersonPickerNavigationController&,
                                            const platform::AddressBookPerson&) override {
        return true;
    }
    bool shouldContinueAfterSelectingPerson(platform::PersonPickerNavigationController&,
                                            const platform::AddressBookPerson& person, int property,
                                            int identifier) override;

  private:
    ContactManager() : addressBook_(platform::AddressBook::shared()) {}
    void accessAnswered(bool granted, const platform::ui::ViewControllerPtr& screen);
    void tell(const std::optional<PersonInfo>& info);

    platform::AddressBook& addressBook_;
    platform::PersonPickerNavigationControllerPtr picker_;
};
using ContactManagerPtr = std::shared_ptr<ContactManager>;
