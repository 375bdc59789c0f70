#pragma once
// The one way to ask the lock service. A request is a form POST through LKNetworkManagerHelper (so
// at most one per URL is in flight, with the session parameters added), sent for an owner, and its
// answer reaches `done` once, on the run loop, as a value or an error:
//
//   service::send(*this, serviceURL("common/user/view.do"), {{"access_token", token}},
//                 [weak = weakAs<MyModel>()](service::Answer answer) {
//                     auto self = weak.lock();
//                     if (!self) return;
//                     self->hideHUB();
//                     if (!answer) return self->fail(*service::refusal(answer));  // code, message
//                     self->use((*answer)["data"]);
//                 });
//
// The owner: a screen (a BaseViewController) tracks the URL (addRequestUrl) from sending until
// `done` has run, and cancels it when the screen goes away; a view model sends for its current
// screen; `service::nobody` is for the services that outlive every screen (launch, session and
// version checks). Each transfer in flight is counted by the run loop as work, so the virtual
// clock waits for it.
//
// The answer:
// - judged (the default): the reply dictionary when the service answered with success (1000);
//   else a NetWorkRemindResult (`refusal`): the service's refusal with its code and message, a
//   transport failure (10000), or the lost session (1006, whose drop has started). Judging records
//   the request's usage event under `opType`.
//   A reply that is not JSON is judged as one without a result code (10000, "请求异常，请稍后重试！").
// - not judged: the reply whatever its result code; else the transport's error, or for a reply
//   that is not JSON an error of `kNotJsonDomain` (code 10000, no message).
// - either way, a quiet failure (`platform::quiet(answer)`) when the request was cancelled, or not
//   sent (a second one for a URL in flight, with other parameters). Nobody judged it; its refusal
//   has code 10000 and no message, so it shows nothing.

#include <concepts>
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "Classes/Core/Network/LKNetworkManagerHelper.h"
#include "Classes/Core/Network/NetWorkRemind.h"
#include "Platform/Foundation/Result.h"

#include "Platform/UIKit/ViewController.h"

class BaseVCModel;
class BaseViewController;

namespace service {

using Answer = platform::Result<nlohmann::json>;
using Done = std::function<void(Answer)>;

// The domain of a reply that is not JSON.
inline constexpr const char* kNotJsonDomain = LKNetworkManagerHelper::kNotJsonDomain;

struct Nobody {};
inline constexpr Nobody nobody{};

// Who a request is for; only a base screen tracks and cancels.
class Owner {
  public:
    Owner(Nobody) {}
    Owner(const std::shared_ptr<platform::ui::ViewController>& screen);
    template <class Screen>
        requires std::derived_from<Screen, platform::ui::ViewController>
    Owner(const std::shared_ptr<Screen>& screen)
        : Owner(std::static_pointer_cast<platform::ui::ViewController>(screen)) {}
    Owner(const platform::ui::ViewController& screen);
    Owner(const BaseVCModel& model);
    const std::shared_ptr<BaseViewController>& screen() const { return screen_; }

  private:
    std::shared_ptr<BaseViewController> screen_;
};

struct Options {
    bool judge = true;
    // The op_type the usage event is recorded under.
    std::string opType = "0";
};

void send(const Owner& owner, const std::string& url, const nlohmann::json& params, Done done,
          Options options = {});

// The answer as the service's judge sees it: its code (1000 success, 1006 session lost, 10000 no
// answer, else the service's refusal), its message and the service's code. For an error judged by
// nobody (not judged, or quiet): code 10000, and no message. Never null.
NetWorkRemindResultPtr refusal(const Answer& answer);
// The refusal to tell the user, or none: after a success (a null error), a quiet failure, or a lost
// session, whose drop has shown its own alert. A failure the judge did not make has no message.
NetWorkRemindResultPtr refusalToShow(const platform::ErrorPtr& failure);
// Whether the failure is the judge's word that the service has ended the session (its drop is under way).
bool sessionLost(const platform::ErrorPtr& failure);
template <class T>
NetWorkRemindResultPtr refusalToShow(const platform::Result<T>& result) {
    return result ? nullptr : refusalToShow(result.error());
}
// For the few callers that read a refused reply too, or that tell an unanswered request as a failed
// one: they send with {.judge = false} and judge the answer here as the layer would have (usage
// event, session drop). An unanswered request is judged too, as a reply without a result code
// (code 10000, "请求异常，请稍后重试！", its usage event).
NetWorkRemindResultPtr judge(const std::string& url, const Answer& unjudged, const std::string& opType = "0");
// `judge`, except that a quiet answer stays quiet: nobody answered, so nothing is judged or recorded.
NetWorkRemindResultPtr judgeAnswered(const std::string& url, const Answer& unjudged,
                                     const std::string& opType = "0");

}  // namespace service
