/*
 * Turns the command line into an Options value or a one-line error. parse_options goes through the
 * arguments once; small helpers inside it fetch the value after an option and move the loop past
 * it. The first bad argument ends the parse, and rules that tie options together are checked after
 * the loop. On an error the options may be half filled, so callers must look at ok() before using
 * them.
 */
#include "app/Options.h"

#include <charconv>
#include <cmath>

#include "engine/services/NumberText.h"

namespace zelk {

// Limits and defaults are written out by hand here. A change to the frame time bounds below, or to
// the defaults in Options, needs the same change in this text.
const char* usage_text() {
    return "usage: zelk [options]\n"
           "  --scene FILE           run this scene file (a level plays with the main scene, again and again)\n"
           "  --level N              a scene run on its own plays as level number N (0 is the first)\n"
           "  --headless             no window, no sound device; fixed frame time (default 1/60 s)\n"
           "  --fixed-dt S           seconds per frame, 0.0001 to 1\n"
           "  --screen WxH           frame or window size in pixels (default 1080x2400; landscape letterboxes)\n"
           "  --seed N               repeatable random numbers\n"
           "  --data-dir DIR         where the save file, preferences, log and event log live\n"
           "  --content DIR          the content folder (default: content)\n"
           "  --script FILE          play scripted input\n"
           "  --quit-after-script    quit when the script ends\n"
           "  --record FILE          write this session's input as a script\n"
           "  --max-seconds S        quit after S seconds of frames\n"
           "  --dump-state FILE      write the state dump at exit\n"
           "  --remote-config FILE   remote configuration values for the offline analytics service\n"
           "  --publisher FILE       settings of the publisher simulator (channel, advertisements, ...)\n"
           "  --channel NAME         the publisher channel, over the settings' one\n"
           "  --screenshot-at S FILE write a screenshot after S seconds (status 1 when it is not written)\n"
           "  --list-objects         headless: print the object paths a script can name once the scene is up\n"
           "                         (or at the end of --max-seconds or --script), then quit\n"
           "  --watch                window: reload the level when its scene file or a template it uses changes\n"
           "  --autoplay             the game plays itself and prints one line per level (exit status 1 when\n"
           "                         one is lost or stuck); with --scene it plays that level once\n"
           "  --autoplay-levels N    levels it plays (default: one pass over the funnel)\n"
           "  --autoplay-offers accept|decline\n"
           "                         what it answers to videos, skin offers, special levels, rating (default decline)\n"
           "  --version, --help\n";
}

namespace {
constexpr double kMinFrameTime = 0.0001;
constexpr double kMaxFrameTime = 1;

// The whole text has to be the number, so "1.5s" fails because the parse stops before the s.
// Infinity and NaN are refused as well, which keeps the range checks of the callers meaningful.
bool number(const std::string& text, double& out) {
    auto [end, ec] = engine::parse_number(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size() && std::isfinite(out);
}
// from_chars into an unsigned type takes no sign, blank or 0x prefix, and reports a number too
// large for 64 bits as an error instead of wrapping. Empty text fails too.
bool whole(const std::string& text, uint64_t& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}
}  // namespace

ParsedOptions parse_options(const std::vector<std::string>& args) {
    ParsedOptions r;
    Options& o = r.options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument whatever it looks like, so "--script --headless" reads a script
        // named --headless. Raising i makes the loop skip the value; a still refers to the option,
        // so later messages name the right one.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) return r.error = a + " needs a value", false;
            out = args[++i];
            return true;
        };
        // Leaves out untouched when it fails. Negative numbers are refused in any case, zero only
        // when allow_zero is false.
        auto seconds = [&](std::optional<double>& out, bool allow_zero) {
            std::string v;
            double d = 0;
            if (!value(v)) return false;
            if (!number(v, d) || d < 0 || (!allow_zero && d == 0))
                return r.error = a + " needs a number of seconds" + (allow_zero ? "" : " above 0") + ", not \"" + v + "\"", false;
            out = d;
            return true;
        };
        // Stores the text as given, without asking whether the file exists; that shows when the
        // path is used.
        auto path = [&](std::optional<std::filesystem::path>& out) {
            std::string v;
            if (!value(v)) return false;
            out = v;
            return true;
        };
        bool ok = true;
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--list-objects") {
            o.list_objects = true;
        } else if (a == "--watch") {
            o.watch = true;
        } else if (a == "--autoplay") {
            o.autoplay = true;
        } else if (a == "--autoplay-levels") {
            std::string v;
            uint64_t n = 0;
            ok = value(v);
            // The upper bound also keeps the cast to int below from overflowing.
            if (ok && (!whole(v, n) || n == 0 || n > 10000000))
                r.error = "--autoplay-levels needs a number of levels from 1, not \"" + v + "\"", ok = false;
            o.autoplay_levels = static_cast<int>(n);
        } else if (a == "--autoplay-offers") {
            std::string v;
            ok = value(v);
            if (ok && v != "accept" && v != "decline")
                r.error = "--autoplay-offers needs accept or decline, not \"" + v + "\"", ok = false;
            o.autoplay_accept = v == "accept";
        } else if (a == "--quit-after-script") {
            o.quit_after_script = true;
        } else if (a == "--fixed-dt") {
            // Shorter frames would take forever to fill --max-seconds (1e-300 never does); longer
            // ones are far past the engine's 0.1 s cap on a frame's delta.
            std::string v;
            double d = 0;
            ok = value(v);
            if (ok && (!number(v, d) || d < kMinFrameTime || d > kMaxFrameTime)) {
                r.error = "--fixed-dt needs a number of seconds from 0.0001 to 1, not \"" + v + "\"";
                ok = false;
            }
            o.fixed_dt = d;
        } else if (a == "--max-seconds") {
            // Zero is allowed: a headless run then still steps one frame, as the limit is tested
            // after the step.
            ok = seconds(o.max_seconds, true);
        } else if (a == "--screen") {
            std::string v;
            ok = value(v);
            uint64_t w = 0, h = 0;
            // Splits at the first lower-case x: in "1080x2400" it is at 4, leaving "1080" and
            // "2400". "1x2x3" fails because "2x3" is not a whole number.
            size_t x = v.find('x');
            // The test for a missing x must come first, since the substr calls need a real
            // position. Each side may be 1 to 16384.
            if (ok && (x == std::string::npos || !whole(v.substr(0, x), w) || !whole(v.substr(x + 1), h) || w == 0 ||
                       h == 0 || w > 16384 || h > 16384)) {
                r.error = "--screen needs WIDTHxHEIGHT in pixels, like 1080x2400, not \"" + v + "\"";
                ok = false;
            }
            o.screen_width = static_cast<int>(w);
            o.screen_height = static_cast<int>(h);
        } else if (a == "--seed") {
            std::string v;
            uint64_t s = 0;
            ok = value(v);
            // The full 64-bit range is accepted, 0 included.
            if (ok && !whole(v, s)) r.error = "--seed needs a whole number, not \"" + v + "\"", ok = false;
            o.seed = s;
        } else if (a == "--level") {
            std::string v;
            uint64_t n = 0;
            ok = value(v);
            // Level numbers count from 0, so unlike --autoplay-levels zero is valid here.
            if (ok && (!whole(v, n) || n > 100000))
                r.error = "--level needs a level number from 0, not \"" + v + "\"", ok = false;
            o.level = static_cast<int>(n);
        } else if (a == "--scene") {
            ok = path(o.scene);
        } else if (a == "--data-dir") {
            ok = path(o.data_dir);
        } else if (a == "--content") {
            ok = path(o.content);
        } else if (a == "--script") {
            ok = path(o.script);
        } else if (a == "--record") {
            ok = path(o.record);
        } else if (a == "--dump-state") {
            ok = path(o.dump_state);
        } else if (a == "--remote-config") {
            ok = path(o.remote_config);
        } else if (a == "--publisher") {
            ok = path(o.publisher);
        } else if (a == "--channel") {
            std::string v;
            ok = value(v);
            // The size is in bytes, so a name with multi-byte characters reaches the limit with
            // fewer than 256 of them.
            if (ok && (v.empty() || v.size() > 256))
                r.error = "--channel needs a channel name of 1 to 256 bytes", ok = false;
            o.channel = v;
        } else if (a == "--screenshot-at") {
            // Takes two values, as in "--screenshot-at 2.5 shot.png". The order of the two calls
            // is the order of the arguments, and a successful parse has both fields set or
            // neither; run() reads the file without checking it, relying on that.
            ok = seconds(o.screenshot_at, true) && path(o.screenshot_file);
        } else {
            // Words without a leading dash end here too, as there are no positional arguments.
            r.error = "unknown option " + a + " (see --help)";
            ok = false;
        }
        // Stops at the first error, so that a later one cannot replace its message.
        if (!ok) return r;
    }
    // Checked after the loop so that the options can come in any order. When two of these rules
    // are broken, the later message stands: --quit-after-script with --autoplay-levels 3 and
    // nothing else reports the missing --autoplay.
    if (o.quit_after_script && !o.script) r.error = "--quit-after-script needs --script FILE";
    if (o.autoplay && o.script) r.error = "--autoplay and --script both give the input; choose one";
    if (!o.autoplay && (o.autoplay_levels || o.autoplay_accept)) r.error = "--autoplay-levels and --autoplay-offers need --autoplay";
    return r;
}

}  // namespace zelk
