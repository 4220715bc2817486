/*
 * Loads, checks and writes the two stored red-packet records and supplies the date arithmetic of
 * the daily count. inst() fills a cache through load(), which parses the preference text; callers
 * change fields on the returned reference and then call Save(). LocalNow() gives local time as
 * seconds on a zone-free scale, so dividing by 86400 yields a local day number, which DateText()
 * and DayOf() help turn into text and back. Forget() destroys the cached record, so a reference
 * from inst() must not be kept across it.
 */
#include "publisher/HongbaoData.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>

#include "engine/services/JsonParse.h"
#include "engine/services/Log.h"
#include "engine/Engine.h"
#include "engine/services/Prefs.h"

namespace zelk::HongbaoStarter {
namespace {

using nlohmann::json;

// There are two fallbacks: a missing or non-numeric value gives `def`, a number out of range gives
// 0. For _USER_HONGBAO an absent key thus means 8.88, but a stored -5 means 0.
float amount_of(const json& o, const char* key, float def) {
    auto it = o.find(key);
    if (it == o.end() || !it->is_number()) return def;
    const double v = it->get<double>();
    // Money the player sees: nothing non-finite, negative or absurd survives a read.
    if (!std::isfinite(v) || v < 0 || v > 1e7) return 0;
    return static_cast<float>(v);
}

int count_of(const json& o, const char* key) {
    auto it = o.find(key);
    if (it == o.end() || !it->is_number()) return 0;
    const double v = it->get<double>();
    if (!std::isfinite(v) || v < 0) return 0;
    // Capped before the cast, because converting a double beyond the range of int is undefined.
    // Fractions are cut: 12.9 becomes 12.
    return v > 1e9 ? 1000000000 : static_cast<int>(v);
}

std::optional<json> object_of(std::string_view text, std::string* error) {
    json j;
    if (auto e = engine::parse_json_text(text, j)) {
        if (error) *error = e->text();
        return std::nullopt;
    }
    // Text such as "[1]" is valid JSON but has no keys to look up, so it is refused like a syntax
    // error.
    if (!j.is_object()) {
        if (error) *error = "not a JSON object";
        return std::nullopt;
    }
    return j;
}

// The stored text of `key`, parsed; a text that does not parse is kept aside and warned about.
template <class Record>
Record load(std::string_view key) {
    const std::string text = engine::prefs().get_string(key, "");
    // An absent or empty text is the normal first run: defaults, with no warning and no copy kept.
    if (text.empty()) return Record{};
    std::string why;
    if (auto r = Record::Parse(text, &why)) return *r;
    const std::string aside = std::string(key) + ".damaged";
    // Copied now because the next Save() overwrites the text under the original key.
    engine::prefs().set_string(aside, text);
    engine::Log::warning("stored record ", key, " does not read (", why, "); kept as ", aside,
                         ", starting from defaults");
    return Record{};
}

// A null pointer means "not loaded yet", which a record holding defaults could not express.
std::unique_ptr<HongbaoData>& balance_cache() {
    static std::unique_ptr<HongbaoData> r;
    return r;
}
std::unique_ptr<HongBaoTimeData>& time_cache() {
    static std::unique_ptr<HongBaoTimeData> r;
    return r;
}
LocalClock& clock_slot() {
    static LocalClock c;
    return c;
}

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
int64_t days_from_civil(int64_t y, unsigned m, unsigned d) {
    using namespace std::chrono;
    // 1970-01-02 gives 1 and 1969-12-31 gives -1.
    return sys_days(year(static_cast<int>(y)) / month(m) / day(d)).time_since_epoch().count();
}

}  // namespace

// -- Balance --------------------------------------------------------------------------------

HongbaoData& HongbaoData::inst() {
    auto& r = balance_cache();
    if (!r) r = std::make_unique<HongbaoData>(load<HongbaoData>(SAVE_KEY));
    return *r;
}

void HongbaoData::Save() {
    engine::prefs().set_string(SAVE_KEY, ToJson());
    // The balance is passed on with save() at once; the time record, stored every second while
    // counting, only sets its text.
    engine::prefs().save();
}

void HongbaoData::Forget() { balance_cache().reset(); }

std::optional<HongbaoData> HongbaoData::Parse(std::string_view text, std::string* error) {
    auto o = object_of(text, error);
    if (!o) return std::nullopt;
    HongbaoData d;
    d.hongbaoAmount = amount_of(*o, "hongbaoAmount", 0);
    // The type is tested first because get<bool>() throws on anything but a boolean; the flag then
    // stays false.
    if (auto it = o->find("gotNewUserHongbao"); it != o->end() && it->is_boolean()) d.gotNewUserHongbao = it->get<bool>();
    d._USER_HONGBAO = amount_of(*o, "_USER_HONGBAO", NEW_USER_HONGBAO);
    return d;
}

std::string HongbaoData::ToJson() const {
    return json{{"hongbaoAmount", hongbaoAmount}, {"gotNewUserHongbao", gotNewUserHongbao}, {"_USER_HONGBAO", _USER_HONGBAO}}
        .dump();
}

// -- Clock ----------------------------------------------------------------------------------

void SetLocalClock(LocalClock clock) { clock_slot() = std::move(clock); }

int64_t LocalNow() {
    // An installed clock replaces the system time for every day check in this code.
    if (clock_slot()) return clock_slot()();
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_year counts from 1900 and tm_mon from 0. The local fields are combined as if there were
    // no zone: 01:00 on 1970-01-02 gives 86400 + 3600 = 90000 wherever the player is.
    return days_from_civil(local.tm_year + 1900, static_cast<unsigned>(local.tm_mon + 1),
                           static_cast<unsigned>(local.tm_mday)) *
               86400 +
           local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
}

std::string DateText(int64_t localSeconds) {
    using namespace std::chrono;
    // Rounds down for times before 1970, where plain division would round toward zero: -1 gives
    // -86400 / 86400 = -1, that is 1969-12-31, not day 0.
    const int64_t day = localSeconds >= 0 ? localSeconds / 86400 : (localSeconds - 86399) / 86400;
    const year_month_day ymd{sys_days(days(day))};
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                  static_cast<unsigned>(ymd.day()));
    return buf;
}

std::optional<int64_t> ParseLocalTime(std::string_view text) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    char tail = 0;
    const std::string t(text);
    // The count tells the forms apart: 3 for a date alone, 6 with a time, 7 when a character
    // follows the seconds. The separator is matched but not counted.
    const int n = std::sscanf(t.c_str(), "%4d-%2d-%2d%*[ T]%2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &tail);
    if (n != 3 && n != 6) return std::nullopt;
    // After three fields the scan cannot tell what stopped it, so the length decides:
    // "2024-01-05x" and "2024-1-5" are both refused.
    if (n == 3 && t.size() != 10) return std::nullopt;
    using namespace std::chrono;
    const year_month_day ymd{year(y), month(static_cast<unsigned>(mo)), day(static_cast<unsigned>(d))};
    // ok() checks the day against month and leap year, refusing 2023-02-29. The lower bounds
    // matter because %2d also accepts a sign.
    if (y < 1 || !ymd.ok() || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59) return std::nullopt;
    return days_from_civil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d)) * 86400 + h * 3600 + mi * 60 + s;
}

std::optional<int64_t> DayOf(std::string_view dateText) {
    // Lets only a bare date through; the UNSET text "000" fails here and so reads as no day.
    if (dateText.size() != 10) return std::nullopt;
    auto t = ParseLocalTime(dateText);
    if (!t) return std::nullopt;
    // A bare date is an exact multiple of 86400, so this division is exact before 1970 too.
    return *t / 86400;
}

// -- Online-time count ----------------------------------------------------------------------

HongBaoTimeData& HongBaoTimeData::inst() {
    auto& r = time_cache();
    if (!r) r = std::make_unique<HongBaoTimeData>(load<HongBaoTimeData>(SAVE_KEY));
    return *r;
}

void HongBaoTimeData::Save() { engine::prefs().set_string(SAVE_KEY, ToJson()); }

void HongBaoTimeData::Forget() { time_cache().reset(); }

int64_t HongBaoTimeData::GetStartTime() {
    if (auto day = DayOf(StartTimeData)) return *day;
    // Unset, or a date that does not read: the count belongs to today.
    StartTimeData = DateText(LocalNow());
    return LocalNow() / 86400;
}

// Answers true once per change of day, since the start moves along with it; the caller has to zero
// the counts on that answer.
bool HongBaoTimeData::IsDataTimeSpine() {
    const int64_t start = GetStartTime();
    const int64_t today = LocalNow() / 86400;
    // Tested for equality, not order. An unset start has just become today, so the first call
    // normally returns false and the stored count is kept.
    if (today == start) return false;
    StartTimeData = DateText(LocalNow());  // a clock set back starts a new day too
    return true;
}

std::optional<HongBaoTimeData> HongBaoTimeData::Parse(std::string_view text, std::string* error) {
    auto o = object_of(text, error);
    if (!o) return std::nullopt;
    HongBaoTimeData d;
    d._timeNodes = count_of(*o, "_timeNodes");
    d.__totleSecondTime = count_of(*o, "__totleSecondTime");
    if (auto it = o->find("StartTimeData"); it != o->end() && it->is_string()) {
        const std::string s = it->get<std::string>();
        if (DayOf(s)) d.StartTimeData = s;  // an unreadable date counts as unset
    }
    return d;
}

std::string HongBaoTimeData::ToJson() const {
    return json{{"_timeNodes", _timeNodes}, {"__totleSecondTime", __totleSecondTime}, {"StartTimeData", StartTimeData}}
        .dump();
}

}  // namespace zelk::HongbaoStarter
