/*
 * Lays out a fixed-size pop-up with one text field and two buttons, and reports a tap on either
 * button through a stored block. The factory builds the views first and styles them second,
 * because the styling dereferences pointers that the layout step fills. The two handlers differ in
 * the index and value they pass, do nothing while no block is set, and leave the pop-up on screen.
 */
#include "Classes/ViewControllers/Passwords/HFCardRenameView.h"
#include "Classes/ViewControllers/Passwords/PasswordScreenSupport.h"

using namespace platform::ui;
using password_screens::kMargin;

namespace {
// Two 115-wide buttons take 230 of the 280, leaving 50 for both side margins and the gap, so a
// margin above 25 would make them overlap.
constexpr double kWidth = 280, kHeight = 150;
constexpr double kButtonWidth = 115, kButtonHeight = 35;
}  // namespace

std::shared_ptr<HFCardRenameView> HFCardRenameView::create() {
    auto view = View::make<HFCardRenameView>(Rect{0, 0, kWidth, kHeight});
    view->loadNibContents();
    view->awakeFromNib();
    return view;
}

void HFCardRenameView::loadNibContents() {
    setBackgroundColor(Color::white());
    renameTF = add<TextField>({kMargin, 30, kWidth - 2 * kMargin, 40}, "renameTF");
    const double y = kHeight - kMargin - kButtonHeight;
    cancelButton = add<MaterialButton>({kMargin, y, kButtonWidth, kButtonHeight}, "cancelButton");
    cancelButton->setTitle(kCancelTitle);
    ensureButton = add<MaterialButton>({kWidth - kMargin - kButtonWidth, y, kButtonWidth, kButtonHeight},
                                       "ensureButton");
    ensureButton->setTitle(kEnsureTitle);
    auto self = selfAs<HFCardRenameView>();
    cancelButton->addTarget(self, &HFCardRenameView::cancelButtonClicked, TouchUpInside);
    ensureButton->addTarget(self, &HFCardRenameView::ensureButtonClicked, TouchUpInside);
}

void HFCardRenameView::awakeFromNib() {
    resetInputTF();
    resetButton();
}

void HFCardRenameView::resetInputTF() {
    // The 15-wide icon and the 100-wide caption fill the 115 exactly; widening either means
    // widening the container too.
    auto container = View::create({0, 0, 115, 35});
    container->setBackgroundColor(Color::clear());
    auto icon = container->add<ImageView>({0, 7, 15, 20});
    icon->image = Image::named("famliy_add_member");
    icon->contentMode = ContentMode::Center;
    auto caption = container->add<Label>({15, 0, 100, 35});
    caption->textAlignment = TextAlignment::Left;
    caption->textColor = Color::black();
    caption->font = Font::system(13);
    caption->setText("门卡备注名称：");
    renameTF->leftView = container;
    renameTF->leftViewMode = TextField::ViewMode::Always;
    renameTF->placeholder = kPlaceholder;
}

void HFCardRenameView::resetButton() {
    // The list copies the shared pointers, not the buttons, so the styling reaches the ones on
    // screen.
    for (const auto& button : {cancelButton, ensureButton}) {
        button->setRaised(false);
        button->setBackgroundColor(Color::clear());
        button->material.backgroundFadeColor = Color::white(1, 0.2);
        button->material.tapCircleColor = Color::black().withAlpha(0.2);
        button->setTitleColor(Color::black());
        button->layer()->borderColor = Color::black();
        button->layer()->borderWidth = 0.5;
        button->layer()->cornerRadius = 3;
    }
}

// Replaces whatever was typed. Later edits change only the field, so cardDefaultName() still
// returns the proposed name.
void HFCardRenameView::setCardDefaultName(const std::string& name) {
    cardDefaultName_ = name;
    renameTF->setText(name);
}

void HFCardRenameView::ensureButtonClicked(Control&) {
    if (actionBlock_) actionBlock_(kEnsureIndex, std::any(renameTF->text()));
}

void HFCardRenameView::cancelButtonClicked(Control&) {
    // The value is empty here, so the receiver must look at the index before casting it to a
    // string.
    if (actionBlock_) actionBlock_(kCancelIndex, std::any());
}
