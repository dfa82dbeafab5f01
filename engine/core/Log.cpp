#include "engine/core/Log.h"

#include <algorithm>
#include <cstdio>

namespace engine {

bool Application::isEditor = false;

namespace {

struct LogState {
    std::mutex mutex;
    std::vector<std::shared_ptr<LogSink>> sinks;
    bool console = true;
    ConsoleSink consoleSink;
};

LogState& State() {
    static LogState* state = new LogState();  // never destroyed: usable during static teardown
    return *state;
}

}  // namespace

void Log::Info(std::string_view line) {
    Write(LogLevel::Info, line);
}
void Log::Error(std::string_view line) {
    Write(LogLevel::Error, line);
}

void Log::Write(LogLevel level, std::string_view line) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    if (s.console) s.consoleSink.Write(level, line);
    for (auto& sink : s.sinks) sink->Write(level, line);
}

void Log::AddSink(std::shared_ptr<LogSink> sink) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.sinks.push_back(std::move(sink));
}

void Log::RemoveSink(const std::shared_ptr<LogSink>& sink) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.sinks.erase(std::remove(s.sinks.begin(), s.sinks.end(), sink), s.sinks.end());
}

void Log::SetConsoleEnabled(bool enabled) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.console = enabled;
}

void ConsoleSink::Write(LogLevel level, std::string_view line) {
    std::FILE* out = level == LogLevel::Error ? stderr : stdout;
    std::fwrite(line.data(), 1, line.size(), out);
    std::fputc('\n', out);
    std::fflush(out);
}

FileSink::FileSink(const std::string& path) : _file(std::fopen(path.c_str(), "a")) {}

FileSink::~FileSink() {
    if (_file) std::fclose(_file);
}

void FileSink::Write(LogLevel level, std::string_view line) {
    if (!_file) return;
    std::fputs(level == LogLevel::Error ? "E " : "I ", _file);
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
    Log::RemoveSink(_sink);
}

}  // namespace engine
