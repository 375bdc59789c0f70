/*
 * Reduces the inherited pop-up to a question, with a hidden name field in the phone number's
 * place.
 */
#include "Classes/ViewControllers/Gateway/HFDeleteGatewayView.h"

using namespace platform::ui;

void HFDeleteGatewayView::didCreate() {
    HFBleTransferView::didCreate();
    name = "HFDeleteGatewayView";
    tips->setText(kQuestion);
    phoneNum->setHidden(true);
    renameTF = add<TextField>(phoneNum->frame(), "renameTF");
    renameTF->setHidden(true);
}
