#include "Classes/Views/ContactManager.h"

#include "Classes/Core/ScreenServices.h"
#include "Platform/Foundation/Dispatch.h"

using namespace platform::ui;

void ContactManager::showAdressBookBaseViewController(const ViewControllerPtr& screen) {
    ScreenServices::shared().showBusy(screen);
    auto weak = weakAs<ContactManager>();
    std::weak_ptr<ViewController> weakScreen = screen;
    addressBook_.requestAccess([weak, weakScreen](bool granted) {
        // The answer may come on any thread: the screens are touched on the main one only.
        platform::dispatch::async_main([weak, weakScreen, granted] {
            auto self = weak.lock();
            auto screen = weakScreen.lock();
            if (self && screen) self->accessAnswered(granted, screen);
        });
    });
}

void ContactManager::accessAnswered(bool granted, const ViewControllerPtr& screen) {
    auto self = shared_from_this();
    if (!granted) {
        ScreenServices::shared().hideBusy(screen);
        // Held until the alert closes: the caller is still owed its answer.
        showAletrViews(kAccessRefusedMessage, screen, [self] { self->tell(std::nullopt); });
        return;
    }
    picker_ = platform::PersonPickerNavigationController::create();
    picker_->peoplePickerDelegate = std::static_pointer_cast<platform::PersonPickerDelegate>(self);
    picker_->prompt = "选择联系人";
    auto& item = picker_->listNavigationItem();
    item.title = "所有联系人";
    item.backBarButtonItem = BarButtonItem::withTitle("返回");
    picker_->displayedProperties = {platform::kAddressBookPhoneProperty};
    if (Device::systemVersionNumber() >= 8) picker_->predicateForSelectionOfPerson = false;
    std::weak_ptr<ViewController> weakScreen = screen;
    screen->present(picker_, true, [weakScreen] {
        if (auto s = weakScreen.lock()) ScreenServices::shared().hideBusy(s);
        Application::shared().statusBarStyle = 0;
    });
}

void ContactManager::personPickerNavigationControllerDidCancel(
    platform::PersonPickerNavigationController& picker) {
    picker.dismiss(true);
    tell(std::nullopt);
}

void ContactManager::didSelectPerson(platform::PersonPickerNavigationController&,
                                     const platform::AddressBookPerson& person, int property,
                                     int identifier) {
    tell(personInfoForSelectingPerson(person, property, identifier));
}

bool ContactManager::shouldContinueAfterSelectingPerson(platform::PersonPickerNavigationController&,
                                                        const platform::AddressBookPerson& person,
                                                        int property, int identifier) {
    tell(personInfoForSelectingPerson(person, property, identifier));
    return true;
}

void ContactManager::tell(const std::optional<PersonInfo>& info) {
    if (auto d = delegate.lock()) d->contactManagerFinishSelectedPersonWithPersonInfo(*this, info);
}

std::optional<PersonInfo> ContactManager::personInfoForSelectingPerson(
    const platform::AddressBookPerson& person, int property, int identifier) const {
    PersonInfo info;
    if (person.compositeName) info.personName = person.compositeName;
    int index = property == platform::kAddressBookPhoneProperty ? person.indexForIdentifier(identifier) : -1;
    if (index >= 0 && index < static_cast<int>(person.phones.size()))
        info.personPhoneNumber = filiterPhoneNumber(person.phones[static_cast<std::size_t>(index)].value);
    if (person.hasImageData()) info.personImage = Image::fromData(*person.thumbnailImageData);
    if (!info.personName && !info.personPhoneNumber && !info.personImage) return std::nullopt;
    return info;
}

std::string ContactManager::filiterPhoneNumber(const std::string& text) {
    static const std::string kPrefix = "+86";
    auto pos = text.rfind(kPrefix);
    std::string last = pos == std::string::npos ? text : text.substr(pos + kPrefix.size());
    std::string digits;
    for (char c : last)
        if (c >= '0' && c <= '9') digits += c;
    return digits;
}

void ContactManager::showAletrViews(const std::string& message, const ViewControllerPtr& screen,
                                    std::function<void()> finish) {
    if (!screen) return;
    screen->view()->endEditing(true);
    auto alert = AlertController::create("温馨提示", message);
    alert->addAction(AlertAction::make("确定", AlertAction::Style::Default, [finish](AlertAction&) {
        if (finish) finish();
    }));
    screen->present(alert, true);
}

void ContactManager::showForForm(std::shared_ptr<ContactManager>& manager,
                                 const std::shared_ptr<ContactManagerDelegate>& delegate,
                                 const platform::ui::ViewControllerPtr& screen) {
    if (!manager) manager = create();
    manager->delegate = delegate;
    manager->personInfoOption = 2;
    manager->showAdressBookBaseViewController(screen);
}

void ContactManager::fillFields(const std::optional<PersonInfo>& info, platform::ui::TextField& phone,
                                platform::ui::TextField& name) {
    if (!info) return;
    phone.setText(info->personPhoneNumber.value_or(""));
    name.setText(info->personName.value_or(""));
}
