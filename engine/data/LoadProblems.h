// A content check wants every problem of a load at once, not the first. While
// a LoadProblems is open on a thread, the loaders record each problem and go
// on with the next field, component, object or reference; the load then
// builds what it can and activates nothing, so no game code runs. Without
// one, every problem fails the load as before.
#pragma once

#include <set>
#include <string>
#include <vector>

namespace engine {

class LoadProblems {
  public:
    LoadProblems();
    ~LoadProblems();
    LoadProblems(const LoadProblems&) = delete;
    LoadProblems& operator=(const LoadProblems&) = delete;

    // In the order found; the same problem reached twice (a template used
    // by two objects) is listed once.
    const std::vector<std::string>& problems() const { return _problems; }
    void Add(const std::string& problem);

    static bool Collecting();
    static LoadProblems* Current();
    // Runs `fn`; while collecting, a problem it fails with is recorded and
    // false returned; otherwise the failure goes on up.
    template <class F>
    static bool Guard(F&& fn);

  private:
    static void Record(const char* what);
    std::vector<std::string> _problems;
    std::set<std::string> _seen;
    LoadProblems* _outer;
};

template <class F>
bool LoadProblems::Guard(F&& fn) {
    if (!Collecting()) {
        fn();
        return true;
    }
    try {
        fn();
        return true;
    } catch (const std::exception& e) {
        Record(e.what());
    }
    return false;
}

}  // namespace engine
