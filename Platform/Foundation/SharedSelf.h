#pragma once
// The base of objects held by shared pointers that hand themselves out as one of their classes:
// `selfAs<T>()` strongly (a delegate, a target), `weakAs<T>()` weakly (what a callback that may
// outlive the object captures: `[weak = weakAs<MyScreen>()] { if (auto self = weak.lock()) ... }`).

#include <memory>

namespace platform {

template <class Base>
class SharedSelf : public std::enable_shared_from_this<Base> {
  public:
    template <class T>
    std::shared_ptr<T> selfAs() {
        return std::dynamic_pointer_cast<T>(this->shared_from_this());
    }
    // Empty when the object is not held by a shared pointer (yet).
    template <class T>
    std::weak_ptr<T> weakAs() {
        return std::dynamic_pointer_cast<T>(this->weak_from_this().lock());
    }
};

}  // namespace platform
