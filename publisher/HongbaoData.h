#pragma once
// The red-packet feature's two stored records: the balance and the online-time count of the day.
// Both are JSON texts in the preferences. They are read tolerantly: a text that does not parse is
// kept aside under "<key>.damaged" with a warning and the record starts from its defaults.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zelk::HongbaoStarter {

struct HongbaoData {
    static constexpr std::string_view SAVE_KEY = "HongbaoStarter.HongbaoData";
    static constexpr float NEW_USER_HONGBAO = 8.88f;
    static constexpr float TIXIAN_CASH = 30;

    float hongbaoAmount = 0;
    bool gotNewUserHongbao = false;
    float _USER_HONGBAO = NEW_USER_HONGBAO;

    // Loaded on first use.
    static HongbaoData& inst();
    void Save();
    // Drops the cached record, so it is read again (and an erased one is not written back).
    static void Forget();

    // None (with `error`) for a text that is not a JSON object; wrong or odd values get defaults.
    static std::optional<HongbaoData> Parse(std::string_view text, std::string* error = nullptr);
    std::string ToJson() const;
    bool operator==(const HongbaoData&) const = default;
};

// Local wall-clock seconds since 1970-01-01 00:00 (the local date counts, not the zone).
using LocalClock = std::function<int64_t()>;
void SetLocalClock(LocalClock clock);  // none: the system's local time
int64_t LocalNow();
// "YYYY-MM-DD" of a local time; the day number of such a text, none when it does not read.
std::string DateText(int64_t localSeconds);
std::optional<int64_t> DayOf(std::string_view dateText);
// "YYYY-MM-DD HH:MM:SS" (or the date alone) as local seconds; none when it does not read.
std::optional<int64_t> ParseLocalTime(std::string_view text);

struct HongBaoTimeData {
    static constexpr std::string_view SAVE_KEY = "HongBaoTimeData_KEY";
    static constexpr std::string_view UNSET = "000";

    int _timeNodes = 0;
    int __totleSecondTime = 0;
    std::string StartTimeData{UNSET};

    static HongBaoTimeData& inst();
    void Save();
    static void Forget();
    // The start day (set to today when unset or unreadable).
    int64_t GetStartTime();
    // A new day since the start (or the clock set back before it): the start moves to today.
    bool IsDataTimeSpine();

    static std::optional<HongBaoTimeData> Parse(std::string_view text, std::string* error = nullptr);
    std::string ToJson() const;
    bool operator==(const HongBaoTimeData&) const = default;
};

}  // namespace zelk::HongbaoStarter
