/*
 * Provides the base behaviour of the panel rows. setModelDic() filters out repeats and passes the
 * content to the subclass's showModel(), which reads it through cellText(). The panel is built
 * once at load time, and layoutSubviews() then keeps the ripple view inside it.
 */
#include "Classes/Views/PanelCell.h"

#include "Classes/Views/ViewCategories.h"

using namespace platform::ui;

std::optional<std::string> cellText(const nlohmann::json& dictionary, const std::string& key) {
    if (!dictionary.is_object()) return std::nullopt;
    auto it = dictionary.find(key);
    if (it == dictionary.end()) return std::nullopt;
    // get() returns the bare text, while dump() would wrap it in quotes; for numbers dump() gives
    // the digits, 80 becoming "80".
    if (it->is_string()) return it->get<std::string>();
    if (it->is_number()) return it->dump();
    return std::nullopt;
}

void PanelCell::setModelDic(CellDictionary dictionary) {
    // Compares pointers, not contents.
    if (dictionary == modelDic_) return;
    modelDic_ = std::move(dictionary);
    // A null dictionary arrives as an empty object, so showModel() clears its texts without a null
    // check.
    showModel(modelDic_ ? *modelDic_ : nlohmann::json::object());
}

void PanelCell::loadNibContents() {
    setFrame({0, 0, 320, 80});
    // Leaves margins of 10 at the sides (320 - 2 * 10 = 300) and 5 above and below (80 - 2 * 5 =
    // 70).
    panel_ = contentView()->add<View>({10, 5, 300, 70});
    panel_->autoresizingMask = FlexibleWidth;
}

ImageViewPtr PanelCell::loadPanelWithBackground(double height) {
    // The qualified name bypasses virtual dispatch; a subclass calling this from its own
    // loadNibContents() would otherwise recurse.
    PanelCell::loadNibContents();
    setFrame({0, 0, 320, height});
    panel_->setFrame({0, 0, 320, height});
    auto background = panel_->add<ImageView>(panel_->bounds());
    background->autoresizingMask = FlexibleWidth | FlexibleHeight;
    background->userInteractionEnabled = true;
    return background;
}

void PanelCell::layoutSubviews() {
    BaseTableViewCell::layoutSubviews();
    movePaperViewInto(panel_);
}

void PanelCell::setContentImageNamed(const ImageViewPtr& view, const std::optional<std::string>& name) {
    setContentImage(*view, name ? Image::named(*name) : nullptr);
}
