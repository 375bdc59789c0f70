/*
 * Checks the arithmetic of view geometry with exact numbers: converting points between views, hit
 * testing, resizing with the superview, rectangle and transform operations, and observers of a
 * view's bounds. The views are built by hand and joined into small trees without a window, so each
 * expected value follows from the frames given in the same test.
 */
#include "tests/Platform/UIKit/UIKitTest.h"

using namespace uikit_test;

TEST(GeometryTest, ConversionFollowsBoundsOriginsAndTransforms) {
    auto root = View::create({0, 0, 320, 568});
    auto scroll = View::create({0, 64, 320, 400});
    scroll->setBounds({0, 100, 320, 400});  // scrolled down by 100
    auto cell = View::create({10, 150, 100, 40});
    root->addSubview(scroll);
    scroll->addSubview(cell);
    // The scroll view's bounds origin is subtracted and its frame origin added: y = 150 - 100 + 64
    // = 114.
    EXPECT_EQ(cell->convertPointTo({0, 0}, root.get()), (Point{10, 114}));
    EXPECT_EQ(cell->convertPointFrom({10, 114}, root.get()), (Point{0, 0}));
    EXPECT_EQ(root->hitTest({20, 120}), cell);

    cell->setTransform(AffineTransform::scale(2, 2));
    // Scaling works about the centre (60, 170), so the doubled size of 200 by 80 starts at 60 -
    // 100 and 170 - 40.
    EXPECT_EQ(cell->frame(), (Rect{-40, 130, 200, 80}));
    EXPECT_EQ(root->hitTest({5, 600}), nullptr);  // outside every view
    // x = 150 is hit only because of the scale: the cell now reaches 160 in the root, where
    // unscaled it ended at 110.
    EXPECT_EQ(root->hitTest({150, 134}), cell);   // the centre stays where it was
}

TEST(GeometryTest, AutoresizingFollowsTheSuperview) {
    auto parent = View::create({0, 0, 320, 480});
    auto bar = View::create({0, 431, 320, 49});
    bar->autoresizingMask = FlexibleWidth | FlexibleTopMargin;
    auto fill = View::create({0, 0, 320, 480});
    fill->autoresizingMask = FlexibleWidth | FlexibleHeight;
    parent->addSubview(bar);
    parent->addSubview(fill);
    parent->setFrame({0, 0, 375, 667});
    // The parent grows by 187, all of which goes to the flexible top margin: 431 + 187 = 618, with
    // the height kept.
    EXPECT_EQ(bar->frame(), (Rect{0, 618, 375, 49}));
    EXPECT_EQ(fill->frame(), (Rect{0, 0, 375, 667}));
}

TEST(GeometryTest, RectsAndTransforms) {
    Rect r{10, 10, 100, 50};
    // Insets run top, left, bottom, right: the 10s narrow the width, the 5s the height.
    EXPECT_EQ(r.inset({5, 10, 5, 10}), (Rect{20, 15, 80, 40}));
    EXPECT_EQ(r.intersection({50, 0, 100, 20}), (Rect{50, 10, 60, 10}));
    EXPECT_TRUE(r.intersection({200, 200, 1, 1}).isEmpty());
    auto t = AffineTransform::translation(10, 0).concat(AffineTransform::scale(2, 2));
    // The translation applies first: (1 + 10) * 2 = 22. The other order would give 12.
    EXPECT_EQ(t.apply(Point{1, 1}), (Point{22, 2}));
    EXPECT_EQ(t.inverted().apply(Point{22, 2}), (Point{1, 1}));
}

TEST(GeometryTest, BoundsObserversFollowAView) {
    // A busy cover that follows the size of the view it covers, and keeps its indicator centred.
    auto base = View::create({0, 0, 320, 480});
    auto cover = View::create(base->bounds());
    auto indicator = View::create({0, 0, 50, 50});
    indicator->setCenter(cover->center());
    cover->addSubview(indicator);
    base->addSubview(cover);
    // The base keeps the callback, so a weak pointer stops the callback from owning the cover.
    std::weak_ptr<View> weakCover = cover;
    int id = base->observeBounds([weakCover](const Rect&, const Rect& now) {
        auto c = weakCover.lock();
        c->setFrame({0, 0, now.width(), now.height()});
        // Runs after the frame is set, because the centre is taken from the cover's new bounds.
        c->subviews().front()->setCenter(c->bounds().center());
    });
    EXPECT_EQ(indicator->frame(), (Rect{135, 215, 50, 50}));
    base->setBounds({0, 0, 480, 320});
    EXPECT_EQ(cover->frame(), (Rect{0, 0, 480, 320}));
    EXPECT_EQ(indicator->center(), (Point{240, 160}));
    base->removeBoundsObserver(id);
    base->setBounds({0, 0, 100, 100});
    // With the observer removed, the cover keeps its last size.
    EXPECT_EQ(cover->frame(), (Rect{0, 0, 480, 320}));
}
