#pragma once
// The networked lock's twin of the Bluetooth-only deletion screen, opened by the networked-lock menu:
// the same confirmations, gate, secret renewal, reset-then-delete and server-only deletion, with its
// own titles ("删除所有密码/门卡"), panel pictures, no title on the system bar, and the members tab's
// card notification after type 0.

#include <string>

#include "Classes/ViewControllers/LockSettings/HFBleDeleteAllMembersAndPWViewController.h"

class HFDelectAllCardAndMemberViewController : public HFBleDeleteAllMembersAndPWViewController {
  public:
    static constexpr const char* kTitleDeleteAllCards = "删除所有密码/门卡";
    static constexpr const char* kCardsDeletedNotification = "ZKdelecCardSuccessNotificationName";

    // Made by name with "delectType" (0 when absent).
    static std::shared_ptr<HFDelectAllCardAndMemberViewController> fromOptions(const nlohmann::json& options);
    LOCKAPP_SCREEN(HFDelectAllCardAndMemberViewController);

  protected:
    std::string deleteAllTitle() const override { return kTitleDeleteAllCards; }
    std::string deletedNotification() const override { return kCardsDeletedNotification; }
    bool titlesSystemBar() const override { return false; }
    PanelPictures panelPictures() const override;
};
