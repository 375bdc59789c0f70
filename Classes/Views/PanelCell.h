#pragma once
// What the panel cells share: content from a dictionary held by identity (the same dictionary
// object again refreshes nothing; an equal but different one does), and the ripple kept inside
// the panel that carries the row.

#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "Classes/Views/BaseTableViewCell.h"

// A dictionary held by identity, as the cells' content.
using CellDictionary = std::shared_ptr<const nlohmann::json>;
inline CellDictionary makeCellDictionary(nlohmann::json value) {
    return std::make_shared<const nlohmann::json>(std::move(value));
}
// The text of a key (numbers as their text); none when the key is absent or not a text or number.
std::optional<std::string> cellText(const nlohmann::json& dictionary, const std::string& key);

class PanelCell : public BaseTableViewCell {
  public:
    const CellDictionary& modelDic() const { return modelDic_; }
    // Shows the dictionary unless it is the very one already held.
    void setModelDic(CellDictionary dictionary);
    const platform::ui::ViewPtr& panel() const { return panel_; }

    void layoutSubviews() override;

  protected:
    // Builds the panel; subclasses add their parts to it.
    void loadNibContents() override;
    virtual void showModel(const nlohmann::json& dictionary) = 0;
    // Builds the panel over a 320-point row of this height, with the touch-taking background image that
    // fills it (the layouts' `bgImg`) as its first part, which it returns.
    platform::ui::ImageViewPtr loadPanelWithBackground(double height);
    // The image view shows the image of that name (none for an absent or empty name).
    static void setContentImageNamed(const platform::ui::ImageViewPtr& view,
                                     const std::optional<std::string>& name);

  private:
    CellDictionary modelDic_;
    platform::ui::ViewPtr panel_;
};
