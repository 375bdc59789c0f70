/*
 * Carries out reveal, save and delete for one password entry and builds the field rows its
 * subclasses lay out. A reveal passes the identity check and then uses the kept pwText or fetches
 * it; a save compares the entry with the service's current one before sendChange. Save and delete
 * both finish in changeFinished, which closes the screen and posts the notification, or shows the
 * refusal. Callbacks hold the screen weakly, so a reply that arrives after it is gone is dropped.
 */
#include "Classes/ViewControllers/Passwords/HFBlePWDetailViewCtr.h"

#include "Classes/Core/Network/ReplyText.h"
#include "Classes/Core/ScreenServices.h"
#include "Classes/Core/Screens/HFColorsHelper.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/Domain/FreshSave.h"
#include "Classes/ViewControllers/Passwords/PasswordScreenSupport.h"
#include "Platform/Foundation/NotificationCenter.h"

using namespace platform::ui;
using nlohmann::json;

namespace {
constexpr double kDetailFieldTop = 17;
constexpr double kDetailFieldHeight = 35;
constexpr double kDetailMargin = 20;
constexpr double kDetailLineHeight = 0.5;
constexpr std::int64_t kDetailLineColour = 6;
}  // namespace

const std::shared_ptr<HFBleSendPWVCModel>& HFBlePWDetailViewCtr::vcModel() {
    return password_screens::modelOf(vcModel_, *this);
}

std::shared_ptr<HFBlePWDataModel> HFBlePWDetailViewCtr::entryOf(const json& options) {
    auto entry = ScreenMakers::modelOption<HFBlePWDataModel>(options, "pwModel");
    // Done before the entry is handed out, as save also does for an entry read again, so
    // reloadData meets both in the same state.
    if (entry) entry->resetTimeDes();
    return entry;
}

// --- Panel

HFBlePWDetailViewCtr::FieldRow HFBlePWDetailViewCtr::addFieldRow(const ViewPtr& panel, double y,
                                                                 const std::string& name,
                                                                 const std::string& icon,
                                                                 const std::string& caption) {
    const double width = Screen::width();
    FieldRow out;
    // The row is the field's superview, so the positions of field and line below count from the
    // row's top, not the panel's.
    out.row = panel->add<View>({0, y, width, kFieldRowHeight}, name + "Row");
    // The field covers 17 to 52 of the row's 60 points, with a 20-point margin at each side.
    out.field = out.row->add<TextField>(
        {kDetailMargin, kDetailFieldTop, width - 2 * kDetailMargin, kDetailFieldHeight}, name);
    out.field->font = Font::system(15);
    // Icon and caption share one 90-point view: the icon takes 0 to 15, the caption 18 to 88. A
    // caption too long for its 70 points shrinks to fit.
    auto left = View::create({0, 0, 90, kDetailFieldHeight});
    auto image = left->add<ImageView>({0, 7, 15, 20});
    image->image = Image::named(icon);
    image->contentMode = ContentMode::ScaleAspectFit;
    auto label = left->add<Label>({18, 0, 70, kDetailFieldHeight});
    label->setText(caption);
    label->font = Font::system(14);
    label->textColor = Color::black();
    label->textAlignment = TextAlignment::Left;
    label->adjustsFontSizeToFitWidth = true;
    out.field->leftView = left;
    out.field->leftViewMode = TextField::ViewMode::Always;
    // The line's top is at 60 - 0.5 = 59.5, so it ends exactly at the row's bottom edge.
    out.line = out.row->add<View>(
        {kDetailMargin, kFieldRowHeight - kDetailLineHeight, width - 2 * kDetailMargin, kDetailLineHeight});
    out.line->setBackgroundColor(HFColorsHelper::colorForType(kDetailLineColour));
    return out;
}

void HFBlePWDetailViewCtr::markRequired(TextField& field) {
    auto label = Label::create({0, 0, 60, kDetailFieldHeight}, "（必填）");
    label->font = Font::system(14);
    label->textColor = Color::lightGray();
    field.rightView = label;
    field.rightViewMode = TextField::ViewMode::Always;
}

MaterialButtonPtr HFBlePWDetailViewCtr::addRevealButton(const FieldRow& row) {
    // Starting at width - 100 and 80 wide, the button ends 20 points from the edge, level with the
    // field's right end. It is added to the row after the field and so lies over it.
    auto button = row.row->add<MaterialButton>({Screen::width() - 100, 20, 80, 30}, "showPWButton");
    button->setRaised(false);
    button->setTitle(kShowPasswordTitle);
    button->setTitleColor(Color::black());
    return button;
}

// --- Revealing

void HFBlePWDetailViewCtr::toggleReveal(Button& button, const TextFieldPtr& field) {
    // The selected state is the record of shown or hidden: it is flipped first, and the rest
    // follows the new value.
    button.setSelected(!button.isSelected());
    if (!button.isSelected()) {
        button.setTitle(kShowPasswordTitle);
        // Hiding needs no identity check. Secure entry goes on first and then the mask replaces
        // the real text, so the field no longer holds it. pwText stays, which spares the next
        // reveal a request but not the check.
        field->secureTextEntry = true;
        field->setText(kHiddenText);
        return;
    }
    // The title changes before the check: a refused check leaves "隐藏密码" over the masked text.
    button.setTitle(kHidePasswordTitle);
    auto weak = weakAs<HFBlePWDetailViewCtr>();
    std::weak_ptr<TextField> weakField = field;
    SecurityVerifyManager::securityVerifyOption(kVerifyOption,
                                                [weak, weakField](bool passed, platform::ErrorPtr) {
                                                    auto self = weak.lock();
                                                    auto field = weakField.lock();
                                                    // A failed check leaves the field masked, and no
                                                    // text is requested.
                                                    if (!self || !field || !passed) return;
                                                    // This tests whether a text was fetched, not whether
                                                    // it has characters: an empty reply is kept as well
                                                    // and is not asked for again.
                                                    if (self->pwText) {
                                                        field->setText(*self->pwText);
                                                        field->secureTextEntry = false;
                                                    } else {
                                                        self->fetchText(field);
                                                    }
                                                });
}

void HFBlePWDetailViewCtr::fetchText(const TextFieldPtr& field) {
    const auto lockId = SaveUserDataHelp::readUserText("lock_id");
    const auto pwdNo = pwModel ? pwModel->pwd_no : std::nullopt;
    // The checks come before showHUB; returning after it would leave the progress view up with no
    // reply to remove it.
    if (!lockId || lockId->empty() || !pwdNo || pwdNo->empty()) return;
    showHUB();
    auto weak = weakAs<HFBlePWDetailViewCtr>();
    std::weak_ptr<TextField> weakField = field;
    vcModel()->requestForBrowsePWWithlock_id(*lockId, *pwdNo, [weak, weakField](service::Answer reply) {
        auto self = weak.lock();
        if (!self) return;
        // Taken down before the reply is looked at, so success and refusal both clear it.
        self->hideHUB();
        if (!reply) return self->showFailure(reply);
        // value() throws on JSON that is not an object, hence the test. Such a reply, or one
        // without "data", gives null.
        const auto data = reply->is_object() ? reply->value("data", json()) : json();
        const auto text = server_reply::textOf(data, "pwd_text").value_or("");
        // Kept before the field is looked up, so the text is there for a later reveal even if this
        // field has gone.
        self->pwText = text;
        if (auto field = weakField.lock()) {
            field->setText(text);
            field->secureTextEntry = false;
        }
    });
}

// --- Saving

void HFBlePWDetailViewCtr::save(const std::string& pwdType, const json& appendParams) {
    // Without an entry there is nothing to compare with the service, so the change goes out
    // directly.
    if (!pwModel) return sendChange(pwdType, appendParams);
    auto weak = weakAs<HFBlePWDetailViewCtr>();
    // The shown values are compared on the subclass's savedFields with the row of the same pwd_no
    // in the listType list. If they still agree, the last callback sends the change; otherwise the
    // show callback puts the service's row on the screen and this save sends nothing.
    fresh_save::saveUnlessChanged(*this,
                                  {.shown = pwModel->textValues(),
                                   .keys = savedFields(),
                                   .read = fresh_save::rowOf(*this, HFBleMenebersVCModel::kPasswordsURL,
                                                             {{"lock_id", pwModel->lock_id.value_or("")},
                                                              {"search_pwd_type", listType()}},
                                                             "pwd_no", pwModel->pwd_no.value_or("")),
                                   .show =
                                       [weak](const json& now) {
                                           auto self = weak.lock();
                                           if (!self) return;
                                           // A new object rather than the old one refilled: a key
                                           // missing from the row read would otherwise keep its
                                           // former value.
                                           self->pwModel = std::make_shared<HFBlePWDataModel>();
                                           self->pwModel->setValuesForKeys(now);
                                           self->pwModel->resetTimeDes();
                                           // The text too may have changed: a reveal asks for it again.
                                           self->pwText.reset();
                                           self->reloadData();
                                       }},
                                  [weak, pwdType, appendParams] {
                                      // pwdType and appendParams are captured as copies, because
                                      // the caller's references may have ended by the time the
                                      // read is answered.
                                      if (auto self = weak.lock()) self->sendChange(pwdType, appendParams);
                                  });
}

void HFBlePWDetailViewCtr::sendChange(const std::string& pwdType, const json& appendParams) {
    showHUB();
    auto weak = weakAs<HFBlePWDetailViewCtr>();
    // The same request serves the one-time screen too, with pwdType telling the kinds apart. The
    // lock comes from the entry here, while fetchText and deleteEntry take the stored "lock_id".
    vcModel()->requestForLongTimeValidPWWithlock_id(pwModel ? pwModel->lock_id.value_or("") : "", pwdType,
                                                    appendParams, [weak](service::Answer answer) {
                                                        if (auto self = weak.lock())
                                                            self->changeFinished(answer);
                                                    });
}

void HFBlePWDetailViewCtr::deleteEntry() {
    const auto lockId = SaveUserDataHelp::readUserText("lock_id");
    const auto pwdNo = pwModel ? pwModel->pwd_no : std::nullopt;
    // As in fetchText, an absent or empty id stops the method before any progress view appears.
    if (!lockId || lockId->empty() || !pwdNo || pwdNo->empty()) return;
    showHUB();
    auto weak = weakAs<HFBlePWDetailViewCtr>();
    // Unlike save, this goes out without reading the entry again; the answer takes the same way
    // through changeFinished.
    vcModel()->requestForDeleteLongTimeValidPWWithlock_id(*lockId, *pwdNo, [weak](service::Answer answer) {
        if (auto self = weak.lock()) self->changeFinished(answer);
    });
}

void HFBlePWDetailViewCtr::changeFinished(const service::Answer& answer) {
    hideHUB();
    // A refusal leaves the screen open with the typed text in place, and the lists are not told.
    if (!answer) return showFailure(answer);
    // The pop is started first and the notification follows, which makes an observing list begin
    // its refresh.
    goBack();
    platform::NotificationCenter::defaultCenter().post(kSendPasswordSuccessNotification);
}

void HFBlePWDetailViewCtr::showFailure(const service::Answer& answer) {
    // Some failed answers yield no error here; they end without an alert from this screen.
    if (const auto error = service::refusalToShow(answer))
        ScreenServices::shared().showStandardAlert(error->message, shared_from_this());
}
