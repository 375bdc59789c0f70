/*
 * Checks the refresh header's picture: which frame a pull shows, and when the picture spins. The
 * fixture puts a header into a 320 by 480 table, and the refresh block it passes counts its runs.
 * Tests drive the header by setting the pull directly, by sending touches to the table, or by
 * starting the refresh in code. They then read the result back from the image's name and from the
 * animation held under the key "rotationAnimation".
 */
#include "Classes/Views/QVRefreshGifHeader.h"

#include "tests/support/LockAppTest.h"

using namespace platform::ui;

class QVRefreshGifHeaderTest : public testing_support::LockAppTest {
  protected:
    void SetUp() override {
        LockAppTest::SetUp();
        table = TableView::create({0, 0, 320, 480});
        header = QVRefreshGifHeader::headerWithRefreshingBlock([this] { ++runs; });
        table->addRefreshControl(header);
        table->layoutIfNeeded();
        header->layoutIfNeeded();
    }
    std::string shownFrame() {
        auto image = header->animationImageView()->image;
        return image ? image->name() : "(none)";
    }
    bool spinning() {
        return header->animationImageView()->layer()->animationForKey("rotationAnimation") != nullptr;
    }

    TableViewPtr table;
    std::shared_ptr<QVRefreshGifHeader> header;
    int runs = 0;
};

TEST_F(QVRefreshGifHeaderTest, TheBoxSitsAt44FromTheLeftAndBottom) {
    // The box's top lies 44 above the header's bottom: 54 - 44 = 10 here, and 80 - 44 = 36 once
    // the header is 80 high.
    EXPECT_EQ(header->animationBgImageView()->frame(), (Rect{44, 10, 30, 30}));  // height 54
    EXPECT_EQ(header->animationImageView()->frame(), (Rect{0, 0, 30, 30}));
    EXPECT_EQ(header->animationImageView()->superview(), header->animationBgImageView());
    header->setFrame({0, -80, 320, 80});
    header->layoutIfNeeded();
    EXPECT_EQ(header->animationBgImageView()->frame(), (Rect{44, 36, 30, 30}));
}

TEST_F(QVRefreshGifHeaderTest, ThePullPicksTheFrame) {
    struct Case {
        double percent;
        const char* frame;
    };
    // A negative pull is clamped to no pull before it picks a frame.
    for (auto c : {Case{0, "tavelaRefresh1"}, Case{0.5, "tavelaRefresh12"}, Case{0.99, "tavelaRefresh23"},
                   Case{1.0, "tavelaRefresh23"}, Case{3.0, "tavelaRefresh23"}, Case{-0.5, "tavelaRefresh1"},
                   Case{-1e300, "tavelaRefresh1"}, Case{1e300, "tavelaRefresh23"}}) {
        // The expected names fit the whole part of percent × 23, plus one, held within 1 to 23:
        // 0.5 gives 11.5 and so frame 12, while 1.0 would give 24 and is held at 23.
        header->setPullingPercent(c.percent);
        EXPECT_EQ(shownFrame(), c.frame) << c.percent;
    }
    EXPECT_EQ(header->images().size(), 23u);
}

TEST_F(QVRefreshGifHeaderTest, PullingBackWalksTheFramesBackwards) {
    Touch t;
    t.previousWindowLocation = {0, 100};
    t.windowLocation = {0, 127};  // 27 of 54 points
    table->touchesMoved({t});
    EXPECT_EQ(shownFrame(), "tavelaRefresh12");
    t.windowLocation = {0, 90};  // 10 back up
    table->touchesMoved({t});
    // 17 / 54 × 23 is 7.24, so seven frames are passed and the eighth shows.
    EXPECT_EQ(shownFrame(), "tavelaRefresh8");  // 17 / 54 of 23 frames
    EXPECT_FALSE(spinning());
}

TEST_F(QVRefreshGifHeaderTest, ItSpinsFromThePullThroughTheRefreshAndStopsWhenIdle) {
    Touch t;
    t.previousWindowLocation = {0, 100};
    // 70 points are more than the header's 54, which takes the state to Pulling.
    t.windowLocation = {0, 170};
    table->touchesMoved({t});
    EXPECT_EQ(header->state(), RefreshState::Pulling);
    EXPECT_TRUE(spinning()) << "the spin starts before the finger lifts";
    // Holding this pointer keeps the first animation alive, so the later comparison really tells a
    // restarted spin from the old one.
    auto pullSpin = header->animationImageView()->layer()->animationForKey("rotationAnimation");
    EXPECT_EQ(pullSpin->duration, 1);
    EXPECT_TRUE(pullSpin->isEndless());
    // The end angle went through a float, so it must be compared with 2π rounded the same way; the
    // plain double differs.
    EXPECT_EQ(std::get<double>(std::static_pointer_cast<BasicAnimation>(pullSpin)->toValue),
              static_cast<double>(static_cast<float>(2 * M_PI)));

    table->touchesEnded({t});
    EXPECT_EQ(header->state(), RefreshState::Refreshing);
    EXPECT_TRUE(spinning());
    EXPECT_NE(header->animationImageView()->layer()->animationForKey("rotationAnimation"), pullSpin)
        << "restarted on entering refreshing";
    runFor(100);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(spinning());

    header->endRefreshing();
    EXPECT_FALSE(spinning());
    EXPECT_EQ(shownFrame(), "tavelaRefresh1");
}

TEST_F(QVRefreshGifHeaderTest, BegunByCodeItShowsTheLastFrameAndSpins) {
    header->beginRefreshing();
    EXPECT_EQ(shownFrame(), "tavelaRefresh23");
    EXPECT_TRUE(spinning());
    runFor(0);
    EXPECT_EQ(runs, 1);
}

TEST_F(QVRefreshGifHeaderTest, OtherStatesLeaveThePictureAlone) {
    header->beginRefreshing();
    // A pull of 0 would pick the first frame in the idle state, as the cases above show.
    header->setPullingPercent(0);
    EXPECT_EQ(shownFrame(), "tavelaRefresh23");
}
