// An SDK-style event: handlers added with +=, called in the order added.
// Raising works on a copy, so a handler may add handlers safely.
#pragma once

#include <functional>
#include <vector>

namespace sdk::adsim {

template <class... Args>
class Signal {
  public:
    using Handler = std::function<void(Args...)>;
    Signal& operator+=(Handler h) {
        if (h) _handlers.push_back(std::move(h));
        return *this;
    }
    void Clear() { _handlers.clear(); }
    bool empty() const { return _handlers.empty(); }
    void operator()(Args... args) const {
        const std::vector<Handler> copy = _handlers;
        for (const Handler& h : copy) h(args...);
    }

  private:
    std::vector<Handler> _handlers;
};

}  // namespace sdk::adsim
