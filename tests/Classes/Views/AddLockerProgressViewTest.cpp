// The progress ring: its geometry, the timed fill toward a target (the tick that would overshoot
// draws nothing, the next draws the target), a lower target on the next tick, and a new frame.
#include "Classes/Views/HFAddLockerProgressView.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "tests/support/LockAppTest.h"

using namespace platform::ui;

namespace {

constexpr double kPi = std::numbers::pi;

struct Listener : HFAddLockerProgressViewDelegate {
    std::vector<double> values;
    void progressViewCurrentProgress(HFAddLockerProgressView&, double progress) override {
        values.push_back(progress);
    }
};

class AddLockerProgressViewTest : public testing_support::LockAppTest {
  protected:
    void SetUp() override {
        LockAppTest::SetUp();
        ring = HFAddLockerProgressView::create({0, 0, 100, 80});
        ring->delegate = listener;
    }
    // The arc's end angle and the dot's centre, from the arc path.
    static const Path::Element& arc(const HFAddLockerProgressView& view) {
        return view.progressLayer()->path.elements().at(0);
    }
    static const Path::Element& dot(const HFAddLockerProgressView& view) {
        const auto& elements = view.progressLayer()->path.elements();
        return elements.back();
    }

    std::shared_ptr<HFAddLockerProgressView> ring;
    std::shared_ptr<Listener> listener = std::make_shared<Listener>();
};

}  // namespace

TEST_F(AddLockerProgressViewTest, TrackAndStubAtZero) {
    // r = min(100, 80) / 2 − 2.5 / 2.
    const double r = 38.75;
    const auto& track = ring->trackLayer()->path.elements().at(0);
    EXPECT_EQ(track.kind, Path::Element::Arc);
    EXPECT_DOUBLE_EQ(track.radius, r);
    EXPECT_DOUBLE_EQ(track.start, 0);
    EXPECT_DOUBLE_EQ(track.end, 2 * kPi);
    EXPECT_EQ(ring->trackLayer()->lineWidth, 2);
    EXPECT_EQ(ring->progressLayer()->lineWidth, 2.5);
    EXPECT_EQ(ring->trackLayer()->strokeColor, Color::lightGray());
    EXPECT_EQ(ring->progressLayer()->strokeColor, Color::black());
    EXPECT_EQ(ring->progressLayer()->lineCap, LineCap::Round);

    // At 0: a 2-point stub from the top, and the dot at the top.
    const auto& stub = arc(*ring);
    EXPECT_DOUBLE_EQ(stub.radius, r);
    EXPECT_DOUBLE_EQ(stub.start, -kPi / 2);
    EXPECT_DOUBLE_EQ(stub.end, -kPi / 2 + 2 / r);
    EXPECT_TRUE(stub.clockwise);
    const auto& head = dot(*ring);
    EXPECT_DOUBLE_EQ(head.radius, 2);
    EXPECT_FALSE(head.clockwise);
    EXPECT_NEAR(head.points.front().x, 50, 1e-9);
    EXPECT_NEAR(head.points.front().y, 40 - r, 1e-9);

    ring->setTrackColor(Color::white());
    EXPECT_EQ(ring->trackLayer()->strokeColor, Color::white());
}

TEST_F(AddLockerProgressViewTest, TheFillReachesTheTargetAndALowerOneOnTheNextTick) {
    ring->setProgress(0.5);
    EXPECT_TRUE(ring->isFilling());
    for (int tick = 0; tick < 179; ++tick) ring->updateValue();
    const auto before = ring->progressLayer()->path;
    EXPECT_LT(ring->drawnValue(), 0.5);
    // Tick 180 would overshoot: nothing is drawn.
    ring->updateValue();
    EXPECT_GT(ring->drawnValue(), 0.5);
    EXPECT_EQ(ring->progressLayer()->path, before);
    // The next one draws the target exactly and stops the fill.
    ring->updateValue();
    EXPECT_EQ(ring->drawnValue(), 0.5);
    EXPECT_DOUBLE_EQ(arc(*ring).end, kPi / 2);
    EXPECT_FALSE(ring->isFilling());
    EXPECT_EQ(listener->values.size(), 181u);
    EXPECT_EQ(listener->values.back(), 0.5);

    // A lower target shows on the next tick.
    ring->setProgress(0.25);
    ring->updateValue();
    EXPECT_EQ(ring->drawnValue(), 0.25);
    EXPECT_DOUBLE_EQ(arc(*ring).end, 0);
    EXPECT_FALSE(ring->isFilling());
}

TEST_F(AddLockerProgressViewTest, HalfATurnASecondOnTheClock) {
    ring->setProgress(1);
    runFor(1.0);
    EXPECT_NEAR(ring->drawnValue(), 0.5, 0.01);
    runFor(1.1);
    EXPECT_EQ(ring->drawnValue(), 1);
    EXPECT_FALSE(ring->isFilling());
    // Without the animation the arc's stroke ends at the target at once.
    ring->setProgress(0.3, false);
    EXPECT_EQ(ring->progressLayer()->strokeEnd, 0.3);
    EXPECT_FALSE(ring->isFilling());
}

TEST_F(AddLockerProgressViewTest, ANewFrameRelaysTheLayersAtZeroAndPausesTheFill) {
    ring->setProgress(0.8);
    runFor(0.5);
    ASSERT_TRUE(ring->isFilling());
    ring->setFrame({0, 0, 60, 60});
    EXPECT_FALSE(ring->isFilling());
    EXPECT_EQ(ring->trackLayer()->frame(), (Rect{0, 0, 60, 60}));
    EXPECT_DOUBLE_EQ(ring->trackLayer()->path.elements().at(0).radius, 28.75);
    EXPECT_DOUBLE_EQ(arc(*ring).end, -kPi / 2 + 2 / 28.75);
    ring->setProgress(0.8);
    EXPECT_TRUE(ring->isFilling());
}
