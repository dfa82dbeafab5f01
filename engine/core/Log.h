// Log lines go to every registered sink. Sinks may be added from any thread;
// writing is serialised so lines never interleave. Lines less severe than the
// level set (info by default) go nowhere. The main loop stamps each frame's
// game time and number, which the file log writes before every line. Lines
// carry outside text (downloaded data, addresses, file names), so control
// characters are escaped before any sink sees them: a newline in a value
// cannot forge a line, and terminal escape codes never reach the console.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Most severe first: a level lets through itself and everything above it.
enum class LogLevel { Error, Warning, Info, Debug };

// "error", "warning", "info" or "debug"; false for anything else.
bool ParseLogLevel(std::string_view name, LogLevel& level);

class LogSink {
  public:
    virtual ~LogSink() = default;
    virtual void Write(LogLevel level, std::string_view line) = 0;
};

class Log {
  public:
    static void Error(std::string_view line);
    static void Warning(std::string_view line);
    static void Info(std::string_view line);
    static void Debug(std::string_view line);
    static void Write(LogLevel level, std::string_view line);
    // The line with C0 controls but tab, DEL and the C1 controls (as UTF-8)
    // written as \n, \r, \xNN or \u00NN, and backslashes left alone; the
    // same line when there is nothing to escape.
    static std::string Escape(std::string_view line);

    static void SetLevel(LogLevel level);
    static LogLevel level();
    static bool Enabled(LogLevel level);
    // The frame being run, for line stamps; lines from worker threads carry
    // the frame the main thread is in.
    static void SetFrameStamp(double gameTime, int64_t frame);

    static void AddSink(std::shared_ptr<LogSink> sink);
    static void RemoveSink(const std::shared_ptr<LogSink>& sink);
    // The console sink is on by default; tests and quiet runs turn it off.
    static void SetConsoleEnabled(bool enabled);
    // So that code that silences the console for a while can put back what it found.
    static bool consoleEnabled();
};

// Writes to stdout (info, debug) and stderr (error, warning), the line alone.
class ConsoleSink : public LogSink {
  public:
    void Write(LogLevel level, std::string_view line) override;
};

// Appends lines to a file, flushed after each line: a level letter, the game
// time and the frame number, then the line ("W t=12.350 f=741 text").
class FileSink : public LogSink {
  public:
    explicit FileSink(const std::string& path);
    ~FileSink() override;
    void Write(LogLevel level, std::string_view line) override;
    bool ok() const { return _file != nullptr; }

  private:
    std::FILE* _file = nullptr;
};

// Keeps every line so tests can assert on what was logged.
class CaptureSink : public LogSink {
  public:
    struct Line {
        LogLevel level;
        std::string text;
    };
    void Write(LogLevel level, std::string_view line) override;
    std::vector<Line> Lines() const;
    // True when some line contains the fragment (at the given level, if any).
    bool Contains(std::string_view fragment) const;
    bool ContainsError(std::string_view fragment) const;
    int Count(std::string_view fragment) const;
    void Clear();

  private:
    mutable std::mutex _mutex;
    std::vector<Line> _lines;
};

// Adds a capture sink for the lifetime of the object.
class ScopedLogCapture {
  public:
    ScopedLogCapture();
    ~ScopedLogCapture();
    ScopedLogCapture(const ScopedLogCapture&) = delete;
    ScopedLogCapture& operator=(const ScopedLogCapture&) = delete;
    CaptureSink& sink() { return *_sink; }
    CaptureSink* operator->() { return _sink.get(); }

  private:
    std::shared_ptr<CaptureSink> _sink;
};

struct Application {
    // When true, log lines keep their colour markup tags (as an editor console
    // would show them); the stand-alone game passes them through unchanged too.
    static bool isEditor;
};

}  // namespace engine
