/*
 * Turns moments into text, calendar fields and zone offsets, and back, through ICU. A call
 * resolves its zone (an empty one becomes the host's), fetches an ICU object for it from a
 * per-thread cache, and converts between microseconds and ICU's double milliseconds at the edges.
 * The caches need no lock, while the host's zone id is shared by all threads under a mutex. Cached
 * objects are mutable and reused, so what one call leaves in them must be overwritten or cleared
 * by the next.
 */
#include "Platform/Foundation/Date.h"

#include <unicode/calendar.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>

#include "Platform/Foundation/Environment.h"

namespace platform::date {

namespace {
// The machine's zone, looked up again only when TZ changes.
struct HostZone {
    std::mutex mutex;
    std::optional<std::string> tz;  // TZ at the last look-up (std::nullopt: unset)
    std::string id;
    // Tells "not looked up yet" from "looked up while TZ was unset"; tz is std::nullopt in both
    // cases.
    bool known = false;
};

std::string zoneId(std::string_view zone) {
    return zone.empty() ? deviceTimeZone() : std::string(zone);
}

// Read on each formatter request, so a changed locale setting takes effect at once through a new
// cache key.
std::string localeId() {
    return Settings::shared().get("locale", "zh_CN");
}

icu::UnicodeString ustr(std::string_view s) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
}

// Formatters are costly to make: each thread keeps the ones it used, by pattern, zone and locale.
icu::SimpleDateFormat* formatter(std::string_view pattern, const std::string& zone) {
    using Key = std::tuple<std::string, std::string, std::string>;
    // The pointer handed out is owned by this cache and lasts only until a later call on the same
    // thread clears it; use it at once and do not keep it.
    thread_local std::map<Key, std::unique_ptr<icu::SimpleDateFormat>> cache;
    Key key{std::string(pattern), zone, localeId()};
    auto it = cache.find(key);
    if (it != cache.end()) return it->second.get();
    UErrorCode status = U_ZERO_ERROR;
    auto made =
        std::make_unique<icu::SimpleDateFormat>(ustr(pattern), icu::Locale(std::get<2>(key).c_str()), status);
    if (U_FAILURE(status)) return nullptr;
    // The formatter takes ownership of the zone that createTimeZone allocates.
    made->adoptTimeZone(icu::TimeZone::createTimeZone(ustr(zone)));
    // Strict parsing: a month of 13 is refused here, whereas fromComponents rolls it over.
    made->setLenient(false);
    // Clearing comes before the insertion, so the entry returned is never the one dropped.
    if (cache.size() > 64) cache.clear();
    return cache.emplace(std::move(key), std::move(made)).first->second.get();
}

// The pure Gregorian calendar of a zone, as the phone's was (no Julian change-over); kept per thread.
icu::Calendar& calendar(std::string_view zone) {
    thread_local std::map<std::string, std::unique_ptr<icu::GregorianCalendar>> cache;
    auto id = zoneId(zone);
    auto it = cache.find(id);
    if (it == cache.end()) {
        UErrorCode status = U_ZERO_ERROR;
        auto cal = std::make_unique<icu::GregorianCalendar>(icu::TimeZone::createTimeZone(ustr(id)),
                                                            icu::Locale("en_US_POSIX"), status);
        // Moves the change-over before every usable date, so the day before 1582-10-15 is
        // 1582-10-14 and not 1582-10-04.
        cal->setGregorianChange(-std::numeric_limits<double>::max(), status);
        if (cache.size() > 16) cache.clear();
        it = cache.emplace(std::move(id), std::move(cal)).first;
    }
    return *it->second;
}

constexpr double kMaxMillis = 253402300799999.0;  // 9999-12-31 23:59:59.999 UTC
constexpr double kMinMillis = -62135596800000.0;  // 0001-01-01 00:00:00 UTC
UDate toUDate(Micros when) {
    return static_cast<double>(when) / 1000.0;
}
// Rounds instead of truncating, so a division by 1000 that is slightly inexact in a double still
// comes back as the same microsecond: 1500 becomes 1.5 and then 1500 again.
Micros fromUDate(UDate d) {
    return static_cast<Micros>(std::llround(d * 1000.0));
}
}  // namespace

std::string deviceTimeZone() {
    static HostZone host;
    std::lock_guard lock(host.mutex);
    const char* env = std::getenv("TZ");
    std::optional<std::string> tz = env ? std::optional<std::string>(env) : std::nullopt;
    if (!host.known || tz != host.tz) {
        std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::detectHostTimeZone());
        icu::UnicodeString id;
        zone->getID(id);
        // toUTF8String appends, so the former id has to go first.
        host.id.clear();
        id.toUTF8String(host.id);
        host.tz = std::move(tz);
        host.known = true;
    }
    return host.id;
}

std::string format(Micros when, std::string_view pattern, std::string_view zone) {
    const UDate d = toUDate(when);
    // Both bounds are themselves formatted; they are instants in UTC, whatever the zone asked for.
    if (d > kMaxMillis || d < kMinMillis) return {};
    auto* f = formatter(pattern, zoneId(zone));
    if (!f) return {};
    icu::UnicodeString out;
    f->format(d, out);
    std::string text;
    out.toUTF8String(text);
    return text;
}

std::optional<Micros> parse(std::string_view text, std::string_view pattern, std::string_view zone) {
    auto* f = formatter(pattern, zoneId(zone));
    if (!f) return std::nullopt;
    const auto input = ustr(text);
    icu::ParsePosition pos(0);
    const UDate d = f->parse(input, pos);
    // The error index stays at -1 on success. The position must also reach the end: "2024-01-02x"
    // under "yyyy-MM-dd" stops at 10 of 11 units and is refused.
    if (pos.getErrorIndex() >= 0 || pos.getIndex() != input.length()) return std::nullopt;
    return fromUDate(d);
}

Components components(Micros when, std::string_view zone) {
    auto& cal = calendar(zone);
    UErrorCode status = U_ZERO_ERROR;
    cal.setTime(toUDate(when), status);
    Components c;
    c.year = cal.get(UCAL_EXTENDED_YEAR, status);
    // ICU counts months from 0, so January is 0 there and 1 in Components; fromComponents
    // subtracts the 1 again.
    c.month = cal.get(UCAL_MONTH, status) + 1;
    c.day = cal.get(UCAL_DATE, status);
    c.hour = cal.get(UCAL_HOUR_OF_DAY, status);
    c.minute = cal.get(UCAL_MINUTE, status);
    c.second = cal.get(UCAL_SECOND, status);
    c.weekday = cal.get(UCAL_DAY_OF_WEEK, status);
    return c;
}

Micros fromComponents(const Components& fields, std::string_view zone) {
    auto& cal = calendar(zone);
    // The calendar is shared with components() on this thread and still holds its last moment.
    // Without the clear, that moment's milliseconds would leak into the result; the weekday in the
    // fields is not read.
    cal.clear();
    cal.set(UCAL_EXTENDED_YEAR, fields.year);
    // The calendar is lenient, so month 13 of 2024 is set as 12 and becomes January 2025.
    cal.set(UCAL_MONTH, fields.month - 1);
    cal.set(UCAL_DATE, fields.day);
    cal.set(UCAL_HOUR_OF_DAY, fields.hour);
    cal.set(UCAL_MINUTE, fields.minute);
    cal.set(UCAL_SECOND, fields.second);
    UErrorCode status = U_ZERO_ERROR;
    return fromUDate(cal.getTime(status));
}

Micros startOfDay(Micros when, std::string_view zone) {
    auto c = components(when, zone);
    // Components holds nothing finer than a second, so the fraction of the moment is already gone.
    c.hour = c.minute = c.second = 0;
    return fromComponents(c, zone);
}

std::optional<std::int64_t> utcOffsetMillis(Micros when, std::string_view zone) {
    thread_local std::map<std::string, std::unique_ptr<icu::TimeZone>> cache;
    auto id = zoneId(zone);
    auto it = cache.find(id);
    if (it == cache.end()) {
        if (cache.size() > 16) cache.clear();
        auto made = std::unique_ptr<icu::TimeZone>(icu::TimeZone::createTimeZone(ustr(id)));
        it = cache.emplace(std::move(id), std::move(made)).first;
    }
    if (!it->second) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    int32_t raw = 0, daylight = 0;
    // The false says the moment is UTC, not local wall time, so it is unambiguous around a clock
    // change.
    it->second->getOffset(toUDate(when), false, raw, daylight, status);
    if (U_FAILURE(status)) return std::nullopt;
    // New York in July: -18000000 raw plus 3600000 daylight gives -14400000.
    return std::int64_t{raw} + daylight;
}

}  // namespace platform::date
