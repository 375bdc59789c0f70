#include "Classes/Views/HFMemberDetailFormViewController.h"

#include "Classes/Core/Screens/AlertViewHelp.h"
#include "Classes/Core/Screens/FontHelper.h"
#include "Classes/Core/Screens/HFColorsHelper.h"
#include "Classes/Views/ViewCategories.h"
#include "Platform/Foundation/Text.h"

using namespace platform::ui;

namespace {}  // namespace

HFMemberDetailFormViewController::~HFMemberDetailFormViewController() {
    if (tableView) detachTable(*tableView, boundsObserver_);
}

std::size_t HFMemberDetailFormViewController::convertToInt(const std::string& text) {
    return platform::text::utf16NonZeroBytes(text);
}

void HFMemberDetailFormViewController::viewDidLoad() {
    HFBaseViewController::viewDidLoad();
    navigationBarView = createNavBarWith("HF_back_button_icon", screenTitle(), 17, true);
    navigationBarView->name = "navigationBarView";
    for (const auto& part : navigationBarView->subviews())
        if (auto label = std::dynamic_pointer_cast<Label>(part)) titleLabel = label;
    if (auto nav = navigationController(); nav && !nav->isNavigationBarHidden())
        createLeftNavBarButton("HF_back_button_icon", "");
    setScreenTitle(screenTitle());

    tableView = view()->add<TableView>({0, kBarHeight, Screen::width(), Screen::height() - kBarHeight});
    tableView->separatorStyle = TableView::SeparatorStyle::None;
    tableView->setBackgroundColor(Color::clear());
    tableView->scrollEnabled = false;
    tableView->dataSource = selfAs<TableViewDataSource>();
    tableView->setDelegate(selfAs<TableViewDelegate>());
    boundsObserver_ = reloadDataWhenResized(tableView);
}

void HFMemberDetailFormViewController::setScreenTitle(const std::string& title) {
    setTitle(title);
    if (titleLabel) titleLabel->setText(title);
    if (navigationBarView) navigationBarView->setBackgroundColor(HFColorsHelper::colorForType(1));
}

void HFMemberDetailFormViewController::leftBackButtonClicked(Control&) {
    if (auto nav = navigationController()) nav->pop(true);
}

TextFieldPtr HFMemberDetailFormViewController::makeField(const std::string& name, int tag,
                                                         const Color& textColor) {
    auto field = TextField::create();
    field->name = name;
    field->tag = tag;
    field->setBackgroundColor(Color::clear());
    field->delegate = selfAs<TextFieldDelegate>();
    field->font = FontHelper::fontWithName(kAppFontName, 15);
    field->textColor = textColor;
    return field;
}

// --- Table

TableViewCellPtr HFMemberDetailFormViewController::cellForRow(TableView& table, IndexPath path) {
    const auto identifier = cellIdentifier();
    auto cell = std::dynamic_pointer_cast<HFMemberDetailTableViewCell>(table.dequeueReusableCell(identifier));
    if (!cell) cell = HFMemberDetailTableViewCell::create(identifier);
    cell->setBackgroundColor(Color::white());
    cell->selectionStyle = TableViewCell::SelectionStyle::None;
    cell->setCellType(cellType());
    if (path.row >= 0 && path.row < static_cast<int>(dataArray.size()))
        cell->setModelDic(dataArray[static_cast<std::size_t>(path.row)]);
    if (auto field = fieldForRow(path.row)) {
        field->setFrame(fieldFrame(table.frame().width()));
        cell->contentView()->addSubview(field);
    }
    configureCell(*cell, path.row);
    return cell;
}

ViewPtr HFMemberDetailFormViewController::viewForHeader(TableView&, int) {
    const double width = Screen::width();
    auto header = View::create({0, 0, width, kHeaderHeight});
    header->setBackgroundColor(Color::clear());
    header->add<View>({0, kHeaderHeight - 0.5, width, 0.5})
        ->setBackgroundColor(HFColorsHelper::colorForType(4));
    return header;
}

void HFMemberDetailFormViewController::scrollViewWillBeginDragging(ScrollView&) {
    if (auto window = view()->window()) window->endEditing(true);
}

// --- Fields

void HFMemberDetailFormViewController::textFieldDidBeginEditing(TextField&) {
    addEndEditGesture(tableView);
}

void HFMemberDetailFormViewController::textFieldDidEndEditing(TextField&) {
    removeEndEditGesture(tableView);
}

bool HFMemberDetailFormViewController::textFieldShouldReturn(TextField& field) {
    field.resignFirstResponder();
    return true;
}

bool HFMemberDetailFormViewController::acceptRemark(TextField& field, TextRange range,
                                                    const std::string& replacement, std::size_t maxWidth,
                                                    std::size_t maxLength) {
    const auto after = replaceUtf16(field.text(), range, replacement);
    if (convertToInt(after) <= maxWidth && platform::text::utf16Length(after) <= maxLength) return true;
    alert("备注名过长");
    return false;
}

void HFMemberDetailFormViewController::alert(const std::string& message) {
    AlertViewHelp().showAletrViews(message, shared_from_this());
}
