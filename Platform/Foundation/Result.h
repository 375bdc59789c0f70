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
#include <string>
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

// Done when `error` is null, else that failure (a null error given to Status itself is an unknown
// failure).
inline Status statusOf(ErrorPtr error) { return error ? Status(std::move(error)) : Status(); }

// A failure with nothing to show: the work was cancelled, not sent, or found nothing to answer with.
// Callers test it with `quiet()` and say nothing. Its description is empty, as a failure without a
// text of its own; `why` is for logs and debugging only.
//
//   if (!lock) return done(platform::quietError("no lock"));
//   ...
//   if (!result && !platform::quiet(result)) show(result.error()->localizedDescription());
inline constexpr const char* kQuietDomain = "platform.Quiet";
struct QuietError : Error {
    std::string why;
};
inline ErrorPtr quietError(std::string why) {
    auto error = std::make_shared<QuietError>();
    error->domain = kQuietDomain;
    error->why = std::move(why);
    return error;
}
inline bool quiet(const ErrorPtr& error) { return error && error->domain == kQuietDomain; }
template <class T>
bool quiet(const Result<T>& result) {
    return !result && quiet(result.error());
}
// The error a failure has to tell (to a log, a screen): none after a success or a quiet failure.
template <class T>
ErrorPtr reasonOf(const Result<T>& result) {
    return result || quiet(result) ? nullptr : result.error();
}

}  // namespace platform
