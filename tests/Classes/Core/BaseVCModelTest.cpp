// A view model's weak reference to its screen.

#include <gtest/gtest.h>

#include "Classes/Core/BaseVCModel.h"

namespace {
// A stand-in screen: a handle of the screen type that owns an int, never dereferenced.
std::shared_ptr<platform::ui::ViewController> fakeScreen(const std::shared_ptr<int>& owner) {
    return {owner, reinterpret_cast<platform::ui::ViewController*>(owner.get())};
}
}  // namespace

TEST(BaseVCModelTest, AbsentScreenIsIgnoredAndReferenceIsWeak) {
    BaseVCModel model;
    EXPECT_FALSE(model.currentViewController());
    auto owner = std::make_shared<int>(1);
    auto screen = fakeScreen(owner);
    model.setCurrentViewController(screen);
    EXPECT_EQ(model.currentViewController(), screen);
    model.setCurrentViewController(nullptr);
    EXPECT_EQ(model.currentViewController(), screen);

    auto otherOwner = std::make_shared<int>(2);
    auto other = fakeScreen(otherOwner);
    model.setCurrentViewController(other);
    EXPECT_EQ(model.currentViewController(), other);

    other.reset();
    otherOwner.reset();
    EXPECT_FALSE(model.currentViewController());
}
