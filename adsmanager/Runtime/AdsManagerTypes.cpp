/*
 * Puts the ad components into the global type registry, each under a text name equal to its class
 * name. The work hangs on one function-local static, so the function may be called from several
 * start-up paths and still registers everything a single time.
 */
#include "adsmanager/Runtime/AdsManagerTypes.h"

#include "adsmanager/Runtime/ATT/ATTConsent.h"
#include "adsmanager/Runtime/Ad Adapters/AdMobAdsProvider.h"
#include "adsmanager/Runtime/Ad Adapters/CrossPromotionAdsProvider.h"
#include "adsmanager/Runtime/Ad Adapters/MaxAdsProvider.h"
#include "adsmanager/Runtime/AdmobNativeAD.h"
#include "adsmanager/Runtime/AdmobRectBanner.h"
#include "adsmanager/Runtime/AdsManager.h"
#include "adsmanager/Runtime/ConsentManager.h"
#include "adsmanager/Runtime/CrossPromotion/CrossPromotionManager.h"
#include "adsmanager/Runtime/GameUpdate.h"
#include "adsmanager/Runtime/InternetConnectivity.h"
#include "adsmanager/Runtime/MRecBanner.h"
#include "adsmanager/Runtime/RewardedButton.h"
#include "engine/data/TypeRegistry.h"
#include "sdk/SdkTypes.h"

// The static's initialiser is the lambda itself: the first call runs it and stores true, and later
// calls find the static built and skip it. C++ also makes a second thread wait until the first has
// finished the list.
void RegisterAdsManagerTypes() {
    static const bool once = [] {
        // The sdk types go in first, ahead of the components below.
        sdk::RegisterSdkTypes();
        engine::TypeRegistry& r = engine::TypeRegistry::Global();
        r.RegisterComponent<ATTConsent>("ATTConsent");
        r.RegisterComponent<AdMobAdsProvider>("AdMobAdsProvider");
        r.RegisterComponent<AdmobNativeAD>("AdmobNativeAD");
        r.RegisterComponent<AdmobRectBanner>("AdmobRectBanner");
        r.RegisterComponent<AdsManager>("AdsManager");
        r.RegisterComponent<ConsentManager>("ConsentManager");
        r.RegisterComponent<CrossPromotionAdsProvider>("CrossPromotionAdsProvider");
        r.RegisterComponent<CrossPromotionManager>("CrossPromotionManager");
        r.RegisterComponent<GameUpdate>("GameUpdate");
        r.RegisterComponent<InternetConnectivity>("InternetConnectivity");
        r.RegisterComponent<MRecBanner>("MRecBanner");
        r.RegisterComponent<MaxAdsProvider>("MaxAdsProvider");
        r.RegisterComponent<RewardedButton>("RewardedButton");
        return true;
    }();
    (void)once;
}
