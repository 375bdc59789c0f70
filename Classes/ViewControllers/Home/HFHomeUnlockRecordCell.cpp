/*
 * Lays out one unlock-record row in fixed frames on a 320-point width: the labels end at 240 + 70
 * = 310, the line at 45 + 275 = 320.
 */
#include "Classes/ViewControllers/Home/HFHomeUnlockRecordCell.h"

using namespace platform::ui;

namespace {
constexpr double kRowHeight = 40;
}  // namespace

void HFHomeUnlockRecordCell::loadNibContents() {
    setFrame({0, 0, 320, kRowHeight});
    addDot(contentView(), {22, 16, 8, 8}, "HF_home_message_dot");
    addLabels(contentView(), {45, 0, 100, kRowHeight}, {150, 0, 90, kRowHeight}, {240, 0, 70, kRowHeight}, 14,
              Color::black(), Color::black());
    bottomSeparateLineView = addLine(contentView(), {45, kRowHeight - 1, 275, 1});
}
