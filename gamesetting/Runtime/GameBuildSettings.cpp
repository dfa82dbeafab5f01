/*
 * Looks up one account's link by reading and parsing the content file afresh on each call. It goes
 * through the current world's assets, so a world must exist first.
 */
#include "gamesetting/Runtime/GameBuildSettings.h"

#include <nlohmann/json.hpp>

#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/data/JsonText.h"

std::string GameBuildSettings::PrivacyPolicyLink(const std::string& account) {
    std::string text;
    try {
        text = engine::World::Current().assets().ReadText(File);
    } catch (const engine::LoadError& e) {
        engine::Log::Error(std::string("Build settings: ") + e.what());
        return {};
    }
    // Unparsable text becomes a null value, which then fails the object check below and is
    // reported there.
    nlohmann::json j = engine::JsonText::Parse(text, nullptr).value_or(nlohmann::json());
    // Points into j, so j must outlive the lookup.
    const nlohmann::json* links = nullptr;
    if (j.is_object() && j.contains("privacyPolicyLinks") && j["privacyPolicyLinks"].is_object())
        links = &j["privacyPolicyLinks"];
    if (!links) {
        engine::Log::Error(std::string("Build settings: ") + File + " has no \"privacyPolicyLinks\" object");
        return {};
    }
    auto it = links->find(account);
    // An entry that is not a string counts as missing, since get would throw on it.
    if (it == links->end() || !it->is_string()) {
        engine::Log::Error(std::string("Build settings: no privacy-policy address for the account ") +
                           account);
        return {};
    }
    return it->get<std::string>();
}
