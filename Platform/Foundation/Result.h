#pragma once
// The one completion shape: a value, or the error that stopped it; never both, never neither.
//
//   void load(std::function<void(platform::Result<Profile>)> done) {
//       if (!ready) return done(platform::Failure{makeError(1, "app", "未登录")});
//       done(Profile{...});
//   }
//   load([](platform::Result<Profile> profile) {
//       if (!profile) return show(profile.error()->localizedDescription());
//       use(*profile);
//   });

#include <cassert>
#include <concepts>
#include <optional>
#include <type_traits>
#include <utility>

#include "Platform/Foundation/Error.h"

namespace platform {

// Spells a failure where the value type could also be made from the error (json can be made from
// almost anything).
struct Failure {
    ErrorPtr error;
};

template <class T>
class Result {
  public:
    template <class U = T>
        requires(std::constructible_from<T, U &&> && !std::convertible_to<U &&, ErrorPtr> &&
                 !std::same_as<std::remove_cvref_t<U>, Failure> &&
                 !std::same_as<std::remove_cvref_t<U>, Result>)
    Result(U&& value) : value_(std::forward<U>(value)) {}
    template <class E>
        requires(std::convertible_to<E &&, ErrorPtr> && !std::same_as<std::remove_cvref_t<E>, std::nullptr_t>)
    Result(E&& error) : Result(Failure{std::forward<E>(error)}) {}
    Result(Failure failure) : error_(std::move(failure.error)) {
        if (!error_) error_ = makeError(0, "platform.Result", "unknown failure");
    }

    bool ok() const { return !error_; }
    explicit operator bool() const { return ok(); }
    const ErrorPtr& error() const { return error_; }

    const T& value() const& { return check(), *value_; }
    T& value() & { return check(), *value_; }
    T&& value() && { return check(), std::move(*value_); }
    const T& operator*() const& { return value(); }
    T& operator*() & { return value(); }
    const T* operator->() const { return &value(); }
    T* operator->() { return &value(); }
    // The value, or `fallback` after a failure.
    T valueOr(T fallback) const& { return ok() ? *value_ : std::move(fallback); }

  private:
    void check() const { assert(ok() && "the value of a failed result"); }
    std::optional<T> value_;
    ErrorPtr error_;
};

// Done, or the error that stopped it.
template <>
class Result<void> {
  public:
    Result() = default;
    template <class E>
        requires(std::convertible_to<E &&, ErrorPtr> && !std::same_as<std::remove_cvref_t<E>, std::nullptr_t>)
    Result(E&& error) : Result(Failure{std::forward<E>(error)}) {}
    Result(Failure failure) : error_(std::move(failure.error)) {
        if (!error_) error_ = makeError(0, "platform.Result", "unknown failure");
    }

    bool ok() const { return !error_; }
    explicit operator bool() const { return ok(); }
    const ErrorPtr& error() const { return error_; }

  private:
    ErrorPtr error_;
};

using Status = Result<void>;

}  // namespace platform
