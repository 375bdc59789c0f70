/*
 * Fetches the member and card lists, turns their JSON into records and opens the details screen
 * for a chosen one. Both fetches share request(), which hands its result to the caller's handler;
 * the caller then passes the data to the matching parse method. Selecting a row combines the
 * record with viewerOwnsLock() to choose the detail type.
 */
#include "Classes/ViewControllers/Keys/HFMemberVCModel.h"

#include "Classes/Core/Network/ReplyFields.h"
#include "Classes/Core/Network/ServiceRequest.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/Core/StatisticsHelper.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/Domain/LockTabMenu.h"
#include "Utils/ServiceURL.h"

using nlohmann::json;

namespace {

// Entries that are not objects are skipped, so the result can be shorter than the array. Missing
// data or a value other than an array gives an empty list.
template <class Model>
std::vector<std::shared_ptr<Model>> parse(const std::optional<json>& data) {
    std::vector<std::shared_ptr<Model>> out;
    if (!data || !data->is_array()) return out;
    for (const auto& entry : *data) {
        if (!entry.is_object()) continue;
        auto record = Model::modelWithDictionary(entry);
        record->setValuesForKeys(entry);
        out.push_back(std::move(record));
    }
    return out;
}

}  // namespace

void HFMemberVCModel::request(const char* path, const json& params, DataHandler finish) {
    const auto url = serviceURL(path);
    // The url is copied into the callback because the reply is read against it later. Without a
    // handler the reply is dropped unread.
    service::send(*this, url, params, [url, finish = std::move(finish)](service::Answer reply) {
        if (!finish) return;
        // A window that cannot be read would be taken for another key's.
        finish(reply_field::read(url, reply, [](const json& body) {
            return reply_field::withTimes(reply_field::dataList(body), "data", reply_field::keyWindow());
        }));
    });
}

void HFMemberVCModel::gainMemberListMassageWithDic(const json& params, DataHandler finish) {
    request(kMembersPath, params, std::move(finish));
}

void HFMemberVCModel::gainCardListMassageWithDic(const json& params, DataHandler finish) {
    request(kCardsPath, params, std::move(finish));
}

std::vector<std::shared_ptr<HFMemberListDataModel>> HFMemberVCModel::parsegainMemberListMassageWithData(
    const std::optional<json>& data) {
    return parse<HFMemberListDataModel>(data);
}

std::vector<std::shared_ptr<HFCardDataModel>> HFMemberVCModel::parsegainCardListMassageWithData(
    const std::optional<json>& data) {
    return parse<HFCardDataModel>(data);
}

bool HFMemberVCModel::viewerOwnsLock() {
    // A missing auth_type compares unequal to "20", so the viewer then counts as not the owner.
    return SaveUserDataHelp::readUserText("auth_type") == "20";
}

void HFMemberVCModel::pushDetails(platform::ui::ViewController& screen, std::int64_t menberType,
                                  const BaseModel& record) {
    // The record travels as its text values, and the details screen builds its own model from
    // them. Edits there do not reach the list's record.
    LockTabMenu::push(screen,
                      ScreenMakers::make("HFMemberDetailsViewController",
                                         {{"menberType", menberType}, {"model", record.textValues()}}),
                      false);
}

void HFMemberVCModel::tableViewSelectedMember(const std::shared_ptr<HFMemberListDataModel>& member) {
    // The selection is counted before the checks, so a tap on the viewer's own row is logged too.
    StatisticsHelper::clickLogEventWithEventID(kSelectEvent);
    auto screen = currentViewController();
    if (!member || !screen) return;
    // The viewer's own row opens nothing.
    if (member->user_id && member->user_id == SaveUserDataHelp::readUserText("userId")) return;
    pushDetails(*screen, viewerOwnsLock() ? 3 : 0, *member);
}

void HFMemberVCModel::tableViewSelectedCard(const std::shared_ptr<HFCardDataModel>& card) {
    StatisticsHelper::clickLogEventWithEventID(kSelectEvent);
    auto screen = currentViewController();
    // Cards have no counterpart to the viewer's own row, so a card opens whenever it and the
    // screen exist.
    if (!card || !screen) return;
    pushDetails(*screen, viewerOwnsLock() ? 2 : 1, *card);
}
