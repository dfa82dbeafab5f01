// An HTTP server on an ephemeral loopback port that answers every request
// with a length it never delivers: the status line, "Content-Length: 100"
// and 2 bytes of the body, then nothing, holding the connection until Stop
// or until `hold` has passed (so a test that goes wrong still ends). For the
// tests of what a stalled transfer may hold up.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace scrubtest {

class StallingServer {
  public:
    explicit StallingServer(std::chrono::seconds hold = std::chrono::seconds(300)) : _hold(hold) {}
    ~StallingServer() { Stop(); }
    StallingServer(const StallingServer&) = delete;
    StallingServer& operator=(const StallingServer&) = delete;

    void Start() {
        _listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (_listener < 0 || ::bind(_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(_listener, 16) != 0 ||
            ::getsockname(_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("cannot listen on a loopback port");
        _port = ntohs(address.sin_port);
        _thread = std::thread([this] { Serve(); });
    }
    void Stop() {
        {
            std::lock_guard lock(_mutex);
            _stopping = true;
        }
        _changed.notify_all();
        if (_thread.joinable()) _thread.join();
        if (_listener >= 0) ::close(_listener);
        _listener = -1;
    }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(_port) + path;
    }
    // Requests that got their 2 bytes and are being held.
    int Stalled() const {
        std::lock_guard lock(_mutex);
        return _stalled;
    }
    // True once `count` requests in all are held, false if they did not come within `wait`.
    bool WaitForStalls(int count, std::chrono::seconds wait) {
        std::unique_lock lock(_mutex);
        return _changed.wait_for(lock, wait, [this, count] { return _stalled >= count; });
    }

  private:
    void Serve() {
        const auto until = std::chrono::steady_clock::now() + _hold;
        std::vector<int> held;
        while (std::chrono::steady_clock::now() < until) {
            {
                std::lock_guard lock(_mutex);
                if (_stopping) break;
            }
            pollfd ready{_listener, POLLIN, 0};
            if (::poll(&ready, 1, 50) <= 0) continue;
            const int client = ::accept(_listener, nullptr, nullptr);
            if (client < 0) continue;
            ReadRequest(client);
            const std::string head =
                "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 100\r\n\r\n{\"";
            if (::send(client, head.data(), head.size(), MSG_NOSIGNAL) < 0) {
                ::close(client);
                continue;
            }
            held.push_back(client);
            {
                std::lock_guard lock(_mutex);
                ++_stalled;
            }
            _changed.notify_all();
        }
        for (int client : held) ::close(client);
    }
    // Up to the blank line (or 5 s, or 64 KB): the answer must not come
    // before the request was sent whole.
    static void ReadRequest(int client) {
        std::string request;
        char buffer[4096];
        while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
            pollfd ready{client, POLLIN, 0};
            if (::poll(&ready, 1, 5000) <= 0) return;
            const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
            if (got <= 0) return;
            request.append(buffer, static_cast<size_t>(got));
        }
    }

    const std::chrono::seconds _hold;
    int _listener = -1;
    int _port = 0;
    std::thread _thread;
    mutable std::mutex _mutex;
    std::condition_variable _changed;
    int _stalled = 0;
    bool _stopping = false;
};

}  // namespace scrubtest
