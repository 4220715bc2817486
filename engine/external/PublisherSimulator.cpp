/*
 * Plays the publisher's side of the bridge from a settings file. Reader checks the JSON and fills
 * PublisherSettings; invoke() answers a call from a script if the method has one, else from
 * simulate(), which reads those settings and keeps the state of advertisements, pages and the
 * configuration fetch. Results go back as messages: send_later() queues them by frames, or holds
 * them in timed_ until on_frame() finds their time has come. With interactive_ set, an
 * advertisement that is ready opens a panel and its result waits for close_panel(); otherwise the
 * result follows after the position's delay.
 */
#include "engine/external/PublisherSimulator.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>

#include "engine/core/World.h"
#include "engine/external/detail/EventJson.h"
#include "engine/services/Log.h"
#include "engine/services/SafeFile.h"

namespace engine {

namespace {

using json = nlohmann::json;

// Bounds on what a settings file may hold.
constexpr size_t max_text = 4096;
constexpr size_t max_entries = 1000;
constexpr uint64_t max_delay_frames = 1000000;
constexpr double max_delay_seconds = 86400;

detail::EventArgs to_json(const BridgeArg& arg) {
    return std::visit(
        [](const auto& v) -> detail::EventArgs {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, BridgeMap>) {
                detail::EventArgs map = detail::EventArgs::object();
                for (const auto& [key, value] : v) map[key] = value;
                return map;
            } else {
                return v;
            }
        },
        arg);
}

detail::EventArgs to_json(const BridgeValue& value) {
    if (value.is_text()) return value.text_or();
    if (value.is_number()) return value.number_or();
    if (value.is_bool()) return value.bool_or();
    return nullptr;
}

// A missing argument, a double or a map gives an empty text; an int becomes its digits, so 7 reads
// as "7".
std::string text_arg(const BridgeArgs& args, size_t i) {
    if (i >= args.size()) return {};
    if (const auto* t = std::get_if<std::string>(&args[i])) return *t;
    if (const auto* n = std::get_if<int>(&args[i])) return std::to_string(*n);
    return {};
}

// A missing or unreadable argument counts as 0. Doubles lose their fraction, 2.9 giving 2, and
// texts are read by std::stoi, which stops at the first character that does not belong to the
// number: "12px" gives 12.
int int_arg(const BridgeArgs& args, size_t i) {
    if (i >= args.size()) return 0;
    if (const auto* n = std::get_if<int>(&args[i])) return *n;
    // Converting a double outside the range of int is undefined, so a magnitude of 1e9 or more, an
    // infinity or a NaN becomes 0 instead.
    if (const auto* d = std::get_if<double>(&args[i]))
        return std::isfinite(*d) && std::fabs(*d) < 1e9 ? static_cast<int>(*d) : 0;
    if (const auto* t = std::get_if<std::string>(&args[i])) {
        try {
            return std::stoi(*t);
        } catch (const std::exception&) {
            return 0;
        }
    }
    return 0;
}

double now() {
    World* w = World::current();
    return w ? w->unscaled_time() : 0;
}

// Reads one settings object, naming the field of the first problem.
class Reader {
public:
    std::string error;

    bool fail(const std::string& field, const std::string& what) {
        if (error.empty()) error = field + ": " + what;
        return false;
    }
    bool text(const json& v, const std::string& field, std::string& out) {
        if (!v.is_string()) return fail(field, "expected a text");
        const auto& s = v.get_ref<const std::string&>();
        if (s.size() > max_text) return fail(field, "longer than " + std::to_string(max_text) + " bytes");
        out = s;
        return true;
    }
    bool flag(const json& v, const std::string& field, bool& out) {
        if (!v.is_boolean()) return fail(field, "expected true or false");
        out = v.get<bool>();
        return true;
    }
    bool map(const json& v, const std::string& field, BridgeMap& out) {
        if (!v.is_object()) return fail(field, "expected an object of texts");
        if (v.size() > max_entries) return fail(field, "more than " + std::to_string(max_entries) + " entries");
        out.clear();
        for (const auto& [key, value] : v.items()) {
            if (key.size() > max_text) return fail(field, "a key longer than " + std::to_string(max_text) + " bytes");
            std::string s;
            if (!text(value, field + "." + key, s)) return false;
            out[key] = std::move(s);
        }
        return true;
    }
    // Accepts three forms: 3 is three frames, "1.5s" is one and a half seconds, and "never" means
    // no message is sent. A negative number or one with a fraction falls through to the error at
    // the end.
    bool delay(const json& v, const std::string& field, SimulatorDelay& out) {
        // Cleared first, because a position starts as a copy of the defaults: without this, a
        // default of "2s" would survive beside a position's own 5 frames, and send_later() looks
        // at seconds first.
        out = {};
        if (v.is_number_unsigned() || (v.is_number_integer() && v.get<int64_t>() >= 0)) {
            const uint64_t n = v.get<uint64_t>();
            if (n > max_delay_frames) return fail(field, "more than " + std::to_string(max_delay_frames) + " frames");
            out.frames = n;
            return true;
        }
        if (v.is_string()) {
            const auto& s = v.get_ref<const std::string&>();
            if (s == "never") {
                out.never = true;
                return true;
            }
            if (s.size() >= 2 && s.size() < 32 && s.back() == 's') {
                size_t used = 0;
                double seconds = -1;
                try {
                    seconds = std::stod(s.substr(0, s.size() - 1), &used);
                } catch (const std::exception&) {
                    used = 0;
                }
                // The number must fill the text before the s: for "1.5xs" std::stod reads 3 of 4
                // characters and the value is refused. The finite check is needed because
                // std::stod also accepts "inf" and "nan".
                if (used == s.size() - 1 && std::isfinite(seconds) && seconds >= 0 && seconds <= max_delay_seconds) {
                    out.seconds = seconds;
                    return true;
                }
            }
        }
        return fail(field, "expected a whole number of frames, seconds as \"1.5s\" (at most a day) or \"never\"");
    }
    // Changes only the fields whose keys are present, so what out held before serves as the
    // defaults.
    bool position(const json& v, const std::string& field, PublisherSettings::Position& out) {
        if (!v.is_object()) return fail(field, "expected an object");
        for (const auto& [key, value] : v.items()) {
            const std::string at = field + "." + key;
            if (key == "kind") {
                if (!text(value, at, out.kind)) return false;
                if (out.kind != "interstitial" && out.kind != "video" && out.kind != "banner")
                    return fail(at, "expected \"interstitial\", \"video\" or \"banner\"");
            } else if (key == "ready") {
                if (!flag(value, at, out.ready)) return false;
            } else if (key == "result") {
                if (value != "success" && value != "failure") return fail(at, "expected \"success\" or \"failure\"");
                out.success = value == "success";
            } else if (key == "delay") {
                if (!delay(value, at, out.delay)) return false;
            } else if (key == "fromLevel") {
                // The upper bound also keeps the value within an int for the conversion below.
                if (!value.is_number_integer() || value.get<int64_t>() < 0 || value.get<int64_t>() > 1000000)
                    return fail(at, "expected a level number from 0");
                out.from_level = value.get<int>();
            } else {
                return fail(at, "unknown key");
            }
        }
        return true;
    }
    // Fills s key by key and stops at the first problem, so s is only usable after true. Unknown
    // keys are errors here, in config and in a position, so a misspelled key is reported instead
    // of quietly leaving its default in place.
    bool settings(const json& root, PublisherSettings& s) {
        if (!root.is_object()) return fail("settings", "expected a JSON object");
        for (const auto& [key, value] : root.items()) {
            bool ok = true;
            if (key == "channel") {
                ok = text(value, key, s.channel);
            } else if (key == "appid") {
                ok = text(value, key, s.appid);
            } else if (key == "lsn") {
                ok = text(value, key, s.lsn);
            } else if (key == "buyUserId") {
                ok = text(value, key, s.buy_user_id);
            } else if (key == "localTime") {
                std::string t;
                ok = text(value, key, t);
                if (ok && !(s.local_time = parse_local_time(t)))
                    ok = fail(key, "expected a local date and time \"YYYY-MM-DD HH:MM:SS\"");
            } else if (key == "switches") {
                ok = map(value, key, s.switches);
            } else if (key == "settings") {
                ok = map(value, key, s.settings);
            } else if (key == "exitDialog") {
                ok = flag(value, key, s.exit_dialog);
            } else if (key == "panelSeconds") {
                if (!value.is_number() || !(value.get<double>() >= 0 && value.get<double>() <= 600))
                    ok = fail(key, "expected seconds from 0 to 600");
                else
                    s.panel_seconds = value.get<double>();
            } else if (key == "config") {
                ok = config(value, s);
            } else if (key == "ads") {
                ok = ads(value, s);
            } else {
                ok = fail(key, "unknown key");
            }
            if (!ok) return false;
        }
        return true;
    }

private:
    bool config(const json& v, PublisherSettings& s) {
        if (!v.is_object()) return fail("config", "expected an object");
        for (const auto& [key, value] : v.items()) {
            const std::string at = "config." + key;
            bool ok = true;
            if (key == "values")
                ok = map(value, at, s.config_values);
            else if (key == "answer")
                ok = text(value, at, s.config_answer);
            else if (key == "delay")
                ok = delay(value, at, s.config_delay);
            else
                ok = fail(at, "unknown key");
            if (!ok) return false;
        }
        return true;
    }
    bool ads(const json& v, PublisherSettings& s) {
        if (!v.is_object()) return fail("ads", "expected an object of positions");
        if (v.size() > max_entries) return fail("ads", "more than " + std::to_string(max_entries) + " positions");
        // Read ahead of the loop, since the other positions start as copies of it, whatever their
        // order in the file.
        if (auto it = v.find("default"); it != v.end() && !position(*it, "ads.default", s.defaults)) return false;
        for (const auto& [key, value] : v.items()) {
            if (key == "default") continue;
            if (key.empty() || key.size() > 256) return fail("ads", "a position name must have 1 to 256 bytes");
            PublisherSettings::Position p = s.defaults;
            // The kind is not inherited: with a default of "video", a listed position without a
            // kind is an interstitial, or a banner if that is its name. Only unlisted names take
            // the default's kind.
            p.kind.clear();
            if (!position(value, "ads." + key, p)) return false;
            s.ads[key] = std::move(p);
        }
        return true;
    }
};

std::string where(std::string_view text, size_t byte) {
    const size_t end = std::min(text.size(), byte > 0 ? byte - 1 : 0);
    size_t line = 1, column = 1;
    for (size_t i = 0; i < end; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

}  // namespace

const PublisherSettings::Position& PublisherSettings::position(std::string_view name) const {
    auto it = ads.find(name);
    return it != ads.end() ? it->second : defaults;
}

std::string PublisherSettings::kind_of(std::string_view name) const {
    const Position& p = position(name);
    if (!p.kind.empty()) return p.kind;
    return name == "banner" ? "banner" : "interstitial";
}

// Keys left out keep the values a new PublisherSettings has. On failure nothing partly read gets
// out: the result is empty and error says what was wrong.
std::optional<PublisherSettings> parse_publisher_settings(std::string_view text, std::string& error) {
    json root;
    try {
        root = json::parse(text.begin(), text.end());
    } catch (const json::parse_error& e) {
        error = "not valid JSON (" + where(text, e.byte) + ")";
        return std::nullopt;
    } catch (const std::exception& e) {
        error = std::string("not valid JSON (") + e.what() + ")";
        return std::nullopt;
    }
    PublisherSettings settings;
    Reader reader;
    try {
        if (!reader.settings(root, settings)) {
            error = reader.error;
            return std::nullopt;
        }
    } catch (const std::exception& e) {  // a number out of range for its type
        error = std::string("unreadable value (") + e.what() + ")";
        return std::nullopt;
    }
    return settings;
}

std::optional<PublisherSettings> read_publisher_settings(const std::filesystem::path& file, std::string& error) {
    std::string why;
    bool missing = false;
    std::optional<std::string> text = read_file(file, &why, &missing);
    if (!text) {
        error = file.string() + ": " + (missing ? std::string("no such file") : why);
        return std::nullopt;
    }
    auto settings = parse_publisher_settings(*text, error);
    if (!settings) error = file.string() + ": " + error;
    return settings;
}

// A script takes precedence over simulate() for its method, until answer_with() is given an empty
// function.
void PublisherSimulator::answer(std::string method, BridgeValue value) {
    answers_[std::move(method)] = [value](const BridgeArgs&) { return value; };
}

void PublisherSimulator::answer_with(std::string method, Answer answer) {
    if (!answer) {
        if (auto it = answers_.find(method); it != answers_.end()) answers_.erase(it);
        return;
    }
    answers_[std::move(method)] = std::move(answer);
}

double PublisherSimulator::panel_seconds_left() const {
    if (!panel_) return 0;
    // With 5 panel seconds, a panel opened at 10 has 3 left at 12; past its time the result stays
    // at 0.
    return std::max(0.0, settings_.panel_seconds - (now() - panel_->opened_at));
}

namespace {
// The player's ids stay out of the event log: only whether one was given.
detail::EventArgs recorded(std::string_view method, const BridgeValue& result) {
    // Masks only the recorded copy; invoke() returns the id itself to the caller.
    if (method == "getLsn" || method == "getBuyUserId")
        return result.text_or().empty() ? "" : "(withheld)";
    return to_json(result);
}

}  // namespace

// Reads the text as if it were UTC, with no time zone applied, and gives seconds since 1970:
// "1970-01-02 01:00:05" is 86400 + 3600 + 5 = 90005.
std::optional<int64_t> parse_local_time(std::string_view text) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0;
    char tail = 0;
    const std::string t(text);
    // The closing %c catches trailing text: a character after the seconds makes the count 7
    // instead of 6.
    if (std::sscanf(t.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &sec, &tail) != 6) return std::nullopt;
    using namespace std::chrono;
    const year_month_day ymd{year(y), month(static_cast<unsigned>(mo)), day(static_cast<unsigned>(d))};
    // ymd.ok() refuses days the month does not have, such as February 30. The checks below 0
    // matter because a two-character %2d field can read "-1".
    if (y < 1 || !ymd.ok() || h < 0 || h > 23 || mi < 0 || mi > 59 || sec < 0 || sec > 59) return std::nullopt;
    return static_cast<int64_t>(sys_days(ymd).time_since_epoch().count()) * 86400 + h * 3600 + mi * 60 + sec;
}

BridgeValue PublisherSimulator::invoke(std::string_view method, const BridgeArgs& args) {
    detail::EventArgs arguments = detail::EventArgs::array();
    for (const BridgeArg& a : args) arguments.push_back(to_json(a));
    BridgeValue result;
    // A script that throws still ends the call in this branch with none; simulate() is not tried
    // as a fallback.
    if (auto it = answers_.find(method); it != answers_.end()) {
        Answer answer = it->second;  // it may script itself anew
        try {
            result = answer(args);
        } catch (const std::exception& e) {
            Log::exception("scripted answer for bridge method ", method, " threw: ", e.what());
        } catch (...) {
            Log::exception("scripted answer for bridge method ", method, " threw");
        }
        detail::record_event(*log_, "bridge", method, {{"arguments", arguments}, {"answer", recorded(method, result)}});
        return result;
    }
    // Runs before the call is recorded, so a panel_closed event it causes stands ahead of the
    // call's own line.
    result = simulate(method, args);
    detail::record_event(*log_, "bridge", method, {{"arguments", arguments}, {"answer", recorded(method, result)}});
    return result;
}

BridgeValue PublisherSimulator::simulate(std::string_view method, const BridgeArgs& args) {
    const PublisherSettings& s = settings_;
    if (method == "isAdReady") return s.position(text_arg(args, 0)).ready;
    // With from_level 5, level 4 gives false and 5 gives true. A missing level counts as 0.
    if (method == "isAdBeOpenInLevel") return int_arg(args, 1) >= s.position(text_arg(args, 0)).from_level;
    if (method == "openAd") {
        open_ad(text_arg(args, 0));
        return {};
    }
    if (method == "openYsAd") {
        natives_[text_arg(args, 0)] = {int_arg(args, 1), int_arg(args, 2), int_arg(args, 3), int_arg(args, 4)};
        return {};
    }
    if (method == "closeAd") {
        const std::string name = text_arg(args, 0);
        // banner_ is one flag shared by the banner positions, so closing one of them turns it off
        // whichever was opened.
        if (name == "banner" || s.kind_of(name) == "banner") banner_ = false;
        if (auto it = natives_.find(name); it != natives_.end()) natives_.erase(it);
        if (panel_ && panel_->position == name) close_panel();
        return {};
    }
    if (method == "getChannel") return s.channel;
    if (method == "getAppid") return s.appid;
    if (method == "getLsn") return s.lsn;
    if (method == "getBuyUserId") return s.buy_user_id;
    auto lookup = [&](const BridgeMap& m) {
        auto it = m.find(text_arg(args, 0));
        return BridgeValue(it != m.end() ? it->second : std::string());
    };
    if (method == "getCustomSwitch") return lookup(s.switches);
    if (method == "getConfigOrbeltValue") return lookup(s.settings);
    if (method == "getConfigValue") return fetched_ ? lookup(s.config_values) : BridgeValue(std::string());
    if (method == "initGameConfig") {
        // The answer is sent once, however often this is called. With "never" the flag stays
        // unset.
        if (!config_answered_ && !s.config_delay.never) {
            config_answered_ = true;
            send_later("GetGameConfigCallBack", s.config_answer, s.config_delay);
        }
        return {};
    }
    if (method == "isSupportExit") return s.exit_dialog;
    // No return here: a page opener falls through the remaining comparisons to the empty result at
    // the end.
    if (method == "openPrivacyPolicy") open_page("privacy policy");
    if (method == "openUserAgreementByWeb") open_page("user agreement");
    if (method == "openFeedback") open_page("feedback");
    if (method == "openActivityWeb") open_page("activity page: " + text_arg(args, 1));
    if (method == "openExitGame") open_page("exit dialog");
    if (method == "openMoreGame") open_page("more games");
    return {};  // statistics and anything unknown: recorded only
}

// A banner only changes its flag and sends no result. For other kinds the result is a failure if
// the position is not ready, is left to close_panel() if a panel opens, and is otherwise the
// position's configured outcome.
void PublisherSimulator::open_ad(const std::string& name) {
    const PublisherSettings::Position& p = settings_.position(name);
    const std::string kind = settings_.kind_of(name);
    if (kind == "banner") {
        banner_ = p.ready;
        return;
    }
    if (!p.ready) {
        send_result(name, false, p.delay);
        return;
    }
    if (interactive_) {
        // Must run before panel_ is overwritten, since close_panel() reads the old panel to send
        // its result.
        if (panel_) close_panel();  // a second advertisement replaces the first, which ends unfinished
        panel_ = AdPanel{name, kind, now()};
        return;
    }
    send_result(name, p.success, p.delay);
}

// adResult is 0 for success and 1 for failure. Interstitials report through the same callback as
// videos; adType tells them apart.
void PublisherSimulator::send_result(const std::string& name, bool success, const SimulatorDelay& delay) {
    detail::EventArgs param{{"palatformName", "simulator"},
                            {"adName", name},
                            {"adType", settings_.kind_of(name)},
                            {"adResult", success ? 0 : 1},
                            {"msg", success ? "" : "failed"}};
    send_later("VideoCallBack", detail::dump_json(param), delay);
}

void PublisherSimulator::send_later(std::string method, std::string text, const SimulatorDelay& delay) {
    // Leaves before fetched_ is touched, so a configuration that never answers gives no values
    // either.
    if (delay.never) return;
    // Only the text "0" makes the configuration values readable; with another answer
    // getConfigValue goes on returning empty texts.
    if (method == "GetGameConfigCallBack" && text == "0") fetched_ = true;
    if (delay.seconds) {
        timed_.push_back({std::move(method), std::move(text), now() + *delay.seconds});
        return;
    }
    // At least one frame, so that a delay of 0 still arrives in a later frame than the call.
    send_message_after(std::string(receiver), std::move(method), std::move(text), std::max<uint64_t>(delay.frames, 1));
}

void PublisherSimulator::close_panel() {
    if (!panel_) return;
    const AdPanel panel = *panel_;
    panel_.reset();
    const PublisherSettings::Position& p = settings_.position(panel.position);
    const bool finished = now() - panel.opened_at + 1e-9 >= settings_.panel_seconds;
    // Closing early only costs a video its success: with 5 panel seconds, a video closed after 3
    // fails, while an interstitial closed after 3 keeps the position's outcome.
    const bool success = p.success && (panel.kind != "video" || finished);
    detail::record_event(*log_, "bridge", "panel_closed",
                         {{"position", panel.position}, {"kind", panel.kind}, {"finished", finished}});
    // A new delay and not the position's own, which applies where no panel was opened.
    SimulatorDelay next;  // the result follows the close
    send_result(panel.position, success, next);
}

void PublisherSimulator::open_page(std::string page) {
    // Without interactive_ no page is kept, and the recorded call is the only trace.
    if (interactive_) pages_.push_back(std::move(page));
}

void PublisherSimulator::close_page() {
    // The newest page closes first; pop_back() on an empty vector is undefined, hence the check.
    if (!pages_.empty()) pages_.pop_back();
}

// Called by deliver_messages() before it picks what is due, so a message sent from here with 0
// frames goes out in the same pass.
void PublisherSimulator::on_frame(uint64_t /*frame*/) {
    const double t = now();
    for (size_t i = 0; i < timed_.size();) {
        if (timed_[i].due <= t + 1e-6) {
            Timed due = std::move(timed_[i]);
            // Erasing moves the next entry to index i, so i must not advance here. Entries due in
            // one pass are sent in the order they were added.
            timed_.erase(timed_.begin() + static_cast<std::ptrdiff_t>(i));
            send_message_after(std::string(receiver), std::move(due.method), std::move(due.text), 0);
        } else {
            ++i;
        }
    }
}

void PublisherSimulator::on_delivered(std::string_view receiver_name, std::string_view method, std::string_view text,
                                      bool received) {
    detail::record_event(*log_, "bridge", "message",
                         {{"receiver", receiver_name}, {"method", method}, {"text", text}, {"received", received}});
}

}  // namespace engine
