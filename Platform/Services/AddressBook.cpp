/*
 * Keeps the people in a vector searched from the front, and settles the access state on the first
 * request.
 */
#include "Platform/Services/AddressBook.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/Registry.h"

namespace platform {

int AddressBookPerson::indexForIdentifier(int identifier) const {
    for (std::size_t i = 0; i < phones.size(); ++i)
        if (phones[i].identifier == identifier) return static_cast<int>(i);
    return -1;
}

AddressBook& AddressBook::shared() {
    return *Registry::shared<AddressBook>();
}

void AddressBook::requestAccess(std::function<void(bool granted)> completion) {
    // Only an undecided state takes the preset answer; Restricted and Denied stay and give false.
    if (status_ == Authorization::NotDetermined)
        status_ = grantWhenAsked_ ? Authorization::Authorized : Authorization::Denied;
    bool granted = status_ == Authorization::Authorized;
    if (!completion) return;
    // The answer is captured by value, so a later status change does not alter it.
    dispatch::async_background([completion = std::move(completion), granted] { completion(granted); });
}

int AddressBook::addPerson(AddressBookPerson person) {
    if (person.recordId == 0) person.recordId = nextId_++;
    people_.push_back(std::move(person));
    return people_.back().recordId;
}

// The pointer goes into people_, so addPerson() or removeAll() can invalidate it.
const AddressBookPerson* AddressBook::person(int recordId) const {
    for (auto& p : people_)
        if (p.recordId == recordId) return &p;
    return nullptr;
}

}  // namespace platform
