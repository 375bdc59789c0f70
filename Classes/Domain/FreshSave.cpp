/*
 * Guards a save with a fresh read: the item is fetched again, compared field by field with what
 * the screen showed, and the save runs if nothing differs or the item is gone. The two factories
 * build the reads, differing just in how they pick the item out of the reply; a null pick stands
 * for a missing item. Screens are held weakly throughout, so once a screen is gone its chain stops
 * without a callback.
 */
#include "Classes/Domain/FreshSave.h"

#include "Classes/Core/BaseVCModel.h"
#include "Classes/Core/Screens/AlertViewHelp.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/Domain/ListRequestSupport.h"
#include "Platform/Foundation/Json.h"
#include "Utils/ServiceURL.h"

using nlohmann::json;

namespace fresh_save {

namespace {

// Sends the read for the screen and hands `done` what `readIn` takes from the reply. A read that met
// another request of its address out with other fields is not sent (no address has two requests out):
// it is asked once more when that one has ended, so that the save it stands before still goes.
void sendRead(const std::weak_ptr<BaseViewController>& weak, const std::string& path, json params,
              const reply_field::Reader& readIn, Reading done, bool again) {
    auto self = weak.lock();
    if (!self) return;
    auto model = std::make_shared<BaseVCModel>();
    model->setCurrentViewController(self);
    // Set on every send, so a second try carries the token stored by then.
    params["access_token"] = SaveUserDataHelp::storedToken().value_or("");
    const auto url = serviceURL(path.c_str());
    list_request::requestReply(
        *model, url, url, params,
        [weak, path, params, readIn, done = std::move(done), again](platform::Result<json> read) mutable {
            // The second try passes false for `again`, so there are at most two sends; another
            // quiet failure goes to `done`.
            if (!read && platform::quiet(read.error()) && again)
                return sendRead(weak, path, std::move(params), readIn, std::move(done), false);
            if (!read) return done(read.error());
            done(read->is_null() ? Now() : Now(std::move(*read)));
        },
        readIn);
}

Read readWith(BaseViewController& screen, const std::string& path, json params, reply_field::Reader readIn) {
    return [weak = screen.weakAs<BaseViewController>(), path, params = std::move(params),
            readIn = std::move(readIn)](Reading done) {
        sendRead(weak, path, params, readIn, std::move(done), true);
    };
}

}  // namespace

bool changed(const json& shown, const json& now, const std::vector<std::string>& keys) {
    for (const auto& key : keys)
        if (platform::json::textOf(shown, key).value_or("") != platform::json::textOf(now, key).value_or(""))
            return true;
    return false;
}

void saveUnlessChanged(BaseViewController& screen, Check check, std::function<void()> save) {
    if (!check.read) return;
    screen.showHUB();
    // Taken out first because `check` itself is moved into the callback below.
    auto read = std::move(check.read);
    read([weak = screen.weakAs<BaseViewController>(), check = std::move(check),
          save = std::move(save)](platform::Result<Now> now) {
        auto self = weak.lock();
        if (!self) return;
        self->hideHUB();
        if (!now) return;
        // An empty `now` skips the comparison and goes on to the save. The fresh item is shown
        // before the alert, so the message appears over current content.
        if (*now && changed(check.shown, **now, check.keys)) {
            if (check.show) check.show(**now);
            AlertViewHelp::showAletrViews(kChangedElsewhere, self, nullptr);
            return;
        }
        if (save) save();
    });
}

Read dataOf(BaseViewController& screen, const std::string& path, json params) {
    return readWith(screen, path, std::move(params), reply_field::dataObject);
}

Read rowOf(BaseViewController& screen, const std::string& path, json params, std::string idKey,
           std::string id) {
    return readWith(screen, path, std::move(params),
                    [idKey = std::move(idKey), id = std::move(id)](const json& reply) -> reply_field::Read {
                        auto rows = list_request::dataArrayOf(reply);
                        // An unreadable list stays a failure and blocks the save, unlike the null
                        // below, which means the row is gone and lets it run.
                        if (!rows) return rows;
                        for (const auto& row : *rows)
                            if (platform::json::textOf(row, idKey) == id) return row;
                        return json();
                    });
}

}  // namespace fresh_save
