#pragma once
// The address book: the people on the phone with their phone numbers and photos, and the user's
// answer to the access question. A stand-in for the phone's address book: the program (or a test)
// fills it and sets the access state; the access answer arrives on a background thread, as the
// phone's did.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// One value of a multi-value property (a phone number), with its identifier within the person.
struct AddressBookValue {
    int identifier = 0;
    std::string label;  // "手机", "住宅", ...
    std::string value;  // as stored: "+86 138-0000-0000"
};

struct AddressBookPerson {
    int recordId = 0;
    // The composite name as the address book forms it (family name first for Chinese names);
    // absent for a person with no name.
    std::optional<std::string> compositeName;
    std::vector<AddressBookValue> phones;
    // The thumbnail photo as image bytes (PNG or JPEG), absent without a photo.
    std::optional<std::string> thumbnailImageData;

    bool hasImageData() const { return thumbnailImageData.has_value(); }
    // The index of the phone value with this identifier, or -1.
    int indexForIdentifier(int identifier) const;
};

// The property the person picker shows and reports (only phone numbers are used).
constexpr int kAddressBookPhoneProperty = 3;

class AddressBook {
  public:
    // The phone's people and the access the user granted outlive the application.
    static constexpr bool kOutlivesApplication = true;
    enum class Authorization { NotDetermined, Restricted, Denied, Authorized };

    static AddressBook& shared();

    Authorization authorizationStatus() const { return status_; }
    void setAuthorizationStatus(Authorization status) { status_ = status; }
    // What the user answers when first asked (granted unless set otherwise).
    void setAnswerWhenAsked(bool grant) { grantWhenAsked_ = grant; }
    // Asks for access: the first question records the user's answer; later requests answer with
    // the recorded state. The callback runs on a background thread.
    void requestAccess(std::function<void(bool granted)> completion);

    // People, in the order they were added; the record id is assigned when 0.
    int addPerson(AddressBookPerson person);
    const std::vector<AddressBookPerson>& people() const { return people_; }
    const AddressBookPerson* person(int recordId) const;
    void removeAll() { people_.clear(); }

  private:
    Authorization status_ = Authorization::NotDetermined;
    bool grantWhenAsked_ = true;
    std::vector<AddressBookPerson> people_;
    int nextId_ = 1;
};

}  // namespace platform
