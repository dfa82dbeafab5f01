// A mixer: named groups whose volumes, in decibels, multiply down a tree
// (Master -> Music, Sound). A group's volume can be exposed as a named float
// parameter that game code sets at run time with SetFloat; -80 dB or below is
// silence, 0 dB is full level. A source routed to a group plays at
//   volume * product over the group and its ancestors of 10^(dB / 20).
// Listeners hear every change at once, so playing sources follow it.
//
// Authored as a JSON asset ("audio/main_mixer.json"):
//   {"type": "AudioMixer", "name": "MainMixer", "groups": [
//      {"name": "Master"},
//      {"name": "Music", "parent": "Master", "volume": 0, "exposed": "Music"},
//      {"name": "Sound", "parent": "Master", "volume": 0, "exposed": "Sound"}]}
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/data/AssetStore.h"

namespace engine {

class AudioMixer {
  public:
    static constexpr float kSilenceDb = -80.0f;

    struct Group {
        std::string name;
        std::string parent;            // empty for a root group
        float volumeDb = 0;            // authored level
        std::string exposedParameter;  // name of the parameter driving volumeDb, or empty
    };

    // Throws LoadError when names repeat, a parent is unknown or the tree has a cycle.
    AudioMixer(std::string name, std::vector<Group> groups);
    // Master with Music and Sound beneath, both exposed under their own names.
    static std::shared_ptr<AudioMixer> CreateDefault();

    const std::string& name() const { return _name; }
    const std::vector<Group>& groups() const { return _groups; }
    bool HasGroup(const std::string& group) const;

    // False (and nothing changes) for an unknown parameter or a value that is not a number.
    bool SetFloat(const std::string& parameter, float dB);
    // False for an unknown parameter.
    bool GetFloat(const std::string& parameter, float& dB) const;

    // Linear gain of a group including its ancestors; 1 for an unknown group.
    float GroupGain(const std::string& group) const;
    static float DecibelsToGain(float dB);

    // Called after each successful SetFloat. Returns an id for RemoveListener.
    int AddListener(std::function<void()> listener);
    void RemoveListener(int id);

  private:
    const Group* FindGroup(const std::string& name) const;
    float GroupDb(const Group& g) const;

    std::string _name;
    std::vector<Group> _groups;
    std::map<std::string, float> _parameters;  // exposed name -> dB
    std::map<int, std::function<void()>> _listeners;
    int _nextListener = 1;
};

template <>
struct AssetLoader<AudioMixer> {
    static std::shared_ptr<AudioMixer> Load(const std::string& path, AssetStore& store);
    // The mixer described by a file's text; `path` names it in errors.
    static std::shared_ptr<AudioMixer> Parse(const std::string& path, const std::string& text);
};

}  // namespace engine
