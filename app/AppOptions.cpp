/*
 * Turns the argument list into an AppOptions, or into no value and one reason. A single pass walks
 * the arguments: the name picks a branch, and small lambdas take its value from after "=" or from
 * the next argument, moving the shared index on when they use it. The first problem ends the
 * parse, so a half-filled object never reaches the caller. When an option with a value is
 * repeated, the last one wins.
 */
#include "app/AppOptions.h"

#include "app/BuildInfo.h"

#include <charconv>
#include <cmath>

namespace {

// The end-pointer test makes the whole string count: "12x" reads 12 but stops at "x" and fails.
// Empty text and numbers too large for int fail through ec.
bool ParseInt(const std::string& s, int& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

// Plain decimal only: from_chars takes no hex ("0x10"), no leading blanks or
// "+", and nothing after the number.
bool ParseDouble(const std::string& s, double& out) {
    // The general format also takes an exponent, so "1e2" reads as 100.
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out, std::chars_format::general);
    // from_chars reads "inf" and "nan" as numbers; isfinite refuses them. A NaN would otherwise
    // slip past the caller's s < 0 test.
    return ec == std::errc() && p == s.data() + s.size() && std::isfinite(out);
}

// Only picks the wording of the shared error at the end of the loop. An option read through text()
// must be listed here, or a missing value would be reported as "takes no value".
bool IsValued(const std::string& name) {
    return name == "--screenshots" || name == "--data-dir" || name == "--content" || name == "--config" ||
           name == "--log" || name == "--scene" || name == "--log-level";
}

}  // namespace

std::optional<AppOptions> AppOptions::Parse(const std::vector<std::string>& args, std::string* error) {
    AppOptions o;
    auto fail = [&](const std::string& why) -> std::optional<AppOptions> {
        if (error) *error = why;
        return std::nullopt;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::optional<std::string> inlineValue;
        // Splits at the first "=", so "--config=a=b" gives the value "a=b". A single-dash argument
        // is not split: "-h=1" stays whole and ends as unknown.
        if (auto eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
            inlineValue = name.substr(eq + 1);
            name = name.substr(0, eq);
        }
        // The next argument is this option's value unless it is an option
        // itself ("--data-dir --fast" lacks a value); "--name=-x" can still say it.
        auto value = [&]() -> std::optional<std::string> {
            if (inlineValue) return inlineValue;
            if (i + 1 >= args.size() || args[i + 1].rfind('-', 0) == 0) return std::nullopt;
            // Moving i on keeps the loop from reading the value as an option next, so a branch
            // must call value() only once.
            return args[++i];
        };
        // A flag has no off form: "--fast=0" is an error. The field is set even then, which does
        // no harm because the failed parse drops the object.
        auto flag = [&](bool& field) {
            field = true;
            return !inlineValue;
        };
        // Refuses an empty value such as "--log=", so after a successful parse an empty string in
        // these fields means the option was not given.
        auto text = [&](std::string& field) {
            auto v = value();
            if (!v || v->empty()) return false;
            field = *v;
            return true;
        };

        bool ok = true;
        if (name == "--headless") {
            ok = flag(o.headless);
            o.headlessGiven = true;
        } else if (name == "--fast") {
            ok = flag(o.fast);
        } else if (name == "--autoplay") {
            ok = flag(o.autoplay);
        } else if (name == "--offline") {
            ok = flag(o.offline);
        } else if (name == "--draw-every-frame") {
            ok = flag(o.drawEveryFrame);
        } else if (name == "--audio") {
            ok = flag(o.audio);
        } else if (name == "--trace-events") {
            ok = flag(o.traceEvents);
        } else if (name == "--help" || name == "-h") {
            ok = flag(o.help);
        } else if (name == "--watch") {
            ok = flag(o.watch);
        } else if (name == "--check-content") {
            ok = flag(o.checkContent);
        } else if (name == "--version") {
            ok = flag(o.version);
        } else if (name == "--log-level") {
            auto v = value();
            if (!v || !engine::ParseLogLevel(*v, o.logLevel))
                return fail("--log-level needs one of error, warning, info, debug");
        } else if (name == "--levels") {
            auto v = value();
            // Writes straight into o.levels, even for a value then refused; the failure discards
            // o.
            if (!v || !ParseInt(*v, o.levels) || o.levels < 1)
                return fail("--levels needs a whole number of at least 1");
            // The default is 1, so the number alone cannot tell "--levels 1" from no option.
            o.levelsGiven = true;
        } else if (name == "--start-level") {
            auto v = value();
            int k = 0;
            if (!v || !ParseInt(*v, k) || k < 1)
                return fail("--start-level needs a level number of at least 1");
            o.startLevel = k;
        } else if (name == "--seconds") {
            auto v = value();
            double s = 0;
            // "--seconds=-5" parses as a number and is refused here; 0 is accepted.
            if (!v || !ParseDouble(*v, s) || s < 0)
                return fail("--seconds needs a number of seconds, 0 or more");
            o.seconds = s;
        } else if (name == "--screenshots") {
            ok = text(o.screenshotDir);
        } else if (name == "--data-dir") {
            ok = text(o.dataDir);
        } else if (name == "--content") {
            ok = text(o.contentDir);
        } else if (name == "--config") {
            ok = text(o.configFile);
        } else if (name == "--scene") {
            ok = text(o.sceneFile);
        } else if (name == "--log") {
            ok = text(o.logFile);
        } else {
            // No branch has called value() here, so args[i] is still the argument as typed, with
            // any "=value" part. Bare words end here too.
            return fail("unknown option '" + args[i] + "'");
        }
        if (!ok) return fail(IsValued(name) ? name + " needs a value" : name + " takes no value");
    }
    return o;
}

// This text is kept by hand beside the branches of Parse; a new option needs an entry in both.
std::string AppOptions::Usage() {
    return "Usage: scrubbly [options]\n"
           "  --headless         draw offscreen (default without DISPLAY / WAYLAND_DISPLAY)\n"
           "  --fast             fixed 60 Hz steps as fast as possible (real time simulated)\n"
           "  --autoplay         let the built-in player play through pointer events\n"
           "  --levels N         with --autoplay: stop after N completed levels (default: all, once)\n"
           "  --start-level K    store level K as the next one to play (past the last: the first)\n"
           "  --seconds S        stop after S seconds of game time\n"
           "  --screenshots DIR  write a 540x960 PNG whenever the visible screen changes, and at the end\n"
           "  --data-dir DIR     settings and analytics files (default the XDG data folder)\n"
           "  --content DIR      content folder (default the shipped one)\n"
           "  --config FILE      services configuration (default content/services.json)\n"
           "  --scene FILE       start this content scene instead of the build's scene 0\n"
           "                     (the widget sandbox: --scene scenes/sandbox.json)\n"
           "  --offline          behave as without a network connection (no remote configuration fetch)\n"
           "  --log FILE         also write the log to FILE, each line with its game time and frame\n"
           "  --log-level L      error, warning, info (default) or debug\n"
           "  --draw-every-frame headless: draw every frame, not only the screenshots\n"
           "  --audio            headless: open an audio device too (default silent)\n"
           "  --trace-events     log every event emit and the listeners it reaches\n"
           "  --check-content    load every scene, template and level of the content (--content DIR)\n"
           "                     and list every problem; exit 1 if there is any\n"
           "  --watch            reload the running level (or scene) when its files change on disk;\n"
           "                     a change that does not load is logged and shown in a banner\n"
           "  --version          the version and build\n"
           "  --help             this text\n";
}

std::string AppOptions::VersionLine() {
    return std::string("scrubbly ") + BuildInfo::kVersion + " (build " + BuildInfo::Commit() + ")";
}
