/*
 * Keeps the collectors open on a thread as a chain: each constructor becomes current and its
 * destructor puts the outer one back, so they must close in reverse order.
 */
#include "engine/data/LoadProblems.h"

namespace engine {

namespace {
thread_local LoadProblems* t_current = nullptr;
}

LoadProblems::LoadProblems() : _outer(t_current) {
    t_current = this;
}

LoadProblems::~LoadProblems() {
    t_current = _outer;
}

void LoadProblems::Add(const std::string& problem) {
    if (_seen.insert(problem).second) _problems.push_back(problem);
}

bool LoadProblems::Collecting() {
    return t_current != nullptr;
}

LoadProblems* LoadProblems::Current() {
    return t_current;
}

void LoadProblems::Record(const char* what) {
    if (t_current) t_current->Add(what);
}

}  // namespace engine
