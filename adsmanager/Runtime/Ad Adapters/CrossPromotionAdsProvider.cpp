/*
 * Answers the ads facade's calls by passing them to the house-ad manager, so banner state and
 * pictures live there and this adapter keeps none. The interstitial is the one operation with work
 * of its own: it wraps the caller's callbacks so that the world stays suspended while the ad is up
 * and resumes before the caller hears the outcome. Operations with no house counterpart either
 * throw or return false.
 */
#include "adsmanager/Runtime/Ad Adapters/CrossPromotionAdsProvider.h"

#include "adsmanager/Runtime/CrossPromotion/CrossPromotionManager.h"
#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/World.h"

void CrossPromotionAdsProvider::Initialize() {
    CrossPromotionManager::Instance->Initialize();
}

bool CrossPromotionAdsProvider::ShowBannerAd(AdCallback, AdCallback, AdCallback) {
    return CrossPromotionManager::Instance->ShowCrossPromotionBannerAD();
}

bool CrossPromotionAdsProvider::ShowInterstitialAd(AdCallback onCompleteCallBack,
                                                   AdCallback onSkippedCallBack,
                                                   AdCallback onFailedCallBack) {
    CrossPromotionManager& house = *CrossPromotionManager::Instance;
    // The suspension lives in the callbacks the engine keeps: it ends when
    // they fire or are dropped (a click, a close, a newer show replacing them).
    auto suspension = std::make_shared<engine::World::Suspension>();
    auto queue = world().mainQueue();
    // Builds one wrapper per outcome, all sharing the same suspension, so whichever fires first
    // ends it. The caller's callback is posted to the main queue rather than run inside the
    // manager's own call, and the guard names it there. A null callback still releases the world.
    auto afterwards = [suspension, queue](AdCallback callback) -> AdCallback {
        return [suspension, queue, callback = std::move(callback)](const std::string& text) {
            suspension->Release();
            if (callback)
                queue->Post([callback, text] {
                    engine::World::Guard("house interstitial callback", [&] { callback(text); });
                });
        };
    };
    const bool shown = house.ShowCrossPromotionInterstitialAD(afterwards(std::move(onCompleteCallBack)),
                                                              afterwards(std::move(onSkippedCallBack)),
                                                              afterwards(std::move(onFailedCallBack)));
    // The wrappers already hold the shared suspension, so assigning through the pointer gives them
    // the live one. When nothing was shown, the world is never suspended.
    if (shown && house.interstitialADGameObject)
        *suspension =
            world().Suspend(house.interstitialADGameObject->name, house.interstitialADGameObject.Get());
    return shown;
}

bool CrossPromotionAdsProvider::ShowStaticInterstitialAd(AdCallback, AdCallback, AdCallback) {
    throw engine::NotImplementedError("CrossPromotionAdsProvider.ShowStaticInterstitialAd");
}

bool CrossPromotionAdsProvider::ShowRewardedAd(AdCallback, AdCallback, AdCallback) {
    engine::Log::Info("This is the log from cross promotion reward call.");
    return false;
}

void CrossPromotionAdsProvider::LoadBannerAD() {
    // The house banner has no separate load step, so loading and showing are the same request.
    CrossPromotionManager::Instance->ShowCrossPromotionBannerAD();
}

bool CrossPromotionAdsProvider::CheckInterstitialIsAvailable() {
    return CrossPromotionManager::Instance->HasInterstitialToShow();
}

bool CrossPromotionAdsProvider::CheckStaticInterstitialIsAvailable() {
    throw engine::NotImplementedError("CrossPromotionAdsProvider.CheckStaticInterstitialIsAvailable");
}

bool CrossPromotionAdsProvider::CheckBannerIsAvailable() {
    return CrossPromotionManager::Instance->HasBannerToShow();
}

void CrossPromotionAdsProvider::HideBanner() {
    CrossPromotionManager::Instance->HideCrossPromotionBanner();
}

void CrossPromotionAdsProvider::ShowHideBanner() {
    CrossPromotionManager::Instance->ShowCrossPromotionBannerAD();
}

void CrossPromotionAdsProvider::DestroyBanner() {
    // Destroying only hides: the manager keeps the banner, and a later show request goes to the
    // same manager.
    CrossPromotionManager::Instance->HideCrossPromotionBanner();
}
