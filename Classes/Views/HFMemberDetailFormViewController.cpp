/*
 * Builds the shared form screen: a bar with back button and title, then a table whose rows combine
 * a reused cell, a dictionary from dataArray and an optional text field. Subclasses supply the
 * title, cell type and fields through virtual methods, which viewDidLoad and cellForRow call, so
 * these must be able to answer by then.
 */
#include "Classes/Views/HFMemberDetailFormViewController.h"

#include "Classes/Core/Screens/AlertViewHelp.h"
#include "Classes/Core/Screens/HFColorsHelper.h"
#include "Platform/Foundation/Text.h"

using namespace platform::ui;

std::size_t HFMemberDetailFormViewController::convertToInt(const std::string& text) {
    // Zero bytes do not count: "A" (U+0041) has width 1, "备" (U+5907) 2, but "一" (U+4E00) only 1.
    return platform::text::utf16NonZeroBytes(text);
}

void HFMemberDetailFormViewController::viewDidLoad() {
    HFBaseViewController::viewDidLoad();
    navigationBarView = createNavBarWith("HF_back_button_icon", screenTitle(), 17, true);
    navigationBarView->name = "navigationBarView";
    // The bar does not hand out its title label, so it is looked up among the subviews; the last
    // label found is kept.
    for (const auto& part : navigationBarView->subviews())
        if (auto label = std::dynamic_pointer_cast<Label>(part)) titleLabel = label;
    if (auto nav = navigationController(); nav && !nav->isNavigationBarHidden())
        createLeftNavBarButton("HF_back_button_icon", "");
    // Comes after the look-up, because setScreenTitle reaches the bar and its label only once they
    // are set.
    setScreenTitle(screenTitle());

    addFormTable(kBarHeight);
}

void HFMemberDetailFormViewController::setScreenTitle(const std::string& title) {
    setTitle(title);
    if (titleLabel) titleLabel->setText(title);
    if (navigationBarView) navigationBarView->setBackgroundColor(HFColorsHelper::colorForType(1));
}

void HFMemberDetailFormViewController::leftBackButtonClicked(Control&) {
    if (auto nav = navigationController()) nav->pop(true);
}

// --- Table

TableViewCellPtr HFMemberDetailFormViewController::cellForRow(TableView& table, IndexPath path) {
    const auto identifier = cellIdentifier();
    auto cell = std::dynamic_pointer_cast<HFMemberDetailTableViewCell>(table.dequeueReusableCell(identifier));
    if (!cell) cell = HFMemberDetailTableViewCell::create(identifier);
    cell->setBackgroundColor(Color::white());
    cell->selectionStyle = TableViewCell::SelectionStyle::None;
    cell->setCellType(cellType());
    // A subclass may report more rows than dataArray holds; such a row gets no dictionary here.
    if (path.row >= 0 && path.row < static_cast<int>(dataArray.size()))
        cell->setModelDic(dataArray[static_cast<std::size_t>(path.row)]);
    // The field belongs to the screen, not to the cell, so it is laid over whichever cell now
    // shows the row, at the table's current width.
    if (auto field = fieldForRow(path.row)) {
        field->setFrame(fieldFrame(table.frame().width()));
        cell->contentView()->addSubview(field);
    }
    // Runs last, so a screen's own settings win over the shared look.
    configureCell(*cell, path.row);
    return cell;
}

void HFMemberDetailFormViewController::scrollViewWillBeginDragging(ScrollView&) {
    // Ending editing on the window closes the keyboard whichever field has it.
    if (auto window = view()->window()) window->endEditing(true);
}

// --- Fields

TextField::Limit HFMemberDetailFormViewController::remarkLimit(std::size_t maxLength) {
    return {.maxLength = maxLength,
            .maxWidth = kRemarkWidth,
            .tooLong = [weak = weakAs<HFMemberDetailFormViewController>()] {
                if (auto self = weak.lock()) self->alert("备注名过长");
            }};
}

void HFMemberDetailFormViewController::alert(const std::string& message) {
    AlertViewHelp().showAletrViews(message, shared_from_this());
}
