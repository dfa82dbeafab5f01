#include "adsmanager/Runtime/Ad Adapters/CrossPromotionAdsProvider.h"

#include "adsmanager/Runtime/CrossPromotion/CrossPromotionManager.h"
#include "engine/core/Errors.h"
#include "engine/core/Log.h"

void CrossPromotionAdsProvider::Initialize() {
    CrossPromotionManager::Instance->Initialize();
}

bool CrossPromotionAdsProvider::ShowBannerAd(AdCallback, AdCallback, AdCallback) {
    return CrossPromotionManager::Instance->ShowCrossPromotionBannerAD();
}

bool CrossPromotionAdsProvider::ShowInterstitialAd(AdCallback onCompleteCallBack,
                                                   AdCallback onSkippedCallBack,
                                                   AdCallback onFailedCallBack) {
    return CrossPromotionManager::Instance->ShowCrossPromotionInterstitialAD(
        std::move(onCompleteCallBack), std::move(onSkippedCallBack), std::move(onFailedCallBack));
}

bool CrossPromotionAdsProvider::ShowStaticInterstitialAd(AdCallback, AdCallback, AdCallback) {
    throw engine::NotImplementedError("CrossPromotionAdsProvider.ShowStaticInterstitialAd");
}

bool CrossPromotionAdsProvider::ShowRewardedAd(AdCallback, AdCallback, AdCallback) {
    engine::Log::Info("This is the log from cross promotion reward call.");
    return false;
}

void CrossPromotionAdsProvider::LoadBannerAD() {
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
    CrossPromotionManager::Instance->HideCrossPromotionBanner();
}

ENGINE_REGISTER_COMPONENT(CrossPromotionAdsProvider)
