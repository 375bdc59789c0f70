/*
 * Builds a settings row in code and derives its geometry and contents afresh at each layout. Both
 * ways of creating the cell end in createViews, which adds the parts with empty frames;
 * layoutSubviews later gives them their sizes, images and title. The dictionary and tint setters
 * therefore only store a value and ask for a layout, while the arrow's visibility is applied
 * directly.
 */
#include "Classes/Views/SoftwareUpgradeTableViewCell.h"

#include "Classes/Core/Screens/FontHelper.h"
#include "Classes/Views/ViewCategories.h"

using namespace platform::ui;

void SoftwareUpgradeTableViewCell::initWithStyle() {
    BaseTableViewCell::initWithStyle();
    createViews();
}

void SoftwareUpgradeTableViewCell::awakeFromNib() {
    BaseTableViewCell::awakeFromNib();
    createViews();
}

void SoftwareUpgradeTableViewCell::createViews() {
    bgView = contentView()->add<ImageView>({}, "bgView");
    bgView->userInteractionEnabled = true;
    bgView->setBackgroundColor(Color::clear());
    auto& paper = customPaperView();
    paper->setFrame({});
    paper->removeFromSuperview();
    // Added before the icon, line, title and arrow, so the ripple lies beneath them. The
    // background view has no size yet; the flexible mask lets the ripple grow with it at layout.
    bgView->addSubview(paper);
    paper->setFrame(bgView->bounds());
    paper->autoresizingMask = FlexibleWidth | FlexibleHeight;
    iconView = bgView->add<ImageView>({}, "iconView");
    iconView->setBackgroundColor(Color::clear());
    lineView = bgView->add<ImageView>({}, "lineView");
    nameLabel_ = bgView->add<Label>({}, "nameLabel");
    nameLabel_->setBackgroundColor(Color::clear());
    nameLabel_->textColor = Color::black();
    nameLabel_->font = FontHelper::fontWithName(kAppFontName, 15);
    nameLabel_->textAlignment = TextAlignment::Left;
    nameLabel_->numberOfLines = 0;
    arrowView = bgView->add<ImageView>({}, "arrowView");
    arrowView->setBackgroundColor(Color::clear());
    arrowView->setHidden(isHide_);
}

void SoftwareUpgradeTableViewCell::setDataModel(nlohmann::json dictionary) {
    dataModel_ = std::move(dictionary);
    setNeedsLayout();
}

void SoftwareUpgradeTableViewCell::setIsHide(bool hide) {
    isHide_ = hide;
    // There is no arrow before createViews runs; the flag stored above is applied when the arrow
    // is made.
    if (arrowView) arrowView->setHidden(hide);
}

void SoftwareUpgradeTableViewCell::setHaveColor(bool on) {
    haveColor_ = on;
    setNeedsLayout();
}

void SoftwareUpgradeTableViewCell::layoutSubviews() {
    BaseTableViewCell::layoutSubviews();
    customPaperView()->setBackgroundColor(haveColor_ ? Color::rgb(250 / 255.0, 254 / 255.0, 254 / 255.0)
                                                     : Color::clear());
    const Rect content = contentView()->bounds();
    bgView->setFrame({10, 0, content.width() - 20, content.height()});
    const double width = bgView->bounds().width(), height = bgView->bounds().height();
    iconView->setFrame({0, 0, height, height});
    const bool model = dataModel_.is_object();
    // The defaults apply only when the model is not an object. In an object, a missing key or a
    // value that is not a string gives an empty text, not the default.
    const auto text = [&](const char* key, const char* fallback) {
        if (!model) return std::string(fallback);
        auto it = dataModel_.find(key);
        return it != dataModel_.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    setContentImage(*iconView, Image::named(text("imgName", kDefaultImage)));
    // In a content view 320 by 55 the background is 300 wide and the title starts at 65. It is 225
    // wide with a dictionary, ending 10 points short of the right edge, and 170 wide without one.
    nameLabel_->setFrame(
        {iconView->frame().maxX() + 10, 0, model ? width - height - 20 : width - 130, height});
    nameLabel_->setText(text("text", kDefaultText));
    lineView->setFrame({iconView->frame().maxX(), 8, 1, height - 16});
    setContentImage(*lineView, Image::named("line"));
    arrowView->setFrame({width - 45, 8, 40, height - 16});
    setContentImage(*arrowView, Image::named("default_enter"));
}
