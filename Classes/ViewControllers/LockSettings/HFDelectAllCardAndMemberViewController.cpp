/*
 * Gives the derived deletion screen its own maker and panel pictures; the rest of its behaviour is
 * inherited.
 */
#include "Classes/ViewControllers/LockSettings/HFDelectAllCardAndMemberViewController.h"

#include <nlohmann/json.hpp>

std::shared_ptr<HFDelectAllCardAndMemberViewController> HFDelectAllCardAndMemberViewController::fromOptions(
    const nlohmann::json& options) {
    auto screen = ViewController::create<HFDelectAllCardAndMemberViewController>();
    screen->takeOptions(options);
    return screen;
}

HFDelectAllCardAndMemberViewController::PanelPictures HFDelectAllCardAndMemberViewController::panelPictures()
    const {
    // The same for both jobs.
    return {"HF_add_lock_lead_page_help", "HF_lock_setting_delete_member_and_card_description_content",
            "HF_add_lock_lead_page_read", "HF_add_lock_lead_page_read_content"};
}
