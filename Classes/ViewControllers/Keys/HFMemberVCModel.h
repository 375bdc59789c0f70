#pragma once
// The server calls of the members tab of the lock kinds other than "1" and the details screens it
// opens: the lock's members ("%@lock/auth_user.do") and door cards ("%@lock/device_list.do"), each
// sent for the tab (leaving it cancels them) and giving the reply's "data", a list, or the failure
// (judged, or the reply unreadable), which the tab tells once for both lists.

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "Classes/Core/BaseVCModel.h"
#include "Classes/Core/Models/PeopleRecords.h"
#include "Platform/Foundation/Result.h"

class HFMemberVCModel : public BaseVCModel {
  public:
    static constexpr const char* kMembersPath = "%@lock/auth_user.do";
    static constexpr const char* kCardsPath = "%@lock/device_list.do";
    static constexpr const char* kSelectEvent = "040101";

    using DataHandler = std::function<void(platform::Result<nlohmann::json> data)>;

    void gainMemberListMassageWithDic(const nlohmann::json& params, DataHandler finish);
    void gainCardListMassageWithDic(const nlohmann::json& params, DataHandler finish);
    // One record per dictionary of the array; none for anything else.
    static std::vector<std::shared_ptr<HFMemberListDataModel>> parsegainMemberListMassageWithData(
        const std::optional<nlohmann::json>& data);
    static std::vector<std::shared_ptr<HFCardDataModel>> parsegainCardListMassageWithData(
        const std::optional<nlohmann::json>& data);

    // Opens the details of a family member (type 3 for the owner, else 0), unless it is the viewer.
    void tableViewSelectedMember(const std::shared_ptr<HFMemberListDataModel>& member);
    // Opens the details of a card (type 2 for the owner, else 1).
    void tableViewSelectedCard(const std::shared_ptr<HFCardDataModel>& card);

    // The details screen of a record pushed over the screen with the tab bar hidden.
    static void pushDetails(platform::ui::ViewController& screen, std::int64_t menberType,
                            const BaseModel& record);
    // Whether the stored user is the owner of the current lock.
    static bool viewerOwnsLock();

  private:
    void request(const char* path, const nlohmann::json& params, DataHandler finish);
};
