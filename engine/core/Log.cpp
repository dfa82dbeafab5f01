/*
 * Filters log lines by severity, escapes their control characters and hands the result to the
 * console and the registered sinks. The four severity helpers funnel into Write, which tests the
 * level first, so a suppressed line costs no escaping and no lock. Game time and frame number are
 * atomics outside the mutex, so FileSink can read them while Write holds it. CaptureSink keeps a
 * mutex of its own, because its readers do not go through Write.
 */
#include "engine/core/Log.h"

#include <algorithm>
#include <atomic>
#include <cinttypes>
#include <cstdio>

namespace engine {

bool Application::isEditor = false;

namespace {

// The mutex guards the sink list and the console flag and is held while sinks write. The atomics
// are read and set without it.
struct LogState {
    std::atomic<int> level{static_cast<int>(LogLevel::Info)};
    std::atomic<double> gameTime{0};
    std::atomic<int64_t> frame{0};
    std::mutex mutex;
    std::vector<std::shared_ptr<LogSink>> sinks;
    bool console = true;
    ConsoleSink consoleSink;
};

// Built on first use, so a line logged from another file's static initialiser already finds its
// state.
LogState& State() {
    static LogState* state = new LogState();  // never destroyed: usable during static teardown
    return *state;
}

}  // namespace

// Matching is exact and case-sensitive. On failure `level` keeps the value the caller gave it.
bool ParseLogLevel(std::string_view name, LogLevel& level) {
    static constexpr std::pair<std::string_view, LogLevel> kNames[] = {{"error", LogLevel::Error},
                                                                       {"warning", LogLevel::Warning},
                                                                       {"info", LogLevel::Info},
                                                                       {"debug", LogLevel::Debug}};
    for (const auto& [n, l] : kNames)
        if (n == name) {
            level = l;
            return true;
        }
    return false;
}

void Log::Error(std::string_view line) {
    Write(LogLevel::Error, line);
}
void Log::Warning(std::string_view line) {
    Write(LogLevel::Warning, line);
}
void Log::Info(std::string_view line) {
    Write(LogLevel::Info, line);
}
void Log::Debug(std::string_view line) {
    Write(LogLevel::Debug, line);
}

void Log::SetLevel(LogLevel level) {
    State().level = static_cast<int>(level);
}

LogLevel Log::level() {
    return static_cast<LogLevel>(State().level.load());
}

bool Log::Enabled(LogLevel level) {
    // Severities count up from Error at 0 to Debug at 3: with the level at Info (2), a Warning (1)
    // passes and a Debug (3) does not.
    return static_cast<int>(level) <= State().level.load(std::memory_order_relaxed);
}

void Log::SetFrameStamp(double gameTime, int64_t frame) {
    LogState& s = State();
    s.gameTime.store(gameTime, std::memory_order_relaxed);
    s.frame.store(frame, std::memory_order_relaxed);
}

namespace {

// Must catch whatever Escape rewrites, since Escape returns the line as it is when this says
// false.
bool NeedsEscape(std::string_view line) {
    for (size_t i = 0; i < line.size(); ++i) {
        // Plain char may be signed; without the cast, bytes from 0x80 up could turn negative and
        // count as below 0x20.
        const auto c = static_cast<unsigned char>(line[i]);
        if ((c < 0x20 && c != '\t') || c == 0x7f) return true;
        // UTF-8 writes U+0080 to U+009F as 0xc2 and then 0x80 to 0x9f. A higher second byte, as in
        // 0xc2 0xa9, is no control and passes.
        if (c == 0xc2 && i + 1 < line.size() && static_cast<unsigned char>(line[i + 1]) >= 0x80 &&
            static_cast<unsigned char>(line[i + 1]) <= 0x9f)
            return true;
    }
    return false;
}

}  // namespace

std::string Log::Escape(std::string_view line) {
    if (!NeedsEscape(line)) return std::string(line);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(line.size() + 16);
    for (size_t i = 0; i < line.size(); ++i) {
        const auto c = static_cast<unsigned char>(line[i]);
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if ((c < 0x20 && c != '\t') || c == 0x7f) {
            out += "\\x";
            // High half first: 0x1b gives '1' and then 'b', so the text reads \x1b.
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else if (c == 0xc2 && i + 1 < line.size() && static_cast<unsigned char>(line[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(line[i + 1]) <= 0x9f) {
            const auto c1 = static_cast<unsigned char>(line[++i]);
            out += "\\u00";
            out += kHex[c1 >> 4];
            out += kHex[c1 & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

void Log::Write(LogLevel level, std::string_view line) {
    if (!Enabled(level)) return;
    const std::string escaped = Escape(line);
    LogState& s = State();
    // Held across the sinks' Write calls and not recursive, so a sink must not log an enabled line
    // or add or remove sinks from there.
    std::lock_guard lock(s.mutex);
    if (s.console) s.consoleSink.Write(level, escaped);
    for (auto& sink : s.sinks) sink->Write(level, escaped);
}

void Log::AddSink(std::shared_ptr<LogSink> sink) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.sinks.push_back(std::move(sink));
}

void Log::RemoveSink(const std::shared_ptr<LogSink>& sink) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    // Compares pointers and removes every match, so a sink added twice goes completely and an
    // unknown one changes nothing.
    s.sinks.erase(std::remove(s.sinks.begin(), s.sinks.end(), sink), s.sinks.end());
}

void Log::SetConsoleEnabled(bool enabled) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.console = enabled;
}

bool Log::consoleEnabled() {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    return s.console;
}

void ConsoleSink::Write(LogLevel level, std::string_view line) {
    std::FILE* out = level == LogLevel::Error || level == LogLevel::Warning ? stderr : stdout;
    std::fwrite(line.data(), 1, line.size(), out);
    std::fputc('\n', out);
    std::fflush(out);
}

// Opens for appending. If that fails _file stays null, ok() reports it and Write drops its lines.
FileSink::FileSink(const std::string& path) : _file(std::fopen(path.c_str(), "a")) {}

FileSink::~FileSink() {
    if (_file) std::fclose(_file);
}

void FileSink::Write(LogLevel level, std::string_view line) {
    if (!_file) return;
    // Indexed by the LogLevel value, so the letters must follow the enumerators' order.
    static constexpr char kLetters[] = {'E', 'W', 'I', 'D'};
    LogState& s = State();
    std::fprintf(_file, "%c t=%.3f f=%" PRId64 " ", kLetters[static_cast<int>(level)],
                 s.gameTime.load(std::memory_order_relaxed), s.frame.load(std::memory_order_relaxed));
    std::fwrite(line.data(), 1, line.size(), _file);
    std::fputc('\n', _file);
    std::fflush(_file);
}

void CaptureSink::Write(LogLevel level, std::string_view line) {
    std::lock_guard lock(_mutex);
    _lines.push_back({level, std::string(line)});
}

std::vector<CaptureSink::Line> CaptureSink::Lines() const {
    std::lock_guard lock(_mutex);
    // A copy, so the caller can walk it while other threads go on logging.
    return _lines;
}

bool CaptureSink::Contains(std::string_view fragment) const {
    return Count(fragment) > 0;
}

bool CaptureSink::ContainsError(std::string_view fragment) const {
    std::lock_guard lock(_mutex);
    return std::any_of(_lines.begin(), _lines.end(), [&](const Line& l) {
        return l.level == LogLevel::Error && l.text.find(fragment) != std::string::npos;
    });
}

// Counts lines, not occurrences: a line holding the fragment twice counts once, and an empty
// fragment matches every line.
int CaptureSink::Count(std::string_view fragment) const {
    std::lock_guard lock(_mutex);
    return static_cast<int>(std::count_if(_lines.begin(), _lines.end(), [&](const Line& l) {
        return l.text.find(fragment) != std::string::npos;
    }));
}

void CaptureSink::Clear() {
    std::lock_guard lock(_mutex);
    _lines.clear();
}

ScopedLogCapture::ScopedLogCapture() : _sink(std::make_shared<CaptureSink>()) {
    Log::AddSink(_sink);
}
ScopedLogCapture::~ScopedLogCapture() {
    // RemoveSink waits for the log's mutex, so no Write is still inside the sink once this
    // returns.
    Log::RemoveSink(_sink);
}

}  // namespace engine
