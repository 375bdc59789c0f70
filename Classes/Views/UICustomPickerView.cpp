/*
 * Puts a cancel and a confirm button above a picker wheel and answers the wheel's questions by
 * passing them to a weakly held delegate, so no row data is kept here. Setting a delegate has it
 * prepare its data before the wheel reloads. When a row is chosen, the columns to its right are
 * rebuilt from left to right, and only then is the whole selection reported.
 */
#include "Classes/Views/UICustomPickerView.h"

#include <algorithm>

using namespace platform::ui;

void UICustomPickerView::didCreate() {
    double w = bounds().width(), h = bounds().height();
    // The buttons belong to this view, so a strong capture in their handlers would keep it alive
    // through its own children.
    auto weak = weakAs<UICustomPickerView>();
    auto makeButton = [&](const char* title, const Rect& frame, long index) {
        auto b = add<Button>(frame);
        b->setTitle(title);
        b->addTarget(
            [weak, index](Control&) {
                auto self = weak.lock();
                if (!self) return;
                if (auto d = self->delegate()) d->actionButtonClickedAtIndex(*self, index);
            },
            TouchUpInside);
        return b;
    };
    cancelButton_ = makeButton("取消", {0, 2, 80, 39}, 0);
    ensureButton_ = makeButton("确定", {w - 80, 2, 80, 39}, 1);
    pickerView_ = add<PickerView>({0, kBarHeight, w, h - kBarHeight});
    auto self = weak.lock();
    pickerView_->dataSource = std::static_pointer_cast<PickerViewDataSource>(self);
    pickerView_->delegate = std::static_pointer_cast<PickerViewDelegate>(self);
}

void UICustomPickerView::setDelegate(const std::shared_ptr<UICustomPickerViewDelegate>& delegate) {
    delegate_ = delegate;
    if (!delegate) return;
    // The data must be ready first, because the reload asks for counts and titles at once.
    delegate->updateDataSoureceForComponent(*this, 0, {0, 0, 0});
    pickerView_->reloadAllComponents();
}

void UICustomPickerView::setSelectedRow(long row, long component, bool animation) {
    pickerView_->selectRow(static_cast<int>(row), static_cast<int>(component), animation);
}

int UICustomPickerView::numberOfComponents(PickerView&) {
    auto d = delegate();
    return d ? static_cast<int>(d->numberOfComponentsInPickerView(*this)) : 0;
}

int UICustomPickerView::numberOfRows(PickerView&, int component) {
    auto d = delegate();
    return d ? static_cast<int>(d->numberOfRowsInComponent(*this, component)) : 0;
}

ViewPtr UICustomPickerView::viewForRow(PickerView&, int row, int component, const ViewPtr& reusing) {
    // A null or foreign view fails the cast and gives a new label; a reused one keeps its styling
    // and only changes text.
    auto label = std::dynamic_pointer_cast<Label>(reusing);
    if (!label) {
        label = Label::create();
        label->textAlignment = TextAlignment::Center;
        label->setBackgroundColor(Color::clear());
        label->font = Font::system(14);
    }
    auto d = delegate();
    label->setText(d ? d->titleForRow(*this, row, component) : std::string());
    return label;
}

double UICustomPickerView::widthForComponent(PickerView&, int component) {
    auto d = delegate();
    return d ? d->widthForComponent(*this, component) : 0;
}

std::vector<long> UICustomPickerView::selectedRows(long columns) const {
    std::vector<long> rows;
    for (long c = 0; c < columns; ++c)
        rows.push_back(std::max(0, pickerView_->selectedRow(static_cast<int>(c))));
    return rows;
}

void UICustomPickerView::didSelectRow(PickerView&, int, int component) {
    auto d = delegate();
    if (!d) return;
    long n = d->numberOfComponentsInPickerView(*this);
    // With three columns and row 4 chosen in column 1 beside row 2 in column 0, the loop runs
    // once, for column 2, with rows {2, 4, 0}. A choice in the last column skips it.
    for (long i = component + 1; i < n; ++i) {
        auto rows = selectedRows(n);
        // The wheels to the right still hold rows of the old data.
        for (long j = i; j < n; ++j) rows[static_cast<std::size_t>(j)] = 0;
        d->updateDataSoureceForComponent(*this, i, rows);
        pickerView_->reloadComponent(static_cast<int>(i));
        pickerView_->selectRow(0, static_cast<int>(i), true);
    }
    d->didSelectRowForRows(*this, selectedRows(n));
}
