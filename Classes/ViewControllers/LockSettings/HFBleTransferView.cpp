#include "Classes/ViewControllers/LockSettings/HFBleTransferView.h"

#include "Classes/Core/Screens/FontHelper.h"
#include "Classes/Core/Screens/HFBaseViewController.h"

using namespace platform::ui;

void HFBleTransferView::didCreate() {
    XTAlertView::didCreate();
    name = "HFBleTransferView";
    tips = Label::create({15, 20, kWidth - 30, 30});
    tips->name = "tips";
    tips->textAlignment = TextAlignment::Center;
    phoneNum = Label::create({15, 60, kWidth - 30, 30});
    phoneNum->name = "phoneNum";
    phoneNum->textAlignment = TextAlignment::Center;
    for (const auto& label : {tips, phoneNum}) {
        label->font = FontHelper::fontWithName(kAppFontName, 16);
        addSubview(label);
    }
    std::weak_ptr<HFBleTransferView> weak = std::static_pointer_cast<HFBleTransferView>(shared_from_this());
    auto button = [&](const char* title, const char* buttonName, double x, long index) {
        auto b = MaterialButton::create({x, 115, 105, 40});
        b->name = buttonName;
        b->setTitle(title);
        b->setTitleColor(Color::black());
        HFBaseViewController::setButtonBorderAttribute(b);
        b->addTarget(
            [weak, index](Control&) {
                if (auto self = weak.lock()) self->clicked(index);
            },
            TouchUpInside);
        addSubview(b);
        return b;
    };
    cancelButton = button("取消", "cancelButton", 20, 0);
    ensureButton = button("确定", "ensureButton", kWidth - 125, 1);
}

void HFBleTransferView::clicked(long index) {
    if (auto block = block_) block(index, {});
}
