#pragma once
// The pop-up that asks before a gateway is deleted: the question over "取消" and "确定", the buttons
// in the flat style. "确定" calls the action block with 1, "取消" with 0; the caller dismisses it
// through the pop-up manager. `renameTF` and `cardDefaultName` are kept for callers that name the
// gateway; the details screen uses neither, so the field stays hidden.

#include <memory>
#include <string>

#include "Classes/ViewControllers/LockSettings/HFBleTransferView.h"

class HFDeleteGatewayView : public HFBleTransferView {
  public:
    static constexpr const char* kQuestion = "确定删除该网关吗？";

    static std::shared_ptr<HFDeleteGatewayView> create() {
        return make<HFDeleteGatewayView>({0, 0, kWidth, kHeight});
    }

    platform::ui::TextFieldPtr renameTF;
    std::string cardDefaultName;

  protected:
    void didCreate() override;
};
