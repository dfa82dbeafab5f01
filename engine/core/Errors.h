// Contract violations are thrown; expected failures are logged, never thrown.
// The frame loop catches whatever escapes one callback and logs it.
#pragma once

#include <stdexcept>
#include <string>

namespace engine {

class EngineError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Names the argument and the value it was given.
class ArgumentOutOfRangeError : public EngineError {
  public:
    ArgumentOutOfRangeError(const std::string& paramName, const std::string& value)
        : EngineError("Specified argument was out of the range of valid values. (Parameter '" + paramName +
                      "', actual value " + value + ")"),
          paramName(paramName) {}
    std::string paramName;
};

class NullReferenceError : public EngineError {
  public:
    explicit NullReferenceError(
        const std::string& what = "Object reference not set to an instance of an object")
        : EngineError(what) {}
};

class NotImplementedError : public EngineError {
  public:
    explicit NotImplementedError(const std::string& what = "The method or operation is not implemented.")
        : EngineError(what) {}
};

class IndexOutOfRangeError : public EngineError {
  public:
    explicit IndexOutOfRangeError(const std::string& what = "Index was outside the bounds of the array.")
        : EngineError(what) {}
};

class FormatError : public EngineError {
  public:
    explicit FormatError(const std::string& what) : EngineError(what) {}
};

// A data file (scene, template, asset) that does not load.
class LoadError : public EngineError {
  public:
    explicit LoadError(const std::string& what) : EngineError(what) {}
};

}  // namespace engine
