// What a consent platform leaves on the device for every ad SDK to read: on
// a phone the consent strings in the app's shared preferences, here one small
// settings file in the data folder. The primary network's consent form
// writes the player's answer; both network stand-ins read it at each ad
// request, so "Do not consent" makes every later request non-personalised,
// in this run and the next ones. Without an answer nothing is restricted.
#pragma once

namespace sdk::adsim {

class ConsentSignal {
  public:
    static void Publish(bool personalisedAllowed);
    // Forgets the answer (the consent stand-in's reset).
    static void Clear();
    // True when the stored answer refuses personalised ads.
    static bool NonPersonalisedOnly();

    static constexpr const char* kFileName = "ad_consent_signal.dat";
};

}  // namespace sdk::adsim
