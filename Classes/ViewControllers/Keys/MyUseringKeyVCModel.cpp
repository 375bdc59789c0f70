/*
 * Fetches a lock's key holders, turns the reply into records, and decides how a holder is labelled
 * and opened. The raw data goes to the caller's handler, which passes it to the parser itself, so
 * the model keeps no list of its own.
 */
#include "Classes/ViewControllers/Keys/MyUseringKeyVCModel.h"

#include "Classes/Core/StatisticsHelper.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/Domain/ListRequestSupport.h"
#include "Classes/ViewControllers/Keys/CommonBasicKeyMassageViewController.h"
#include "Utils/ServiceURL.h"

using nlohmann::json;
using platform::ui::Color;

// The order matters: a record with auth_type "20" is the owner even if its allow_auth is "Y" or
// "N".
std::optional<MyUseringKeyVCModel::Role> MyUseringKeyVCModel::roleOf(const MyUseringKeyDataModel& holder) {
    // Color::rgb is given fractions, so 125 becomes 125 / 255, about 0.49.
    auto rgb = [](int r, int g, int b) { return Color::rgb(r / 255.0, g / 255.0, b / 255.0); };
    if (holder.auth_type == "20") return Role{"房东", "landlord_", rgb(125, 209, 224)};
    if (holder.allow_auth == "Y") return Role{"授权用户", "authorization_", rgb(75, 193, 23)};
    if (holder.allow_auth == "N") return Role{"普通用户", "nomrol_", rgb(228, 181, 33)};
    return std::nullopt;
}

void MyUseringKeyVCModel::gainLockListMassageDic(const json& params, DataHandler finish) {
    list_request::requestReply(
        *this, serviceURL(kHoldersPath), serviceURL(kJudgedPath), params,
        [finish = std::move(finish)](platform::Result<json> holders) {
            if (!finish) return;
            // A failure becomes an empty optional, which the parser turns into an empty list.
            if (!holders) return finish(std::nullopt);
            finish(std::move(*holders));
        },
        [](const json& reply) {
            // Works on the array taken out of the reply, so the handler receives the holders with
            // their times already treated.
            return reply_field::withTimes(list_request::dataArrayOf(reply), "data", reply_field::keyWindow());
        });
}

std::shared_ptr<MyUseringKeyDataModel> MyUseringKeyVCModel::holderFromOptions(const json& options) {
    auto holder = std::make_shared<MyUseringKeyDataModel>();
    // The "model" entry counts only when it is an object; otherwise the options themselves are
    // read as the record.
    const bool wrapped = options.is_object() && options.contains("model") && options["model"].is_object();
    holder->setValuesForKeys(wrapped ? options["model"] : options);
    return holder;
}

std::vector<std::shared_ptr<MyUseringKeyDataModel>> MyUseringKeyVCModel::parsegainLockListMassageWithData(
    const std::optional<json>& data) {
    if (!data || !data->is_array()) return {};
    return list_request::modelsOf<MyUseringKeyDataModel>(*data);
}

void MyUseringKeyVCModel::tableViewSelected(const std::shared_ptr<MyUseringKeyDataModel>& holder) {
    // Recorded before the check, so a tap on the user's own record is counted although it opens
    // nothing.
    StatisticsHelper::clickLogEventWithEventID(kSelectEvent);
    if (!holder || holder->user_id == SaveUserDataHelp::readUserText("userId")) return;
    auto details = platform::ui::ViewController::create<CommonBasicKeyMassageViewController>();
    details->setModel(holder);
    auto screen = currentViewController();
    auto tabs = screen ? screen->tabBarController() : nullptr;
    // The details go on the navigation controller that holds the tab screen, so they cover the tab
    // bar as well.
    if (auto nav = tabs ? tabs->navigationController() : nullptr) nav->push(details, true);
}
