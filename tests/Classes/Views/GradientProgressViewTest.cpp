// The older flow's gradient ring: its layers built once, the tick fill told value by value up to and
// past 1, the gradient stopping at 1 and turning again below it, its colours and locations, and a new
// frame that redraws nothing.
#include "Classes/Views/AddLockerProgressView.h"

#include <numbers>
#include <thread>
#include <vector>

#include "tests/support/LockAppTest.h"

using namespace platform::ui;

namespace {

// Keeps the values in the order they were told, so a test can check their number, their growth and
// the last one.
struct GradientRingListener : AddLockerProgressViewDelegate {
    std::vector<double> values;
    void progressViewCurrentProgress(AddLockerProgressView&, double progress) override {
        values.push_back(progress);
    }
};

class GradientProgressViewTest : public testing_support::LockAppTest {
  protected:
    void SetUp() override {
        LockAppTest::SetUp();
        // The sides differ on purpose to the radius check: the shorter one, 80, decides the ring's
        // size.
        ring = AddLockerProgressView::create({0, 0, 100, 80});
    }
    // The gradient counts as turning while the rotation is attached to its layer under this key.
    bool turning() const { return ring->trackGradientLayer()->animationForKey("rotate-layer") != nullptr; }

    std::shared_ptr<AddLockerProgressView> ring;
    // Not attached in SetUp, because having a delegate changes how setProgress works: with one the
    // ring fills by ticks, without one the arc goes straight to its end.
    std::shared_ptr<GradientRingListener> listener = std::make_shared<GradientRingListener>();
};

}  // namespace

TEST_F(GradientProgressViewTest, TheLayersAreBuiltOnceWithTheArcMaskingATurningGradient) {
    const double pi = std::numbers::pi;
    const auto track = ring->trackLayer();
    const auto arc = ring->progressLayer();
    ASSERT_EQ(ring->layer()->sublayers().size(), 2u);
    EXPECT_EQ(ring->layer()->sublayers()[0], track);
    EXPECT_EQ(ring->layer()->sublayers()[1], ring->gradientContainer());
    // The arc is not a sublayer but the container's mask, so the gradient shows only where the arc
    // is stroked.
    EXPECT_EQ(ring->gradientContainer()->mask(), arc);
    EXPECT_EQ(ring->gradientContainer()->sublayers().at(0), ring->trackGradientLayer());

    // r = min(100, 80) / 2 − 2 / 2: the track from 0 clockwise, the arc from the top.
    const auto& circle = track->path.elements().at(0);
    EXPECT_DOUBLE_EQ(circle.radius, 39);
    EXPECT_DOUBLE_EQ(circle.start, 0);
    EXPECT_DOUBLE_EQ(circle.end, 2 * pi);
    const auto& top = arc->path.elements().at(0);
    // From -pi/2 to 3pi/2 is one full turn, so strokeEnd is directly the share of the ring that is
    // filled: 0.25 would end a quarter turn clockwise from the top.
    EXPECT_DOUBLE_EQ(top.start, -pi / 2);
    EXPECT_DOUBLE_EQ(top.end, 3 * pi / 2);
    EXPECT_TRUE(top.clockwise);
    EXPECT_EQ(arc->strokeEnd, 0);
    EXPECT_EQ(track->strokeColor, Color::lightGray());
    // In a mask only opacity counts. The opaque stroke lets the gradient through, and the clear
    // fill keeps the inside of the ring out.
    EXPECT_EQ(arc->strokeColor, Color::black());
    EXPECT_EQ(arc->fillColor, Color::clear());
    EXPECT_EQ(arc->lineCap, LineCap::Round);
    EXPECT_EQ(arc->lineJoin, LineJoin::Round);
    EXPECT_EQ(track->lineWidth, 2);

    const auto gradient = ring->trackGradientLayer();
    EXPECT_EQ(gradient->startPoint, (Point{0, 0}));
    EXPECT_EQ(gradient->endPoint, (Point{1, 1}));
    auto rotation = std::dynamic_pointer_cast<BasicAnimation>(gradient->animationForKey("rotate-layer"));
    ASSERT_TRUE(rotation);
    EXPECT_EQ(rotation->keyPath, "transform.rotation.z");
    EXPECT_EQ(std::get<double>(rotation->fromValue), 0);
    // The angle has passed through a float, about 6.2831855 instead of 6.2831853, so the expected
    // value is narrowed the same way for an exact comparison.
    EXPECT_EQ(std::get<double>(rotation->toValue), static_cast<double>(static_cast<float>(2 * pi)));
    EXPECT_EQ(rotation->duration, 2.5);
    EXPECT_TRUE(rotation->isEndless());
    EXPECT_FALSE(ring->isTicking());

    // Woken from a nib, it builds again on the same layers.
    ring->awakeFromNib();
    EXPECT_EQ(ring->layer()->sublayers().size(), 2u);
    EXPECT_EQ(ring->trackLayer(), track);
    EXPECT_EQ(ring->progressLayer(), arc);
    EXPECT_EQ(ring->trackGradientLayer(), gradient);
}

TEST_F(GradientProgressViewTest, TheFillTellsEveryValuePastOneThenSettlesAndTakesALowerTargetAtOnce) {
    ring->delegate = listener;
    ring->setProgress(1);
    EXPECT_TRUE(ring->isTicking());
    // Ticks are made by hand here, so the count is exact and no clock is involved.
    for (int tick = 0; tick < 360; ++tick) ring->updateValue();
    ASSERT_EQ(listener->values.size(), 360u);
    // The fill starts at 0 and adds its step before it tells the delegate, so 0 itself is not
    // reported.
    EXPECT_EQ(listener->values.front(), AddLockerProgressView::kTickStep);
    for (std::size_t i = 1; i < listener->values.size(); ++i)
        ASSERT_GT(listener->values[i], listener->values[i - 1]);
    // The step is slightly over 1/360, so 360 of them overshoot 1 by about 0.000000024. The arc
    // and the delegate get the overshoot too, and a listener must accept values just above 1.
    EXPECT_NEAR(ring->drawnValue(), 1.000000024, 1e-9);
    EXPECT_GT(ring->drawnValue(), 1);
    EXPECT_EQ(ring->progressLayer()->strokeEnd, ring->drawnValue());
    // The rotation is already gone although the ticks go on: passing 1 stops the gradient, and
    // settling stops the ticks.
    EXPECT_FALSE(turning());
    EXPECT_TRUE(ring->isTicking());

    // Tick 361 finds the drawn value beyond the target, sets it to exactly 1, tells that once more
    // and ends the ticking.
    ring->updateValue();
    EXPECT_EQ(ring->drawnValue(), 1);
    EXPECT_EQ(listener->values.size(), 361u);
    EXPECT_EQ(listener->values.back(), 1);
    EXPECT_FALSE(ring->isTicking());
    EXPECT_TRUE(ring->trackGradientLayer()->animationKeys().empty());

    // A lower target: one tick, one call, and the gradient turns again.
    ring->setProgress(0.4);
    EXPECT_TRUE(ring->isTicking());
    // The drawn 1 is above 0.4, so the same settling step applies: there is no fill backwards,
    // just a jump to the target and call number 362.
    ring->updateValue();
    EXPECT_EQ(ring->drawnValue(), 0.4);
    EXPECT_EQ(listener->values.size(), 362u);
    EXPECT_FALSE(ring->isTicking());
    EXPECT_TRUE(turning());
}

TEST_F(GradientProgressViewTest, OnTheClockTheFillTakesTwoSecondsToAWholeTurn) {
    ring->delegate = listener;
    ring->setProgress(1);
    runFor(1.0);
    // 360 ticks in two seconds make 180 in one, about 0.5. The tolerance of 0.01 allows for some
    // three ticks more or less.
    EXPECT_NEAR(ring->drawnValue(), 0.5, 0.01);
    // 2.1 seconds in all leaves room for the extra tick that settles the value on 1.
    runFor(1.1);
    EXPECT_EQ(ring->drawnValue(), 1);
    EXPECT_FALSE(ring->isTicking());
}

TEST_F(GradientProgressViewTest, WithoutADelegateOrAnimationTheArcEndsAtTheTargetWithoutTicks) {
    ring->setProgress(0.7);
    EXPECT_FALSE(ring->isTicking());
    EXPECT_EQ(ring->progressLayer()->speed, 0.6);
    EXPECT_EQ(ring->progressLayer()->strokeEnd, 0.7);
    // The drawn value is moved by ticks alone, so it stays 0 while the arc already ends at 0.7.
    EXPECT_EQ(ring->drawnValue(), 0);

    ring->delegate = listener;
    // The false turns the animation off, and that alone is enough to avoid ticks, even with a
    // delegate attached.
    ring->setProgress(1, false);
    EXPECT_EQ(ring->progressLayer()->strokeEnd, 1);
    EXPECT_FALSE(ring->isTicking());
    EXPECT_FALSE(turning());
    ring->setProgress(0.2, false);
    // A target below 1 attaches the rotation again after the full ring had removed it.
    EXPECT_TRUE(turning());
    EXPECT_TRUE(listener->values.empty());

    // From another thread the update waits for the main loop.
    std::thread([&] { ring->setProgress(0.9, false); }).join();
    // The thread has been joined, so its call is over, yet the arc still has the old end: the call
    // only queued the change. The runFor(0) below lets the main loop carry it out.
    EXPECT_EQ(ring->progressLayer()->strokeEnd, 0.2);
    runFor(0);
    EXPECT_EQ(ring->progressLayer()->strokeEnd, 0.9);
}

TEST_F(GradientProgressViewTest, ColoursAndTheirLocations) {
    EXPECT_EQ(ring->trackGradientLayer()->colors,
              (std::vector<Color>{Color::rgb(1, 0, 0), Color::rgb(0, 1, 0), Color::rgb(0, 0, 1)}));
    EXPECT_EQ(ring->trackGradientLayer()->locations, (std::vector<double>{0, 0.5, 1}));

    const auto gradient = ring->trackGradientLayer();
    ring->setColors({Color::white()});
    // A single colour is doubled, since a gradient needs two ends, and the locations become 0 and
    // 1.
    EXPECT_EQ(ring->colors(), (std::vector<Color>{Color::white(), Color::white()}));
    // The same layer is recoloured, so pointers to it and its rotation stay valid.
    EXPECT_EQ(ring->trackGradientLayer(), gradient);
    EXPECT_EQ(gradient->colors, ring->colors());
    EXPECT_EQ(gradient->locations, (std::vector<double>{0, 1}));

    const std::vector<Color> four{Color::black(), Color::gray(), Color::white(), Color::lightGray()};
    ring->setColors(four);
    EXPECT_EQ(gradient->colors, four);
    // Colour i of n sits at i / (n - 1), which for four colours gives thirds.
    EXPECT_EQ(gradient->locations, (std::vector<double>{0, 1.0 / 3, 2.0 / 3, 1}));
    // An empty list does not clear the gradient: it has three colours again, evenly placed.
    ring->setColors({});
    EXPECT_EQ(gradient->colors.size(), 3u);
    EXPECT_EQ(ring->gradientLocations(), (std::vector<double>{0, 0.5, 1}));
}

TEST_F(GradientProgressViewTest, ANewFrameMovesTheLayersAndRedrawsNothing) {
    ring->setProgress(0.5, false);
    const auto trackPath = ring->trackLayer()->path;
    const auto arcPath = ring->progressLayer()->path;
    ring->setFrame({10, 10, 60, 60});
    // The layers take the new size but start at 0, 0, as their frames are in the ring's own
    // coordinates and not in its parent's.
    for (const auto& layer : std::vector<LayerPtr>{ring->trackLayer(), ring->progressLayer(),
                                                   ring->gradientContainer(), ring->trackGradientLayer()})
        EXPECT_EQ(layer->frame(), (Rect{0, 0, 60, 60}));
    // A redraw for 60 by 60 would give a radius of 30 - 1 = 29; the paths keep the 39 of the first
    // size.
    EXPECT_EQ(ring->trackLayer()->path, trackPath);
    EXPECT_EQ(ring->progressLayer()->path, arcPath);
    EXPECT_EQ(ring->progressLayer()->strokeEnd, 0.5);
}
