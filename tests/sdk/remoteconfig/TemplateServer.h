// A parameter-template server on loopback (cpp-httplib, ephemeral port) whose
// answer a test sets: body, status, and a delay that the destructor cuts
// short. Also a helper for the template text itself.
#pragma once

#include "tests/LoopbackServer.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <thread>

namespace scrubtest {

// {"parameters": {key: {"defaultValue": {"value": text}}}, "version": {...}}
inline std::string TemplateText(const std::map<std::string, std::string>& values, int version = 1) {
    // Starts as an explicit object because a default json value is null: an empty map must still
    // give "parameters": {}, as the initial _body does.
    nlohmann::json params = nlohmann::json::object();
    // nlohmann turns a braced list of string-keyed pairs into an object, so {"a": "1"} adds "a":
    // {"defaultValue": {"value": "1"}, "valueType": "STRING"}.
    for (auto& [k, v] : values) params[k] = {{"defaultValue", {{"value", v}}}, {"valueType", "STRING"}};
    return nlohmann::json{{"parameters", params}, {"version", {{"versionNumber", std::to_string(version)}}}}
        .dump();
}

class TemplateServer {
  public:
    TemplateServer() {
        _loopback.server().Get("/template.json", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock lock(_mutex);
            // Counted before the delay, so Requests() already includes a request whose answer is
            // still held back.
            ++_requests;
            auto delay = _delay;
            // The wait releases _mutex, so the setters and Stop() can run meanwhile. Body and
            // status are read afterwards: a Serve() during the delay changes this answer, while a
            // SetDelay() affects later requests only.
            if (delay.count() > 0) _cv.wait_for(lock, delay, [this] { return _stopping; });
            res.status = _status;
            res.set_content(_body, "application/json");
        });
        _loopback.Start();
    }
    ~TemplateServer() { Stop(); }
    TemplateServer(const TemplateServer&) = delete;
    TemplateServer& operator=(const TemplateServer&) = delete;

    // Stops answering; the port then refuses connections.
    void Stop() {
        {
            // Set under the lock so that a handler about to wait cannot miss the wake-up. The lock
            // is dropped before _loopback.Stop() because a woken handler must retake it to finish.
            std::lock_guard lock(_mutex);
            _stopping = true;
        }
        _cv.notify_all();
        _loopback.Stop();
    }

    std::string Url() const { return _loopback.Url("/template.json"); }
    void Serve(std::string body, int status = 200) {
        std::lock_guard lock(_mutex);
        _body = std::move(body);
        _status = status;
    }
    void ServeValues(const std::map<std::string, std::string>& values, int version = 1) {
        Serve(TemplateText(values, version));
    }
    void SetDelay(std::chrono::milliseconds delay) {
        std::lock_guard lock(_mutex);
        _delay = delay;
    }
    int Requests() const {
        std::lock_guard lock(_mutex);
        return _requests;
    }

  private:
    // Declared first and so destroyed last, after the mutex and condition variable its handler
    // uses; hence the destructor calls Stop() before any member goes.
    LoopbackServer _loopback;
    mutable std::mutex _mutex;
    std::condition_variable _cv;
    std::string _body = TemplateText({});
    int _status = 200;
    std::chrono::milliseconds _delay{0};
    int _requests = 0;
    bool _stopping = false;
};

}  // namespace scrubtest
