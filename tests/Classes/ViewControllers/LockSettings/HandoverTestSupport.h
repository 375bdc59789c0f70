#pragma once
// The hand-over forms (a lock's, a gateway's) through the driver against the lock service emulator in
// process: helpers read a row's field with the table scrolled to it, confirm below the rows, type a
// work-order number and count the requests of a path.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Classes/Core/Screens/BaseNavigationController.h"
#include "Classes/ViewControllers/LockSettings/HFTurnOverFormViewController.h"
#include "tests/support/ServiceScreenTest.h"

namespace handover_test {

template <class Form>
class HandoverFormTest : public testing_support::ServiceScreenTest {
  protected:
    void TearDown() override {
        nav.reset();
        form.reset();
        ServiceScreenTest::TearDown();
    }
    // The place of the form's row `index` in its table.
    platform::ui::IndexPath indexPath(int index) const {
        const auto& fields = form->fields();
        const int section = fields[static_cast<std::size_t>(index)].section;
        int row = 0;
        for (int i = 0; i < index; ++i) row += fields[static_cast<std::size_t>(i)].section == section;
        return {section, row};
    }
    // The row's field, the table scrolled to show it.
    platform::ui::TextFieldPtr field(int index) {
        form->tableView->scrollToRow(indexPath(index));
        form->tableView->layoutIfNeeded();
        auto cell = std::dynamic_pointer_cast<HFGatewayDetailsCommonCell>(
            form->tableView->cellForRow(indexPath(index)));
        return cell ? cell->textField : nullptr;
    }
    // What each row shows.
    std::vector<std::string> shown() {
        std::vector<std::string> out;
        for (int i = 0; i < static_cast<int>(form->fields().size()); ++i) {
            auto shownField = field(i);
            out.push_back(shownField ? shownField->text() : "(gone)");
        }
        form->tableView->setContentOffset({0, 0});
        return out;
    }
    // The keyboard goes, the list scrolls to the confirm button below the rows, the button is tapped,
    // and the list goes back to the top.
    void confirm() {
        form->view()->endEditing(true);
        ui.wait(0.5);
        auto table = form->tableView;
        table->setContentOffset({0, std::max(0.0, table->contentSize().height - table->frame().height())});
        table->layoutIfNeeded();
        ASSERT_TRUE(ui.tap("确认移交")) << ui.error() << ui.dump();
        ui.wait(0.3);
        table->setContentOffset({0, 0});
    }
    void lookUp(const std::string& number) {
        ASSERT_TRUE(ui.type("workNum", number)) << ui.error();
        ui.settle();
    }
    // After a look-up, an edit of the work-order number empties every row on screen and in the form's
    // contents, so a confirm then finds no phone number.
    void expectTheNextEditEmptiesTheForm(std::size_t rows) {
        lookUp("WO260000001");
        ASSERT_TRUE(ui.tap("workNum")) << ui.error();
        ASSERT_TRUE(form->workNum->replace({10, 1}, ""));
        std::vector<std::string> emptied(rows, "");
        emptied[0] = "WO26000000";
        EXPECT_EQ(shown(), emptied);
        EXPECT_EQ(form->arrayCellContent, emptied);
        confirm();
        EXPECT_EQ(form->promptLabel->text(), "手机号码输入不能为空");
    }

    std::shared_ptr<HFBaseNavigationController> nav;
    platform::ui::ViewControllerPtr list;
    std::shared_ptr<Form> form;
};

}  // namespace handover_test
