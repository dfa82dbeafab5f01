// The house-ad engine: promotes the maker's other games with a full-screen
// picture and a banner picture, each leading to the game's store page.
//
// Loading: the data file comes from the local copy "CommonLink.save" (one
// MS-NRBF string) or, failing that, from the server; one PNG per promoted
// game is downloaded once and read from the cache on later starts. Games
// that are installed, and the running game itself, are left out. The result
// is, for interstitials and banners separately, a list of pictures with a
// parallel list of store ids and a ready flag.
//
// Invariants: a picture and its store id are appended together, so position
// k of the two lists belongs to one game; the lists are only appended to;
// the counters only grow; a ready flag once set stays set for the run.
//
// Display: the interstitial overlay mutes every active audio source while it
// is up and gives them full volume back when it ends; the banner yields to a
// network banner whenever the ads facade has one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "adsmanager/Runtime/CrossPromotion/CrossPromotionData.h"
#include "adsmanager/Runtime/IAdsProvider.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/data/TypeRegistry.h"
#include "engine/render/Sprite.h"
#include "engine/time/Routine.h"
#include "engine/ui/Image.h"

class CrossPromotionManager : public engine::Component {
  public:
    using AdCallback = IAdsProvider::AdCallback;

    // Largest data file and picture accepted, from the server or the cache.
    static constexpr size_t kDefaultMaxDataBytes = size_t{256} * 1024;
    static constexpr size_t kDefaultMaxPictureBytes = size_t{4} * 1024 * 1024;
    // What the cache folder may hold on the disk, so that it cannot fill a
    // small one; the decoded pictures together hold at most kMaxCachePixels.
    static constexpr size_t kDefaultMaxCacheBytes = size_t{16} * 1024 * 1024;
    static constexpr int64_t kMaxCachePixels = int64_t{16} * 1024 * 1024;
    static constexpr int kMaxDataFileTries = 10;
    // The data-file request's time limit. The engine waits for the answer
    // without limit, but a request that never ends would stall the house ads
    // for the run; five minutes lets a slow phone link finish the largest
    // accepted file.
    static constexpr double kDefaultDataTimeoutSeconds = 300;

    // Where the chain's settings come from: the "crossPromotion" section of
    // the services configuration. An address may hold "{content}", which
    // stands for the game's content folder.
    struct Settings {
        std::string dataUrl;
        std::string accountName;
        // What the package-manager query answers on a desktop.
        std::set<std::string> installedPackages;
        // Caps on the data file's text (the local copy's framing is not
        // counted) and on each picture.
        size_t maxDataBytes = kDefaultMaxDataBytes;
        size_t maxPictureBytes = kDefaultMaxPictureBytes;
        size_t maxCacheBytes = kDefaultMaxCacheBytes;
        double dataTimeoutSeconds = kDefaultDataTimeoutSeconds;
        // Seconds between tries of a picture download that failed.
        double pictureRetrySeconds = 2.0;
        // The house adapter joins the facade's routing behind the networks:
        // a house interstitial (or banner) fills when no network can. Off by
        // default, where the facade routes to the network adapters alone.
        bool fillWhenNoNetwork = false;

        // The "crossPromotion" section; a bad value is logged and its default kept.
        static Settings FromServices();
        static void Describe(engine::TypeInfo<Settings>& t);
        bool Enabled() const { return !dataUrl.empty(); }
    };

    AdCallback _onCompleteBannerAdCallBack;
    AdCallback _onFailedBannerAdCallBack;
    AdCallback _onSkippedBannerAdCallBack;
    AdCallback _onCompleteInterstitialAdCallBack;
    AdCallback _onFailedInterstitialAdCallBack;
    AdCallback _onSkippedInterstitialAdCallBack;
    AdCallback _onCompleteRewardedAdCallBack;
    AdCallback _onFailedRewardedAdCallBack;
    AdCallback _onSkippedRewardedAdCallBack;

    // --- authored display objects
    engine::Ref<engine::GameObject> interstitialADGameObject;
    engine::Ref<engine::Image> interstitialADImage;
    engine::Ref<engine::Image> topBannerADGameObject;
    engine::Ref<engine::Image> bottomBannerADGameObject;
    // The banner widget in use, chosen by the facade's banner placement.
    engine::Ref<engine::Image> _bannerADGameObject;

    std::string _plistLink;
    std::string _accountName;

    static inline engine::Ref<CrossPromotionManager> Instance;

    std::string _crossPromotionCommonLinkPath;
    std::optional<CrossPromotionData> crossPromotionData;
    std::vector<std::shared_ptr<engine::Sprite>> interstitialSprites;
    std::vector<std::shared_ptr<engine::Sprite>> bannerSprites;
    std::vector<std::string> bannerStoreID;
    std::vector<std::string> interstitialStoreID;
    int32_t _interstitialADCounter = 0;
    int32_t _currentInterstitialADIndex = 0;
    bool _isCrossPromotionInterstitialReady = false;
    int32_t _bannerADCounter = 0;
    int32_t _currentBannerADIndex = 0;
    bool _isCrossPromotionBannerReady = false;
    bool _isCrossPromotionBannerAlreadyShowing = false;
    int32_t _loadingTries = 0;

    static void Describe(engine::TypeInfo<CrossPromotionManager>& t);

    void Awake() override;
    void OnDestroy() override;

    // Takes the settings (address, account folder, installed list, caps),
    // picks the banner widget from the facade's placement and starts the
    // loading chain. The ads start-up calls it. An account name that is not
    // a plain folder name (a "/", "\\", NUL, "." or "..") would put the cache
    // outside the data folder: it is refused with a line and nothing loads.
    void StartLoading(const Settings& settings);
    void StartLoading() { StartLoading(Settings::FromServices()); }

    // --- loading
    // Reads the local copy, then starts the local picture steps, which
    // decode the cached pictures on a worker, one a frame at the most. A
    // banner step that fails falls back to the server; an interstitial step
    // that fails (a picture missing or damaged) downloads the pictures from
    // its counter on, so the cache repairs itself as the banner one does.
    void LoadDataFileFromLocal();
    std::optional<CrossPromotionData> JsonConverter(const std::string& jsonString);
    // Ends at the first entry without a usable picture file, leaving the flag unset.
    engine::Routine LoadingCrossPromotionInterstitialADImageFromLocal();
    engine::Routine LoadingCrossPromotionBannerADImageFromLocal();
    engine::Routine LoadDataFileFromServer();
    engine::Routine TryLoadDataFromServer();
    void LoadCrossPromotionInterstitialADFromServer();
    void LoadCrossPromotionBannerADFromServer();
    engine::Routine LoadingCrossPromotionInterstitialADImageFromServer();
    engine::Routine LoadingCrossPromotionBannerADImageFromServer();
    // Whether a package with that id can be launched on the device.
    static bool IsAppInstalled(const std::string& bundleID);
    // The desktop stand-in of the package manager: these ids count as installed.
    static void SetInstalledPackages(std::set<std::string> packages);
    bool IsCrossPromotionInterstitialIsLoaded() const { return _isCrossPromotionInterstitialReady; }
    bool IsCrossPromotionBannerIsLoaded() const { return _isCrossPromotionBannerReady; }

    // --- display
    // Takes no action: the chain starts with the ads start-up (StartLoading).
    void Initialize() {}
    // False, keeping nothing, when not ready or when there is no picture to show.
    bool ShowCrossPromotionInterstitialAD(AdCallback onCompleteCallBack, AdCallback onSkippedCallBack,
                                          AdCallback onFailedCallBack);
    void OnCrossPromotionInterstitialADClicked();
    void OnCrossPromotionInterstitialADClosed();
    bool ShowCrossPromotionBannerAD();
    // Throws on a failure; ShowCrossPromotionBannerAD catches it.
    void RefreshCrossPromotionBannerAD();
    void OnCrossPromotionBannerClicked();
    void HideCrossPromotionBanner();

    // True while an interstitial picture can actually be put up.
    bool HasInterstitialToShow() const {
        return _isCrossPromotionInterstitialReady && !interstitialSprites.empty();
    }
    bool HasBannerToShow() const { return _isCrossPromotionBannerReady && !bannerSprites.empty(); }

  private:
    struct Entry {
        std::string bundleID;
        std::string portraitImagePath;
        std::string landscapeImagePath;
    };
    // One picture chain: interstitial or banner.
    struct Chain {
        const char* fileStem;
        std::vector<Entry> (*entries)(const CrossPromotionData&);
        int32_t CrossPromotionManager::*counter;
        bool CrossPromotionManager::*ready;
        std::vector<std::shared_ptr<engine::Sprite>> CrossPromotionManager::*sprites;
        std::vector<std::string> CrossPromotionManager::*storeIds;
        const char* readingLocal;
        const char* loadedLocal;
        const char* allLocal;
        const char* readingServer;
        const char* loadedServer;
        const char* allServer;
        const char* unableServer;
        bool banner;
    };
    template <class List>
    static std::vector<Entry> EntriesOf(const List& list);
    static const Chain kInterstitialChain;
    static const Chain kBannerChain;

    // *failed is set when the step ends at an entry without a usable picture.
    engine::Routine LoadImagesFromLocal(const Chain& chain, bool* failed);
    engine::Routine LoadPicturesFromLocal();
    engine::Routine LoadImageFromServer(const Chain& chain);
    // Once the chain's counter has passed every entry: logs doneLine, marks the
    // chain ready and hands banners over. False while entries are left.
    bool ChainFinished(const Chain& chain, size_t entryCount, const char* doneLine);
    // Decoded pixels the cache may still take.
    int64_t PixelsLeft() const;
    // Whether the account name keeps the cache inside the data folder.
    static bool PlainFolderName(const std::string& name);
    bool Skipped(const std::string& bundleID) const;
    std::filesystem::path PicturePath(const Chain& chain, int32_t index) const;
    std::filesystem::path Folder() const;
    // The address to request for a picture, or empty with the reason.
    std::string PictureAddress(const std::string& raw, std::string* reason) const;
    void ApplyBannerHandOver();
    bool AnotherNetworkHasBanner() const;
    void SetAudioVolume(float volume);
    // Calls the on-complete callback once and drops all three.
    void EndInterstitial();

    Settings _settings;
};
