/*
 * Sends a list request for a model's screen, judges the answer, and hands the caller either the
 * JSON a reader took from it or a failure. requestRows and requestPage both run through
 * requestReply and differ only in the reader they pass. A failure goes to showFailure, which asks
 * failureText whether and how to tell it, before the caller's finish hears of it.
 */
#include "Classes/Domain/ListRequestSupport.h"

#include "Classes/Core/Network/ModelRequest.h"
#include "Classes/Core/Network/ServiceRequest.h"
#include "Classes/Core/ScreenServices.h"
#include "Classes/Core/Screens/AlertViewHelp.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/Domain/PagedList.h"

using nlohmann::json;

namespace list_request {

reply_field::Read rowsOf(const json& reply) {
    return reply_field::dataRows(reply);
}

reply_field::Read dataArrayOf(const json& reply) {
    return reply_field::dataList(reply);
}

std::optional<FailureText> failureText(const platform::ErrorPtr& failure) {
    const auto result = service::refusalToShow(failure);
    if (!result || result->isSuccess()) return std::nullopt;
    // npos means that no character other than whitespace was found, so "" and " \n" both count as
    // blank and get the general text instead of an empty alert.
    const bool blank = result->message.find_first_not_of(" \t\r\n") == std::string::npos;
    if (result->code == NetWorkRemindResult::kRequestFailed || blank)
        return FailureText{model_request::kRequestFailedMessage};
    return FailureText{result->message, true};
}

void showFailure(const platform::ErrorPtr& failure,
                 const std::shared_ptr<platform::ui::ViewController>& screen) {
    const auto told = failureText(failure);
    if (!told) return;
    if (!told->serviceMessage) {
        // Without a screen the general text is dropped; only the service's own message still
        // reaches the user, through the last branch.
        if (screen) ScreenServices::shared().showDialog(told->text, screen);
    } else if (screen) {
        ScreenServices::shared().showStandardAlert(told->text, screen);
    } else {
        AlertViewHelp().showAletrViews(told->text, nullptr);
    }
}

void requestReply(const BaseVCModel& model, const std::string& url, const std::string& judgedURL,
                  const json& params, std::function<void(platform::Result<json> reply)> finish,
                  reply_field::Reader readIn) {
    // Held weakly so that a request under way does not keep the screen alive. If it has gone by
    // the time of the answer, finish still runs and showFailure gets a null screen.
    std::weak_ptr<platform::ui::ViewController> weakScreen = model.currentViewController();
    auto handle = [weakScreen, judgedURL, readIn = std::move(readIn), finish = std::move(finish)](
                      service::Answer answer, NetWorkRemindResultPtr judged) {
        platform::ErrorPtr failure = judged;
        if (judged->isSuccess()) {
            auto read = readIn ? reply_field::read(judgedURL, answer, readIn) : std::move(answer);
            if (read) {
                if (finish) finish(std::move(read));
                return;
            }
            failure = read.error();
        }
        showFailure(failure, weakScreen.lock());
        if (finish) finish(platform::Failure{std::move(failure)});
    };
    if (judgedURL == url) {
        service::send(model, url, params, [handle](service::Answer answer) {
            // Judged in a statement of its own: inside the call below, the answer could be moved
            // away before it was judged, as argument order is not fixed.
            auto judged = service::refusal(answer);
            handle(std::move(answer), std::move(judged));
        });
        return;
    }
    // Judged as the other URL, whose usage event it records.
    service::send(
        model, url, params,
        [handle, judgedURL](service::Answer answer) {
            auto judged = service::judgeAnswered(judgedURL, answer);
            handle(std::move(answer), std::move(judged));
        },
        {.judge = false});
}

void requestRows(const BaseVCModel& model, const std::string& url, const json& params,
                 std::function<void(platform::Result<json> rows)> finish, reply_field::Reader rowsIn) {
    requestReply(model, url, url, params, std::move(finish), std::move(rowsIn));
}

void requestPage(const BaseVCModel& model, const std::string& url, const json& params,
                 std::function<void(platform::Result<json> page)> finish, reply_field::Reader rowsIn) {
    auto readPage = [rowsIn = std::move(rowsIn)](const json& reply) -> reply_field::Read {
        auto rows = rowsIn(reply);
        // Passed on as the failure it is, so requestReply reports an unreadable page and not one
        // with no rows.
        if (!rows) return rows;
        json page = {{"rows", std::move(*rows)}, {"total", nullptr}};
        // value() throws on JSON that is not an object, so such a reply gives totalOf a null. When
        // no total is found, the null set above stays.
        if (auto total = paged_list::totalOf(reply.is_object() ? reply.value("data", json()) : json()))
            page["total"] = *total;
        return page;
    };
    requestReply(model, url, url, params, std::move(finish), std::move(readPage));
}

}  // namespace list_request
