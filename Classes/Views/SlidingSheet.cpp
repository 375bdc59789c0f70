#include "Classes/Views/SlidingSheet.h"

using namespace platform::ui;

namespace sliding_sheet {

bool isShown(const View& sheet, const View& over) {
    return sheet.superview().get() == &over && sheet.frame().maxY() == over.bounds().height();
}

void slideIn(const ViewPtr& sheet, const ViewPtr& over, double seconds) {
    const auto bounds = over->bounds();
    const double height = sheet->frame().height();
    sheet->setFrame({0, bounds.height(), bounds.width(), height});
    over->addSubview(sheet);
    View::animate(seconds, [sheet, bounds, height] {
        sheet->setFrame({0, bounds.height() - height, bounds.width(), height});
    });
}

void slideOut(const ViewPtr& sheet, double seconds) {
    auto over = sheet->superview();
    if (!over) return;
    const auto bounds = over->bounds();
    const double height = sheet->frame().height();
    View::animate(
        seconds,
        [sheet, bounds, height] {
            sheet->setFrame({0, bounds.height(), bounds.width(), height});
        },
        // The sheet's own layer holds this until the slide ends: held strongly, a screen closed while
        // its sheet slides down would never be freed.
        [weakSheet = std::weak_ptr<View>(sheet), weakOver = std::weak_ptr<View>(over)](bool) {
            auto sheet = weakSheet.lock();
            auto shownIn = weakOver.lock();
            // Slid in again before the slide down ended: it stays.
            if (!sheet || (shownIn && isShown(*sheet, *shownIn))) return;
            sheet->removeFromSuperview();
        });
}

}  // namespace sliding_sheet
