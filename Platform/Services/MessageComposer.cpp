/*
 * Shows a message's recipients and body on a single page and reports how the user left it. Both
 * bar buttons lead to finish, which records the result and tells the delegate; no message is sent
 * and the composer does not dismiss itself.
 */
#include "Platform/Services/MessageComposer.h"

#include "Platform/Foundation/Environment.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/Controls.h"

namespace platform {

namespace {

std::string joined(const std::vector<std::string>& parts) {
    std::string out;
    // The separator depends on the text so far: "a" and "b" give "a, b", while a leading empty
    // part adds no comma.
    for (auto& p : parts) out += (out.empty() ? "" : ", ") + p;
    return out;
}

// The composer's page: the recipients and the body as the user sees them.
class ComposePage : public ui::ViewController {
  public:
    explicit ComposePage(std::weak_ptr<MessageComposeViewController> composer)
        : composer_(std::move(composer)) {}
    // Builds the labels at each appearance, so recipients and body may be set after create. The
    // old labels go first, or they would pile up.
    void viewWillAppear(bool animated) override {
        ui::ViewController::viewWillAppear(animated);
        auto composer = composer_.lock();
        if (!composer) return;
        view()->removeAllSubviews();
        view()
            ->add<ui::Label>({10, 74, ui::Screen::width() - 20, 30}, "recipients")
            ->setText(joined(composer->recipients));
        auto text = view()->add<ui::Label>({10, 114, ui::Screen::width() - 20, 200}, "body");
        text->setText(composer->body);
        // Zero lifts the line limit, so a long body wraps.
        text->numberOfLines = 0;
    }

  private:
    std::weak_ptr<MessageComposeViewController> composer_;
};

}  // namespace

std::shared_ptr<MessageComposeViewController> MessageComposeViewController::create() {
    auto composer = ui::NavigationController::createWith<MessageComposeViewController>(nullptr);
    // Weak, because the composer owns the page that holds both button actions.
    std::weak_ptr<MessageComposeViewController> weak = composer;
    auto page = ui::ViewController::create<ComposePage>(weak);
    page->navigationItem.setLeftBarButtonItem(ui::BarButtonItem::withTitle("取消", [weak] {
        if (auto c = weak.lock()) c->finish(MessageComposeResult::Cancelled);
    }));
    page->navigationItem.setRightBarButtonItem(ui::BarButtonItem::withTitle("发送", [weak] {
        if (auto c = weak.lock()) c->finish(MessageComposeResult::Sent);
    }));
    composer->setViewControllers({page}, false);
    return composer;
}

bool MessageComposeViewController::canSendText() {
    return Settings::shared().get(kTextMessagesSetting, "1") != "0";
}

void MessageComposeViewController::setCanSendText(bool can) {
    Settings::shared().set(kTextMessagesSetting, can ? "1" : "0");
}

std::string MessageComposeViewController::composerTitle() const {
    auto top = topViewController();
    return top ? top->title() : std::string();
}

void MessageComposeViewController::finish(MessageComposeResult result) {
    // Recorded before the delegate is told, and also when there is none.
    results_.push_back(result);
    // Keeps the composer alive should the delegate release it during the call.
    auto keep = std::static_pointer_cast<MessageComposeViewController>(shared_from_this());
    if (auto d = messageComposeDelegate.lock()) d->messageComposeViewController(*this, result);
}

}  // namespace platform
