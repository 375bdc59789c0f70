/*
 * Lays out the pop-up's two labels and two buttons and forwards a tap to the caller's block as an
 * index.
 */
#include "Classes/ViewControllers/LockSettings/HFBleTransferView.h"

#include "Classes/Core/Screens/FontHelper.h"
#include "Classes/Core/Screens/HFBaseViewController.h"

using namespace platform::ui;

void HFBleTransferView::didCreate() {
    XTAlertView::didCreate();
    name = "HFBleTransferView";
    tips = add<Label>({15, 20, kWidth - 30, 30}, "tips");
    phoneNum = add<Label>({15, 60, kWidth - 30, 30}, "phoneNum");
    for (const auto& label : {tips, phoneNum}) {
        label->textAlignment = TextAlignment::Center;
        label->font = FontHelper::fontWithName(kAppFontName, 16);
    }
    // The buttons belong to this view, so a strong capture in their handlers would form a cycle
    // and the view would never be freed.
    auto weak = weakAs<HFBleTransferView>();
    auto button = [&](const char* title, const char* buttonName, double x, long index) {
        auto b = add<MaterialButton>({x, 115, 105, 40}, buttonName);
        b->setTitle(title);
        b->setTitleColor(Color::black());
        HFBaseViewController::setButtonBorderAttribute(b);
        b->addTarget(
            [weak, index](Control&) {
                if (auto self = weak.lock()) self->clicked(index);
            },
            TouchUpInside);
        return b;
    };
    cancelButton = button("取消", "cancelButton", 20, 0);
    // With kWidth 270 this starts at 145 and ends at 250, mirroring the left button's margin of
    // 20.
    ensureButton = button("确定", "ensureButton", kWidth - 125, 1);
}

void HFBleTransferView::clicked(long index) {
    // The local copy keeps the block alive while it runs, even if it replaces or clears block_; an
    // empty block is skipped.
    if (auto block = block_) block(index, {});
}
