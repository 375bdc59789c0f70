#pragma once
// The base of the view models: a weak reference to the screen that owns the model; the model hands
// itself out with selfAs<T>() and, to callbacks that may outlive it, weakAs<T>().

#include <memory>

#include "Platform/Foundation/SharedSelf.h"

namespace platform::ui {
class ViewController;
}

class BaseVCModel : public platform::SharedSelf<BaseVCModel> {
  public:
    virtual ~BaseVCModel() = default;

    // The owning screen, or null once it has gone.
    std::shared_ptr<platform::ui::ViewController> currentViewController() const {
        return currentViewController_.lock();
    }
    // An absent screen is ignored: the reference is only ever replaced by another screen.
    void setCurrentViewController(const std::shared_ptr<platform::ui::ViewController>& screen) {
        if (screen) currentViewController_ = screen;
    }

  private:
    std::weak_ptr<platform::ui::ViewController> currentViewController_;
};
