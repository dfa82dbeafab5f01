// Runs a cpp-httplib server on an ephemeral loopback port on its own thread,
// for the tests that talk HTTP to something real.
#pragma once

#include <httplib.h>

#include <stdexcept>
#include <string>
#include <thread>

namespace scrubtest {

class LoopbackServer {
  public:
    // Routes are set on server() before Start.
    httplib::Server& server() { return _server; }
    void Start() {
        _port = _server.bind_to_any_port("127.0.0.1");
        if (_port <= 0) throw std::runtime_error("cannot bind a loopback port");
        _thread = std::thread([this] { _server.listen_after_bind(); });
        // stop() is lost on a server that is not running yet, so wait for it.
        while (!_server.is_running()) std::this_thread::yield();
    }
    // The port then refuses connections.
    void Stop() {
        _server.stop();
        if (_thread.joinable()) _thread.join();
    }
    ~LoopbackServer() { Stop(); }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(_port) + path;
    }

  private:
    httplib::Server _server;
    std::thread _thread;
    int _port = 0;
};

}  // namespace scrubtest
