#pragma once
// The work of a tap. A button makes its token current while its tap's actions run; whoever starts
// work outside the tap then (a request, a lock command, an animation, a transition) carries the token
// until that work has answered, and answers with it current again, so that work chained from the
// answer is the same tap's. The button takes no tap while work carrying its token is out: a quick
// double tap does one tap's work.
//
//   platform::tap_work::Holder tap;                       // the button's
//   if (tap.busy()) return;                                // its last tap's work is still out
//   tap.run([&] { sendActions(TouchUpInside); });
//   ...
//   start(platform::tap_work::carry(std::move(done)));    // outside work, answered later
//
// Only an answer carries it: timers, posted tasks and handlers kept for good (a link's interruption,
// a repeating animation) never do, or they would hold their button for as long as they live.

#include <functional>
#include <memory>
#include <utility>

namespace platform::tap_work {

struct Tap {};
using Token = std::shared_ptr<const Tap>;

// The token of the tap whose work runs now; none outside a tap's work.
Token current();

// Makes the token current for its lifetime (none: no tap's work).
class Scope {
  public:
    explicit Scope(Token token);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

  private:
    Token previous_;
};

// The answer, carrying the current token: it runs with the token current and lets it go when the
// answer is destroyed. An empty answer stays empty; without a current token it is given back as it is.
template <class R, class... Args>
std::function<R(Args...)> carry(std::function<R(Args...)> answer) {
    auto token = current();
    if (!answer || !token) return answer;
    return [token = std::move(token), answer = std::move(answer)](Args... args) -> R {
        Scope scope(token);
        return answer(std::forward<Args>(args)...);
    };
}

// A control's own token.
class Holder {
  public:
    // Whether work of its last tap is still out.
    bool busy() const { return token_ && token_.use_count() > 1; }
    // Runs the tap's actions with the holder's token current.
    void run(const std::function<void()>& actions);

  private:
    std::shared_ptr<Tap> token_;
};

}  // namespace platform::tap_work
