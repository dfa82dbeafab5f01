#include "adsmanager/Runtime/InternetConnectivity.h"

#include "adsmanager/Runtime/AdsManager.h"
#include "engine/device/Network.h"

void InternetConnectivity::Describe(engine::TypeInfo<InternetConnectivity>&) {}

void InternetConnectivity::Update() {
    // Without a facade there is no check to keep the panel up.
    bool checkOn = AdsManager::Instance && AdsManager::Instance->internetConnectivityState;
    if (!checkOn || engine::Network::GetReachability() != engine::Network::Reachability::NotReachable)
        gameObject()->SetActive(false);
}
