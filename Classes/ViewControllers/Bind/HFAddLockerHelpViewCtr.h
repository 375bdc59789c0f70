#pragma once
// "添加门锁", the first page of adding a lock: what to check before the search, what to read, and the
// start button "开始添加", which opens the lock search. HFAddGatewayViewCtr is the same page under
// another class name, opening the same search. The gateway guide (HFAddGatewayHelpViewCtr) is this
// page with its own texts and search (page()).

#include <memory>
#include <string>
#include <vector>

#include "Classes/Views/HFPartsListViewController.h"
#include "Platform/UIKit/UIKit.h"

class HFAddLockerHelpViewCtr : public HFPartsListViewController {
  public:
    static constexpr const char* kTitle = "添加门锁";
    static constexpr const char* kStartTitle = "开始添加";

    LOCKAPP_SCREEN(HFAddLockerHelpViewCtr);

    // What the page shows and opens.
    struct Page {
        const char* title;
        double heights[3];
        const char* helpTitle;
        std::vector<const char*> helpLines;
        const char* readTitle;
        std::vector<const char*> readLines;
        const char* searchClass;
    };
    virtual const Page& page() const;

    void viewDidLoad() override;

    void startButtonClicked(platform::ui::Control&);
    void leftBarAction(platform::ui::Control&) override;
    void buttonClicked(platform::ui::Control& sender) override { leftBarAction(sender); }

    platform::ui::ImageViewPtr navBarVIew;
    // The three parts of the list, 236, 264 and 80 points high.
    platform::ui::ViewPtr addLockHelpView, addLockReadView, startBindButtonBgView;
    platform::ui::MaterialButtonPtr startButton;
};
