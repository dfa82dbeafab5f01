/*
 * Holds a tree of volume groups and turns their decibel levels into one linear gain. The
 * constructor checks the tree and fills _parameters with the exposed levels, so later walks to a
 * root need no checks of their own. SetFloat changes such a level and tells the listeners, which
 * can ask GroupGain for the new result. The asset loader reads JSON into groups and leaves the
 * checks between groups to the constructor.
 */
#include "engine/audio/AudioMixer.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/core/Errors.h"
#include "engine/data/JsonText.h"

namespace engine {

AudioMixer::AudioMixer(std::string name, std::vector<Group> groups)
    : _name(std::move(name)), _groups(std::move(groups)) {
    // Names are collected first, so a group may stand before its parent in the list.
    std::set<std::string> names;
    for (const Group& g : _groups) {
        if (g.name.empty()) throw LoadError("mixer '" + _name + "': a group has no name");
        if (!names.insert(g.name).second)
            throw LoadError("mixer '" + _name + "': group '" + g.name + "' twice");
    }
    for (const Group& g : _groups) {
        if (!g.parent.empty() && !names.count(g.parent))
            throw LoadError("mixer '" + _name + "': group '" + g.name + "' has unknown parent '" + g.parent +
                            "'");
        // Walking up at most |groups| steps must reach a root.
        const Group* at = &g;
        // Two groups that name each other take steps 0, 1 and 2, then 3, which is above 2 and
        // throws. A null `at` means that an ancestor has an unknown parent; that is reported when
        // the ancestor's own turn comes.
        for (size_t steps = 0; at && !at->parent.empty(); ++steps) {
            if (steps > _groups.size())
                throw LoadError("mixer '" + _name + "': group '" + g.name + "' is its own ancestor");
            at = FindGroup(at->parent);
        }
        if (!g.exposedParameter.empty()) {
            if (_parameters.count(g.exposedParameter))
                throw LoadError("mixer '" + _name + "': parameter '" + g.exposedParameter +
                                "' exposed twice");
            // From here on the parameter holds the group's level; volumeDb is only its starting
            // value.
            _parameters[g.exposedParameter] = g.volumeDb;
        }
    }
}

std::shared_ptr<AudioMixer> AudioMixer::CreateDefault() {
    return std::make_shared<AudioMixer>("MainMixer", std::vector<Group>{{"Master", "", 0, ""},
                                                                        {"Music", "Master", 0, "Music"},
                                                                        {"Sound", "Master", 0, "Sound"}});
}

// The pointer goes into _groups, which no method changes after construction.
const AudioMixer::Group* AudioMixer::FindGroup(const std::string& name) const {
    for (const Group& g : _groups)
        if (g.name == name) return &g;
    return nullptr;
}

bool AudioMixer::HasGroup(const std::string& group) const {
    return FindGroup(group) != nullptr;
}

bool AudioMixer::SetFloat(const std::string& parameter, float dB) {
    auto it = _parameters.find(parameter);
    if (it == _parameters.end() || std::isnan(dB)) return false;
    // Stored before the listeners run, so that they compute with the new level. They are told even
    // when it equals the old one.
    it->second = dB;
    // A listener may remove itself (or others) while being told.
    auto snapshot = _listeners;
    // The id check skips a listener removed earlier in this round; one added meanwhile is first
    // called at the next change.
    for (auto& [id, fn] : snapshot)
        if (_listeners.count(id)) fn();
    return true;
}

bool AudioMixer::GetFloat(const std::string& parameter, float& dB) const {
    auto it = _parameters.find(parameter);
    if (it == _parameters.end()) return false;
    dB = it->second;
    return true;
}

float AudioMixer::DecibelsToGain(float dB) {
    // Written as a negation so that not-a-number also gives 0. At exactly -80 the result is 0, not
    // the 0.0001 of the formula.
    if (!(dB > kSilenceDb)) return 0.0f;
    // -20 dB gives 0.1, 0 dB gives 1 and +20 dB gives 10, so a gain can exceed 1.
    return std::pow(10.0f, dB / 20.0f);
}

float AudioMixer::GroupDb(const Group& g) const {
    // at() finds the entry because the constructor added one for each exposed name.
    if (!g.exposedParameter.empty()) return _parameters.at(g.exposedParameter);
    return g.volumeDb;
}

float AudioMixer::GroupGain(const std::string& group) const {
    float gain = 1.0f;
    // Music at -20 dB under Master at -20 dB gives 0.1 * 0.1 = 0.01, and one silent ancestor makes
    // the product 0. The walk ends because the constructor refused cycles.
    for (const Group* g = FindGroup(group); g; g = g->parent.empty() ? nullptr : FindGroup(g->parent))
        gain *= DecibelsToGain(GroupDb(*g));
    return gain;
}

int AudioMixer::AddListener(std::function<void()> listener) {
    // Ids start at 1 and count up, so 0 can stand for no listener.
    int id = _nextListener++;
    _listeners[id] = std::move(listener);
    return id;
}

void AudioMixer::RemoveListener(int id) {
    _listeners.erase(id);
}

std::shared_ptr<AudioMixer> AssetLoader<AudioMixer>::Load(const std::string& path, AssetStore& store) {
    return Parse(path, store.ReadText(path));
}

std::shared_ptr<AudioMixer> AssetLoader<AudioMixer>::Parse(const std::string& path, const std::string& text) {
    std::string error;
    std::optional<nlohmann::json> parsed = JsonText::Parse(text, &error);
    if (!parsed) throw LoadError("mixer '" + path + "' is not valid JSON: " + error);
    nlohmann::json& doc = *parsed;
    // Throws, so the code after a failed check does not run; the look-ups below rely on that.
    auto fail = [&](const std::string& why) -> void { throw LoadError("mixer '" + path + "': " + why); };
    if (!doc.is_object()) fail("expected an object");
    if (!doc.contains("type") || doc["type"] != "AudioMixer") fail("\"type\" must be \"AudioMixer\"");
    if (!doc.contains("groups") || !doc["groups"].is_array()) fail("expected a \"groups\" list");
    std::vector<AudioMixer::Group> groups;
    for (const auto& g : doc["groups"]) {
        // g is const, where [] must not be used with a missing key, so contains() comes first.
        if (!g.is_object() || !g.contains("name") || !g["name"].is_string())
            fail("every group needs a \"name\"");
        AudioMixer::Group group;
        group.name = g["name"].get<std::string>();
        if (g.contains("parent")) {
            if (!g["parent"].is_string()) fail("group '" + group.name + "': \"parent\" must be text");
            group.parent = g["parent"].get<std::string>();
        }
        if (g.contains("volume")) {
            if (!g["volume"].is_number()) fail("group '" + group.name + "': \"volume\" must be a number");
            group.volumeDb = g["volume"].get<float>();
        }
        if (g.contains("exposed")) {
            if (!g["exposed"].is_string()) fail("group '" + group.name + "': \"exposed\" must be text");
            group.exposedParameter = g["exposed"].get<std::string>();
        }
        groups.push_back(std::move(group));
    }
    if (doc.contains("name") && !doc["name"].is_string()) fail("\"name\" must be text");
    std::string name = doc.value("name", path);
    try {
        return std::make_shared<AudioMixer>(std::move(name), std::move(groups));
    } catch (const LoadError& e) {
        // The constructor knows the mixer's name but not its file, so the path is put in front.
        throw LoadError("mixer '" + path + "': " + e.what());
    }
}

}  // namespace engine
