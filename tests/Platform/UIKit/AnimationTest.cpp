/*
 * Runs view and layer animations on the test loop and checks what they leave behind and whom they
 * tell. A test starts an animation, moves time on with runFor where the timing matters, and then
 * reads the model value, the layer's animation keys and the completion or delegate calls. A finish
 * arrives from the loop as true, while removal or replacement reports false from within the call
 * that causes it.
 */
#include "tests/Platform/UIKit/UIKitTest.h"

using namespace uikit_test;

class AnimationTest : public UIKitTest {};

TEST_F(AnimationTest, AFadeCompletesAfterTwoVirtualSeconds) {
    auto v = View::create({0, 0, 10, 10});
    bool done = false, finished = false;
    View::animate(
        2.0, [&] { v->setAlpha(0); }, [&](bool f) { done = true, finished = f; });
    EXPECT_EQ(v->alpha(), 0);  // the model takes the end value at once
    EXPECT_EQ(v->layer()->animationKeys(), std::vector<std::string>{"opacity"});
    auto anim = std::dynamic_pointer_cast<BasicAnimation>(v->layer()->animationForKey("opacity"));
    ASSERT_TRUE(anim);
    EXPECT_EQ(anim->duration, 2.0);
    // The start value is the alpha the view had before the block ran: 1.0, which is the default
    // here because nothing set it earlier.
    EXPECT_EQ(std::get<double>(anim->fromValue), 1.0);
    runFor(1.9);
    EXPECT_FALSE(done);
    runFor(0.1);
    EXPECT_TRUE(done);
    EXPECT_TRUE(finished);
    EXPECT_TRUE(v->layer()->animationKeys().empty());
}

TEST_F(AnimationTest, DelayAndSeveralPropertiesCompleteOnce) {
    auto v = View::create({0, 0, 10, 10});
    int completions = 0;
    View::animate(
        0.3,
        [&] {
            v->setFrame({0, 100, 20, 20}), v->setTransform(AffineTransform::scale(2, 2));
        },
        [&](bool) { ++completions; }, 0.5);
    // Delay and duration add up: 0.5 + 0.3 = 0.8 seconds. 0.79 stops just short of that and the
    // next 0.01 reaches it. The frame and the transform change together but share one completion.
    runFor(0.79);
    EXPECT_EQ(completions, 0);
    runFor(0.01);
    EXPECT_EQ(completions, 1);
}

TEST_F(AnimationTest, RemovedAnimationsCompleteUnfinished) {
    auto v = View::create({0, 0, 10, 10});
    std::optional<bool> finished;
    View::animate(
        1.0,
        [&] {
            v->setCenter({50, 50});
        },
        [&](bool f) { finished = f; });
    v->layer()->removeAllAnimations();
    // This asks whether the optional holds a value, that is, whether the completion ran at all. No
    // runFor comes before it, so the call must happen inside removeAllAnimations.
    ASSERT_TRUE(finished);
    EXPECT_FALSE(*finished);
}

TEST_F(AnimationTest, ABlockWithoutChangesStillCompletesOnTheLoop) {
    bool done = false;
    View::animate(
        2.0, [] {}, [&](bool) { done = true; });
    EXPECT_FALSE(done);
    // Zero seconds is enough because nothing was animated: the 2.0 duration is not waited for, yet
    // the completion still goes through the loop and not through the animate call.
    runFor(0);
    EXPECT_TRUE(done);
}

class StopRecorder : public AnimationDelegate {
  public:
    std::vector<std::pair<std::string, bool>> stops;
    void animationDidStop(Animation& a, bool finished) override { stops.emplace_back(a.keyPath, finished); }
};

TEST_F(AnimationTest, LayerAnimationsGroupsAndEndlessRotation) {
    auto layer = Layer::create();
    auto delegate = std::make_shared<StopRecorder>();
    auto group = std::make_shared<AnimationGroup>();
    group->duration = 0.5;
    group->animations = {BasicAnimation::make("opacity", 0.0, 1.0),
                         BasicAnimation::make("transform.scale", 1.2, 1.0)};
    group->fillMode = FillMode::Forwards;
    // Together with the Forwards fill mode this keeps the group under its key after it has ended,
    // so it is still listed once the delegate has been told.
    group->removedOnCompletion = false;
    group->delegate = delegate;
    layer->addAnimation(group, "showAnimation");

    auto spin = BasicAnimation::make("transform.rotation.z", 0.0, 2 * M_PI, 1.0);
    spin->repeatCount = Animation::kForever;
    layer->addAnimation(spin, "rotation");

    runFor(0.5);
    // A group has an empty keyPath, hence the "" in the record; "showAnimation" is the key it was
    // added under, which is a separate thing.
    EXPECT_EQ(delegate->stops, (std::vector<std::pair<std::string, bool>>{{"", true}}));
    // Held at its end value; the endless rotation goes on.
    EXPECT_EQ(layer->animationKeys(), (std::vector<std::string>{"showAnimation", "rotation"}));
    runFor(3600);
    EXPECT_TRUE(layer->animationForKey("rotation"));
    layer->removeAnimation("rotation");
    EXPECT_EQ(layer->animationKeys(), std::vector<std::string>{"showAnimation"});
}

TEST_F(AnimationTest, AddingUnderAKeyInUseStopsTheEarlierAnimation) {
    auto layer = Layer::create();
    auto delegate = std::make_shared<StopRecorder>();
    auto first = BasicAnimation::make("opacity", 0.0, 1.0, 1.0);
    first->delegate = delegate;
    layer->addAnimation(first, "fade");
    layer->addAnimation(BasicAnimation::make("opacity", 1.0, 0.0, 1.0), "fade");
    // The stop is recorded by the second addAnimation itself, with no loop time in between, and as
    // unfinished.
    EXPECT_EQ(delegate->stops, (std::vector<std::pair<std::string, bool>>{{"opacity", false}}));
}
