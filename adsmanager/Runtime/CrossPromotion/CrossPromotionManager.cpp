/*
 * Loads house ads for the game's own promotions and shows them as a full-screen interstitial or a
 * banner. StartLoading tries the saved data file and pictures first; what fails there is
 * downloaded and cached for a later run. Both ad lists go through the same loader code, each with
 * its own counter that carries over from the local pass to the server pass. When a counter reaches
 * the end of its list the ready flag is set, and the show methods pick a random sprite. Sprites
 * and store ids are parallel lists, so the picked index also finds the store page on a click.
 */
#include "adsmanager/Runtime/CrossPromotion/CrossPromotionManager.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <map>
#include <stdexcept>
#include <system_error>

#include <nlohmann/json.hpp>

#include "adsmanager/Runtime/Ad Adapters/CrossPromotionAdsProvider.h"
#include "adsmanager/Runtime/AdsManager.h"
#include "adsmanager/Runtime/CrossPromotion/HousePicture.h"
#include "engine/async/Http.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/core/NumberText.h"
#include "engine/core/World.h"
#include "engine/data/RecordReader.h"
#include "engine/device/Device.h"
#include "engine/device/Network.h"
#include "engine/device/NrbfString.h"
#include "engine/device/Png.h"
#include "engine/device/Random.h"
#include "sdk/ServicesConfig.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kPrefix = "CrossPromotion: ";
constexpr const char* kCommonLinkFile = "CommonLink.save";
constexpr const char* kInterstitialCallbackText = "Cross-promotion Interstitial";
constexpr const char* kStorePrefix = "market://details?id=";
constexpr float kDataRetrySeconds = 2.0f;

// One set for the whole process, built at first use. IsAppInstalled reads it and
// SetInstalledPackages replaces it as a whole.
std::set<std::string>& InstalledPackages() {
    static std::set<std::string> packages;
    return packages;
}

void LogException(const std::exception& e) {
    engine::Log::Error(std::string(kPrefix) + "Exception : " + e.what());
}

std::string SchemeOf(const std::string& url) {
    auto colon = url.find(':');
    if (colon == std::string::npos) return {};
    std::string scheme = url.substr(0, colon);
    for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return scheme;
}

bool IsNetworkScheme(const std::string& url) {
    const std::string scheme = SchemeOf(url);
    return scheme == "http" || scheme == "https";
}

// "{content}/x/y" becomes a file address of x/y in the first content root
// that holds it (the content folder, then the generated pictures).
std::string ExpandContent(const std::string& url) {
    static const std::string placeholder = "{content}";
    const auto at = url.find(placeholder);
    if (at == std::string::npos) return url;
    // Leading slashes are removed because joining a path with an absolute one drops the left side,
    // which would lose the content root. Anything in front of the placeholder is dropped as well.
    std::string rest = url.substr(at + placeholder.size());
    while (!rest.empty() && rest.front() == '/') rest.erase(0, 1);
    fs::path file;
    if (auto* world = engine::World::CurrentOrNull()) {
        try {
            if (auto found = world->assets().Resolve(rest)) file = *found;
        } catch (const std::exception&) {
            // An unsafe path stays unresolved and fails as a missing file.
        }
        if (file.empty() && !world->assets().roots().empty()) file = world->assets().roots().front() / rest;
    }
    // Reached when there is no current world, or when its assets have no roots.
    if (file.empty()) file = fs::path(SCRUB_CONTENT_DIR) / rest;
    return engine::Http::FileUrl(fs::absolute(file).lexically_normal());
}

// What a phone does without a network: an http request fails at once.
bool RefusedOffline(const std::string& url, engine::HttpResponse& response) {
    // False means the caller must make the request itself, and the response is then untouched.
    // File addresses pass here, so content on the device loads without a network too.
    if (!IsNetworkScheme(url)) return false;
    if (engine::Network::GetReachability() != engine::Network::Reachability::NotReachable) return false;
    response.ok = false;
    response.error = "network not reachable";
    return true;
}

}  // namespace

// --- settings

void CrossPromotionManager::Settings::Describe(engine::TypeInfo<Settings>& t) {
    t.Field("dataUrl", &Settings::dataUrl);
    t.Field("accountName", &Settings::accountName);
    t.Field("maxDataBytes", &Settings::maxDataBytes, engine::Positive<size_t>("a positive whole number"));
    t.Field("maxPictureBytes", &Settings::maxPictureBytes,
            engine::Positive<size_t>("a positive whole number"));
    t.Field("maxCacheBytes", &Settings::maxCacheBytes, engine::Positive<size_t>("a positive whole number"));
    t.Field("pictureRetrySeconds", &Settings::pictureRetrySeconds,
            engine::NotNegative<double>("a non-negative number of seconds"));
    t.Field("dataTimeoutSeconds", &Settings::dataTimeoutSeconds,
            engine::Positive<double>("a positive number of seconds"));
    t.Field("fillWhenNoNetwork", &Settings::fillWhenNoNetwork);
    t.Field("installedPackages", &Settings::installedPackages);
}

CrossPromotionManager::Settings CrossPromotionManager::Settings::FromServices() {
    // The settings still hold their defaults here. The table below has to be built before
    // ReadFields runs, because its messages quote these values as the ones used instead of a bad
    // entry.
    Settings s;
    // What a bad value is said to be, and what stands in for it.
    const std::map<std::string, std::string> instead = {
        {"dataUrl", "is not a text; left out"},
        {"accountName", "is not a text; left out"},
        {"maxDataBytes", "is not a positive whole number; using " + std::to_string(s.maxDataBytes)},
        {"maxPictureBytes", "is not a positive whole number; using " + std::to_string(s.maxPictureBytes)},
        {"maxCacheBytes", "is not a positive whole number; using " + std::to_string(s.maxCacheBytes)},
        {"pictureRetrySeconds",
         "is not a non-negative number of seconds; using " + engine::ShortestText(s.pictureRetrySeconds)},
        {"dataTimeoutSeconds",
         "is not a positive number of seconds; using " + engine::ShortestText(s.dataTimeoutSeconds)},
        {"fillWhenNoNetwork", "is not true or false; off"},
        {"installedPackages", "is not a list of texts; left out"},
    };
    // A bad key is reported through the callback and does not stop the start-up; the rest of the
    // section is still read.
    engine::ReadFields(sdk::ServicesConfig::Section("crossPromotion"), s, "services setting crossPromotion",
                       [&](const std::string& key, const std::string&) {
                           engine::Log::Error(std::string(kPrefix) + "services setting crossPromotion." +
                                              key + " " + engine::FallbackText(instead, key));
                       });
    return s;
}

// --- the two picture chains

template <class List>
std::vector<CrossPromotionManager::Entry> CrossPromotionManager::EntriesOf(const List& list) {
    // The order is kept and no entry is dropped, since an entry's position is both the chain
    // counter and the number in its picture file name. Skipping happens later, in the loaders.
    std::vector<Entry> out;
    out.reserve(list.size());
    for (const auto& e : list) out.push_back({e.bundleID, e.portraitImagePath, e.landscapeImagePath});
    return out;
}

// Member pointers let the shared loaders work on this chain's counter, ready flag and lists
// without knowing which chain they serve. The first text is the file stem, so entry 0 is stored as
// Interstitial0.png. A "{0}" in a log line is filled in by WithIndex.
const CrossPromotionManager::Chain CrossPromotionManager::kInterstitialChain{
    "Interstitial",
    [](const CrossPromotionData& d) { return EntriesOf(d.interstitialGamesList.interstitialDataList); },
    &CrossPromotionManager::_interstitialADCounter,
    &CrossPromotionManager::_isCrossPromotionInterstitialReady,
    &CrossPromotionManager::interstitialSprites,
    &CrossPromotionManager::interstitialStoreID,
    "CrossPromotion: Reading Interstitial AD Image from local...",
    "CrossPromotion: Interstitial Image {0} Loaded Successfully.",
    "CrossPromotion: All Interstitial AD Images Loaded From Local!",
    "CrossPromotion: Reading Interstitial AD Image from Server...",
    "Image {0} Loaded Successfully.",
    "CrossPromotion: All Interstitial AD Images Loaded From Server!",
    "CrossPromotion: Unable to load Interstitial image from server!",
    false};

// Same layout as the interstitial chain. The closing true marks the banner chain, which makes
// ChainFinished offer a banner for display as soon as the last picture is in.
const CrossPromotionManager::Chain CrossPromotionManager::kBannerChain{
    "Banner",
    [](const CrossPromotionData& d) { return EntriesOf(d.bannerGamesList.bannerDataList); },
    &CrossPromotionManager::_bannerADCounter,
    &CrossPromotionManager::_isCrossPromotionBannerReady,
    &CrossPromotionManager::bannerSprites,
    &CrossPromotionManager::bannerStoreID,
    "CrossPromotion: Reading banner AD Image from local...",
    "CrossPromotion: Banner Image {0} Loaded Successfully.",
    "CrossPromotion: All Banner AD Images Loaded From Local!",
    "CrossPromotion: Reading Banner AD Image from Server...",
    "CrossPromotion: Banner Image {0} Loaded Successfully.",
    "CrossPromotion: All Banner AD Images Loaded From Server!",
    "CrossPromotion: Unable to load banner image from server!",
    true};

namespace {

// Only the first "{0}" is replaced, and a template without one comes back unchanged. Index 2 turns
// "Image {0} Loaded Successfully." into "Image 2 Loaded Successfully."
std::string WithIndex(const char* templ, int32_t index) {
    std::string line = templ;
    if (auto at = line.find("{0}"); at != std::string::npos) line.replace(at, 3, std::to_string(index));
    return line;
}

}  // namespace

// --- lifetime

void CrossPromotionManager::Describe(engine::TypeInfo<CrossPromotionManager>& t) {
    t.Field("interstitialADGameObject", &CrossPromotionManager::interstitialADGameObject);
    t.Field("interstitialADImage", &CrossPromotionManager::interstitialADImage);
    t.Field("topBannerADGameObject", &CrossPromotionManager::topBannerADGameObject);
    t.Field("bottomBannerADGameObject", &CrossPromotionManager::bottomBannerADGameObject);
    t.Operation("LoadDataFileFromLocal", &CrossPromotionManager::LoadDataFileFromLocal);
    t.Operation("OnCrossPromotionInterstitialADClicked",
                &CrossPromotionManager::OnCrossPromotionInterstitialADClicked);
    t.Operation("OnCrossPromotionInterstitialADClosed",
                &CrossPromotionManager::OnCrossPromotionInterstitialADClosed);
    t.Operation("OnCrossPromotionBannerClicked", &CrossPromotionManager::OnCrossPromotionBannerClicked);
    t.Operation("RefreshCrossPromotionBannerAD", &CrossPromotionManager::RefreshCrossPromotionBannerAD);
    t.Operation("HideCrossPromotionBanner", &CrossPromotionManager::HideCrossPromotionBanner);
}

// The object is kept across scene changes so that loading and the sprites already made are not
// lost. A later instance simply takes over Instance.
void CrossPromotionManager::Awake() {
    Instance = this;
    engine::DontDestroyOnLoad(gameObject());
}

void CrossPromotionManager::OnDestroy() {
    // Cleared only while it still points here, so destroying an older manager does not remove a
    // newer one that has taken over.
    if (Instance.Get() == this) Instance = nullptr;
}

bool CrossPromotionManager::PlainFolderName(const std::string& name) {
    // The explicit length 3 is what puts the NUL into the search set; without it the text would
    // end before the NUL. An empty name passes, and Folder() is then the CrossPromotionData folder
    // itself.
    return name != "." && name != ".." && name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

void CrossPromotionManager::StartLoading(const Settings& settings) {
    // The name becomes a path component in Folder(), so it is tested before any member is set. On
    // a refusal nothing is stored and no loading begins.
    if (!PlainFolderName(settings.accountName)) {
        engine::Log::Error(std::string(kPrefix) + "services setting crossPromotion.accountName \"" +
                           settings.accountName +
                           "\" is not a plain folder name (no /, \\, NUL, . or ..); house ads are off");
        return;
    }
    _settings = settings;
    _plistLink = ExpandContent(settings.dataUrl);
    _accountName = settings.accountName;
    // Has to happen before loading starts, because both loaders ask Skipped() about every entry as
    // they reach it.
    SetInstalledPackages(settings.installedPackages);
    const bool top =
        AdsManager::Instance && AdsManager::Instance->bannerPlacement == AdsManager::BannerPlacement::Top;
    // The banner image is chosen once, here, from the facade's placement at this moment. Without a
    // facade the bottom one is used.
    _bannerADGameObject = top ? topBannerADGameObject : bottomBannerADGameObject;
    // Comes last because it needs the account name for the path and the settings for the size
    // limit.
    LoadDataFileFromLocal();
}

// --- loading

fs::path CrossPromotionManager::Folder() const {
    return engine::Device::PersistentDataPath() / "CrossPromotionData" / _accountName;
}

// The index is the position in the data list, not in the sprite list. With entries 0, 1 and 2 and
// entry 1 installed, the files are numbered 0 and 2 while the sprites sit at 0 and 1.
fs::path CrossPromotionManager::PicturePath(const Chain& chain, int32_t index) const {
    return Folder() / (std::string(chain.fileStem) + std::to_string(index) + ".png");
}

void CrossPromotionManager::LoadDataFileFromLocal() {
    // Kept in a member because LoadDataFileFromServer later writes the downloaded text to this
    // same path.
    _crossPromotionCommonLinkPath = (Folder() / kCommonLinkFile).string();
    std::string error;
    auto text = engine::NrbfString::ReadFile(_crossPromotionCommonLinkPath, _settings.maxDataBytes, &error);
    if (!text) {
        std::error_code ec;
        // A first run has no copy; anything else that fails is worth a line.
        if (fs::exists(_crossPromotionCommonLinkPath, ec))
            engine::Log::Error(std::string(kPrefix) + "local copy refused: " + error);
        engine::Log::Error(
            "CrossPromotion: <color=Red>Error while opening CommonLink.plist file locally!</color>");
        StartCoroutine(LoadDataFileFromServer());
        return;
    }
    // A text that does not parse leaves this empty. Both local chains then report a failure, and
    // LoadPicturesFromLocal goes on to the download.
    crossPromotionData = JsonConverter(*text);
    StartCoroutine(LoadPicturesFromLocal());
}

// Runs the two chains one after the other and decides by their failure flags what to download. A
// banner failure fetches the data file again, which covers both chains. If just the interstitial
// chain failed, the data in memory is good enough and only its pictures are fetched. The counters
// are not reset, so pictures already loaded are not loaded twice.
engine::Routine CrossPromotionManager::LoadPicturesFromLocal() {
    bool interstitialFailed = false, bannerFailed = false;
    co_await LoadImagesFromLocal(kInterstitialChain, &interstitialFailed);
    co_await LoadImagesFromLocal(kBannerChain, &bannerFailed);
    if (bannerFailed) {
        // The download of the data file starts both picture downloads.
        engine::Log::Error(
            "CrossPromotion: <color=Red>Error while opening CommonLink.plist file locally!</color>");
        StartCoroutine(LoadDataFileFromServer());
    } else if (interstitialFailed && crossPromotionData) {
        // The counter rests on the entry that failed, so the download takes over at exactly that
        // one. If entries 0 and 1 loaded and 2 did not, it starts at 2.
        engine::Log::Info(std::string(kPrefix) + "downloading interstitial pictures again from entry " +
                          std::to_string(_interstitialADCounter));
        LoadCrossPromotionInterstitialADFromServer();
    }
}

std::optional<CrossPromotionData> CrossPromotionManager::JsonConverter(const std::string& jsonString) {
    CrossPromotionData data;
    std::string error;
    // A failure is logged with its reason and answered with nullopt. Callers assign the answer
    // directly, so bad text also clears the data held before.
    if (!engine::ReadRecordText(jsonString, data, "house-ad data", &error)) {
        engine::Log::Error(std::string(kPrefix) + "Exception : " + error);
        return std::nullopt;
    }
    return data;
}

// An entry is passed over when its game is in the installed set or is this very game, as promoting
// either would be pointless.
bool CrossPromotionManager::Skipped(const std::string& bundleID) const {
    return IsAppInstalled(bundleID) || bundleID == engine::Device::Identifier();
}

// Both lists draw on one pixel budget, so both are summed. A 1080 by 1920 sprite takes 2073600
// pixels of it. The cast makes the product 64 bits wide, and the result is held at 0 once the
// budget is used up.
int64_t CrossPromotionManager::PixelsLeft() const {
    int64_t used = 0;
    for (const auto* list : {&interstitialSprites, &bannerSprites})
        for (const auto& sprite : *list)
            if (sprite && sprite->texture())
                used += static_cast<int64_t>(sprite->texture()->width()) * sprite->texture()->height();
    return std::max<int64_t>(0, kMaxCachePixels - used);
}

// Both loaders call this before each entry, and it is the step that turns a chain ready. A list
// with no entries is finished at once with counter 0, so ready does not promise that there is a
// sprite; the show methods test for that themselves.
bool CrossPromotionManager::ChainFinished(const Chain& chain, size_t entryCount, const char* doneLine) {
    if (this->*chain.counter < static_cast<int32_t>(entryCount)) return false;
    engine::Log::Info(doneLine);
    this->*chain.ready = true;
    if (chain.banner) ApplyBannerHandOver();
    return true;
}

// Loads entries in order from the cache folder and stops at the first that cannot be read, setting
// the failed flag. The counter then stays on that entry so that the server chain can pick it up.
engine::Routine CrossPromotionManager::LoadImagesFromLocal(const Chain& chain, bool* failed) {
    if (!crossPromotionData) {
        LogException(engine::NullReferenceError("no parsed cross-promotion data"));
        *failed = true;
        co_return;
    }
    // This is a copy, so the entry reference below stays valid across the co_await even if
    // crossPromotionData is replaced in the meantime.
    const std::vector<Entry> entries = chain.entries(*crossPromotionData);
    // A reference to the member, not a local count: progress has to outlive this coroutine.
    int32_t& counter = this->*chain.counter;
    while (true) {
        if (ChainFinished(chain, entries.size(), chain.allLocal)) co_return;
        const Entry& entry = entries[static_cast<size_t>(counter)];
        if (Skipped(entry.bundleID)) {
            ++counter;
            continue;
        }
        const fs::path path = PicturePath(chain, counter);
        engine::Log::Info(chain.readingLocal);
        // Worked out anew for each entry, because every sprite added leaves fewer pixels for the
        // next.
        const housead::Limits limits{_settings.maxPictureBytes, PixelsLeft(), 0};
        engine::AsyncResult<std::shared_ptr<housead::Prepared>> result;
        // The worker gets its own copies of the path and limits and does not touch the manager,
        // whose lists belong to the main thread.
        housead::OffMainThread([path, limits] { return housead::FromFile(path, limits); },
                               [result](housead::Prepared p) mutable {
                                   result.Set(std::make_shared<housead::Prepared>(std::move(p)));
                               });
        const std::shared_ptr<housead::Prepared> prepared = co_await result;
        // No pixels means failure, whatever the cause, and the reason is in the error text.
        if (!prepared->pixels) {
            engine::Log::Error(std::string(kPrefix) + "Exception : " + prepared->error);
            *failed = true;
            co_return;
        }
        auto texture = std::make_shared<engine::Texture>(std::move(*prepared->pixels));
        // The store id and the sprite are added as a pair, with no suspension between them, so an
        // index is valid in both lists. The click handlers depend on that.
        auto sprite = engine::Sprite::FromTexture(texture, path.filename().string());
        (this->*chain.storeIds).push_back(entry.bundleID);
        (this->*chain.sprites).push_back(std::move(sprite));
        engine::Log::Info(WithIndex(chain.loadedLocal, counter));
        ++counter;
    }
}

// Runs the interstitial chain by itself. The failure flag is dropped, so unlike in
// LoadPicturesFromLocal no download follows a failure.
engine::Routine CrossPromotionManager::LoadingCrossPromotionInterstitialADImageFromLocal() {
    bool failed = false;
    co_await LoadImagesFromLocal(kInterstitialChain, &failed);
}

engine::Routine CrossPromotionManager::LoadingCrossPromotionBannerADImageFromLocal() {
    bool failed = false;
    co_await LoadImagesFromLocal(kBannerChain, &failed);
}

// Downloads the data file, saves it as the local copy and starts the picture chains. A failed
// request is tried again after a pause, up to a limit; trouble after a good answer is logged and
// ends the run.
engine::Routine CrossPromotionManager::LoadDataFileFromServer() {
    engine::Log::Info("CrossPromotion: Loading Data from server...");
    engine::AsyncResult<engine::HttpResponse> result;
    engine::HttpResponse refused;
    if (RefusedOffline(_plistLink, refused)) {
        // The refusal is put into the same result the request would fill, so the co_await returns
        // with it and the failure path below serves both cases.
        result.Set(refused);
    } else {
        engine::HttpOptions options;
        options.maxBodySize = _settings.maxDataBytes;
        // Not the transport's default: see kDefaultDataTimeoutSeconds.
        options.totalTimeout = std::chrono::milliseconds(
            static_cast<int64_t>(std::min(_settings.dataTimeoutSeconds, 1e9) * 1000.0));
        // Connecting may not take longer than the whole request. The setting was cut to 1e9
        // seconds before the conversion so that the milliseconds fit an int64; 2.5 seconds becomes
        // 2500.
        options.connectTimeout = std::min(options.connectTimeout, options.totalTimeout);
        engine::Http::GetText(
            _plistLink, [result](const engine::HttpResponse& r) mutable { result.Set(r); }, options);
    }
    const engine::HttpResponse response = co_await result;
    if (!response.error.empty() || !response.ok) {
        engine::Log::Error("CrossPromotion: Unable to Load Cross promotion! Check your URL!");
        engine::Log::Error(std::string(kPrefix) + "data file request failed: " +
                           (response.error.empty() ? std::string("no answer") : response.error));
        // Counted before the test, so the failure that brings the count up to kMaxDataFileTries is
        // the last one and schedules no further request.
        ++_loadingTries;
        if (_loadingTries < kMaxDataFileTries) StartCoroutine(TryLoadDataFromServer());
        co_return;
    }
    try {
        const std::string& text = response.body;
        engine::Log::Info("The Web request string: " + text);
        crossPromotionData = JsonConverter(text);
        engine::Log::Info("CrossPromotion: Data loaded in object....");
        std::error_code ec;
        // The folder must exist before the copy is written, and the pictures are cached in it too.
        // If it cannot be made, or the copy cannot be written, the exception ends this run before
        // any picture is requested.
        fs::create_directories(Folder(), ec);
        if (ec) throw std::runtime_error("cannot create " + Folder().string() + ": " + ec.message());
        std::string error;
        if (!engine::NrbfString::WriteFile(_crossPromotionCommonLinkPath, text, &error))
            throw std::runtime_error(error);
        engine::Log::Info("Cross promotion data loaded from server successfully...");
        if (!crossPromotionData) throw engine::NullReferenceError("no parsed cross-promotion data");
        // An empty list starts no chain, so this run does not set that chain's ready flag.
        if (!crossPromotionData->interstitialGamesList.interstitialDataList.empty()) {
            engine::Log::Info("CrossPromotion: Interstitial Data found! Loading started..");
            LoadCrossPromotionInterstitialADFromServer();
        }
        // Banner pictures come down beside the interstitial ones; without
        // this a banner would never be cached.
        if (!crossPromotionData->bannerGamesList.bannerDataList.empty()) {
            engine::Log::Info("CrossPromotion: Banner Data found! Loading started..");
            LoadCrossPromotionBannerADFromServer();
        }
    } catch (const std::exception& e) {
        LogException(e);
    }
}

engine::Routine CrossPromotionManager::TryLoadDataFromServer() {
    // The wait lives in its own coroutine, so the failed request's coroutine can end first. Each
    // try is then a fresh run.
    co_await engine::WaitForSeconds{kDataRetrySeconds};
    StartCoroutine(LoadDataFileFromServer());
}

void CrossPromotionManager::LoadCrossPromotionInterstitialADFromServer() {
    StartCoroutine(LoadingCrossPromotionInterstitialADImageFromServer());
}

void CrossPromotionManager::LoadCrossPromotionBannerADFromServer() {
    StartCoroutine(LoadingCrossPromotionBannerADImageFromServer());
}

engine::Routine CrossPromotionManager::LoadingCrossPromotionInterstitialADImageFromServer() {
    return LoadImageFromServer(kInterstitialChain);
}

engine::Routine CrossPromotionManager::LoadingCrossPromotionBannerADImageFromServer() {
    return LoadImageFromServer(kBannerChain);
}

// An empty answer means refused, and the reason is then filled in. The caller treats it like a
// failed request.
std::string CrossPromotionManager::PictureAddress(const std::string& raw, std::string* reason) const {
    if (raw.empty()) {
        *reason = "the entry has no picture address";
        return {};
    }
    // Expanded before the scheme test, so a "{content}" address is judged as the file address it
    // becomes. It is refused when the data came over http or https and accepted when the data file
    // was itself read from a file.
    std::string address = ExpandContent(raw);
    // A data file from the network never makes the game read local files.
    if (IsNetworkScheme(_plistLink) && !IsNetworkScheme(address)) {
        *reason = "picture address " + address + " is not http or https";
        return {};
    }
    return address;
}

// Handles the entry under the counter and starts itself again. A loaded, skipped or refused entry
// moves the counter on, while a failed one leaves it in place. The chain is held by reference
// across suspensions, which works because both chains are static constants.
engine::Routine CrossPromotionManager::LoadImageFromServer(const Chain& chain) {
    // Each run handles one entry, then starts a fresh run for the next.
    if (!crossPromotionData) {
        LogException(engine::NullReferenceError("no parsed cross-promotion data"));
        co_return;
    }
    // Copied for the same reason as in the local loader: entry is still read after the awaits
    // below.
    const std::vector<Entry> entries = chain.entries(*crossPromotionData);
    int32_t& counter = this->*chain.counter;
    if (ChainFinished(chain, entries.size(), chain.allServer)) co_return;
    const Entry& entry = entries[static_cast<size_t>(counter)];
    if (Skipped(entry.bundleID)) {
        ++counter;
        StartCoroutine(LoadImageFromServer(chain));
        co_return;
    }
    // The file name says nothing about orientation, so the cache holds whichever picture suited
    // the screen at download time.
    const fs::path path = PicturePath(chain, counter);
    engine::Log::Info(chain.readingServer);
    const bool portrait = engine::Device::Orientation() == engine::Device::ScreenOrientation::Portrait;
    std::string reason;
    const std::string address =
        PictureAddress(portrait ? entry.portraitImagePath : entry.landscapeImagePath, &reason);

    // The bytes come down on a worker, and are checked, decoded and cached
    // on one too: the main thread only makes the sprite.
    engine::AsyncResult<engine::HttpResponse> download;
    // Shared ownership keeps the bytes alive while they pass from the request's callback to the
    // decoding worker.
    std::shared_ptr<std::vector<uint8_t>> body = std::make_shared<std::vector<uint8_t>>();
    engine::HttpResponse refused;
    if (address.empty()) {
        // A non-empty error is enough to fail the test after the co_await, so an entry without a
        // usable address never reaches the decoder.
        refused.error = reason;
        download.Set(refused);
    } else if (RefusedOffline(address, refused)) {
        download.Set(refused);
    } else {
        engine::HttpOptions options;
        // The setting can lower the size limit but not raise it above the transport's own limit
        // for pictures.
        options.maxBodySize = std::min(_settings.maxPictureBytes, engine::HttpOptions::kMaxPictureBytes);
        engine::Http::GetBytes(
            address,
            [download, body](const engine::HttpResponse& r, const std::vector<uint8_t>& bytes) mutable {
                *body = bytes;
                // Set comes after the bytes are stored, because it lets the coroutine go on and
                // read them.
                download.Set(r);
            },
            options);
    }
    const engine::HttpResponse response = co_await download;
    // Stays null when the request itself failed. The branches below use that to tell a transport
    // failure from a picture that arrived but could not be used.
    std::shared_ptr<housead::Prepared> picture;
    if (response.ok && response.error.empty()) {
        const uint64_t cacheBytes = _settings.maxCacheBytes;
        // The pixel budget is read here on the main thread because it walks the sprite lists. The
        // worker receives only the resulting number.
        const housead::Limits limits{_settings.maxPictureBytes, PixelsLeft(), 0};
        const fs::path folder = Folder();
        engine::AsyncResult<std::shared_ptr<housead::Prepared>> prepared;
        housead::OffMainThread(
            [body, path, folder, limits, cacheBytes] {
                // The captured limits are const inside this lambda, so a copy is made to take the
                // cache allowance. That sum is done on the worker because it has to measure the
                // folder.
                housead::Limits l = limits;
                // The file it replaces does not count against the cap.
                std::error_code ec;
                uint64_t replaced = 0;
                if (fs::is_regular_file(path, ec)) {
                    const auto size = fs::file_size(path, ec);
                    if (!ec) replaced = size;
                }
                // With 900 bytes in the folder, 200 of them in the file being replaced, and a cap
                // of 1000, 700 count as used and 300 are left. The sizes are unsigned, so both
                // subtractions are guarded against dropping below zero and wrapping to a huge
                // allowance.
                const uint64_t total = housead::FolderBytes(folder);
                const uint64_t used = total > replaced ? total - replaced : 0;
                l.cacheBytesLeft = used < cacheBytes ? cacheBytes - used : 0;
                return housead::FromDownload(*body, path, l);
            },
            [prepared](housead::Prepared p) mutable {
                prepared.Set(std::make_shared<housead::Prepared>(std::move(p)));
            });
        picture = co_await prepared;
        // Lets go of the downloaded bytes now, so this coroutine does not hold them through the
        // retry pause.
        body.reset();
    }
    if (picture && picture->pixels) {
        // A picture that was decoded but could not be saved is still used in this session; only
        // the reason is logged.
        if (!picture->cached) engine::Log::Error(std::string(kPrefix) + picture->error);
        auto sprite = engine::Sprite::FromTexture(
            std::make_shared<engine::Texture>(std::move(*picture->pixels)), path.filename().string());
        (this->*chain.storeIds).push_back(entry.bundleID);
        (this->*chain.sprites).push_back(std::move(sprite));
        engine::Log::Info(WithIndex(chain.loadedServer, counter));
        ++counter;
        // The next entry gets a new coroutine, which begins with the end-of-list test and so also
        // turns the chain ready after the last picture.
        StartCoroutine(LoadImageFromServer(chain));
        co_return;
    }
    if (picture && picture->refused) {
        // Too large for the screen or for what the cache has left: asking
        // again cannot help, so the entry is left out as an installed game is.
        engine::Log::Error(std::string(kPrefix) + "entry " + std::to_string(counter) +
                           " left out: " + picture->error);
        // Nothing is added to the sprite and store id lists, so they stay aligned, and later files
        // keep the numbers of their list positions.
        ++counter;
        StartCoroutine(LoadImageFromServer(chain));
        co_return;
    }
    engine::Log::Error(chain.unableServer);
    // The most specific reason wins: the decoder's, then the transport's, then a plain text when
    // neither gave one.
    const std::string what =
        picture ? picture->error : (response.error.empty() ? std::string("no picture") : response.error);
    engine::Log::Error(std::string(kPrefix) + "picture request for " +
                       (address.empty() ? "entry " + std::to_string(counter) : address) + " failed: " + what);
    // A pause between tries: a picture that is gone for good must not be
    // asked for once per frame.
    if (_settings.pictureRetrySeconds > 0)
        co_await engine::WaitForSeconds{static_cast<float>(_settings.pictureRetrySeconds)};
    // The counter has not moved, so the same entry is asked for again. Entries behind it wait
    // until it loads or is refused.
    StartCoroutine(LoadImageFromServer(chain));
}

bool CrossPromotionManager::IsAppInstalled(const std::string& bundleID) {
    // Answers from the configured package set and does not ask the device.
    return InstalledPackages().count(bundleID) > 0;
}

void CrossPromotionManager::SetInstalledPackages(std::set<std::string> packages) {
    InstalledPackages() = std::move(packages);
}

// --- display

bool CrossPromotionManager::AnotherNetworkHasBanner() const {
    // Needs a live AdsManager, and so does everything that calls this: the end of a banner chain,
    // the banner show and refresh, and both ways out of an interstitial.
    AdsManager& facade = *AdsManager::Instance;
    // Without the adapter on the facade's object every adapter counts.
    return facade.CheckBannerIsAvailable(facade.gameObject()->GetComponent<CrossPromotionAdsProvider>());
}

// Runs when the banner chain finishes. A house banner goes up only if no other network has one at
// that moment.
void CrossPromotionManager::ApplyBannerHandOver() {
    if (AnotherNetworkHasBanner()) {
        engine::Log::Info("CrossPromotion: Banner from other network is already loaded...");
        return;
    }
    ShowCrossPromotionBannerAD();
}

void CrossPromotionManager::SetAudioVolume(float volume) {
    for (auto* source : engine::World::Current().FindObjectsOfType<engine::AudioSource>())
        source->volume = volume;
}

bool CrossPromotionManager::ShowCrossPromotionInterstitialAD(AdCallback onCompleteCallBack,
                                                             AdCallback onSkippedCallBack,
                                                             AdCallback onFailedCallBack) {
    // This test and the next come before the callbacks are stored, so a show turned down here
    // leaves audio, overlay and any earlier callbacks as they were.
    if (!_isCrossPromotionInterstitialReady) {
        engine::Log::Info("CrossPromotion: CrossPromotion Interstitial is not ready yet!");
        return false;
    }
    // Ready with every listed game installed (or none listed): nothing to put
    // up, so the overlay stays down and the audio stays as it is.
    if (interstitialSprites.empty()) {
        engine::Log::Info("CrossPromotion: no interstitial picture to show");
        return false;
    }
    try {
        _onCompleteInterstitialAdCallBack = std::move(onCompleteCallBack);
        _onSkippedInterstitialAdCallBack = std::move(onSkippedCallBack);
        _onFailedInterstitialAdCallBack = std::move(onFailedCallBack);
        SetAudioVolume(0);
        // The upper bound is the list size, so with three sprites the pick is 0, 1 or 2. The index
        // is kept because the click handler uses it to find the matching store id.
        _currentInterstitialADIndex = engine::Random::Range(0, static_cast<int>(interstitialSprites.size()));
        interstitialADGameObject->SetActive(true);
        interstitialADImage->sprite =
            interstitialSprites.at(static_cast<size_t>(_currentInterstitialADIndex));
        interstitialADImage->preserveAspect = true;
        // Takes down every banner through the facade, ours included. The click and close handlers
        // bring one back.
        AdsManager::Instance->HideBanner();
        return true;
    } catch (const std::exception& e) {
        LogException(e);
        return false;
    }
}

void CrossPromotionManager::EndInterstitial() {
    // The callback is moved to a local and the members are cleared before it is called. A callback
    // that starts another show can therefore store new callbacks without having them wiped on
    // return. The skipped and failed callbacks are dropped uncalled.
    auto complete = std::move(_onCompleteInterstitialAdCallBack);
    // Cleared by hand because a moved-from callback is not guaranteed to be empty.
    _onCompleteInterstitialAdCallBack = nullptr;
    _onSkippedInterstitialAdCallBack = nullptr;
    _onFailedInterstitialAdCallBack = nullptr;
    if (complete) complete(kInterstitialCallbackText);
}

void CrossPromotionManager::OnCrossPromotionInterstitialADClicked() {
    try {
        SetAudioVolume(1);
        // Uses the index from the last show, which is valid here because sprites and store ids are
        // filled in pairs.
        engine::Device::OpenURL(kStorePrefix +
                                interstitialStoreID.at(static_cast<size_t>(_currentInterstitialADIndex)));
        EndInterstitial();
        interstitialADGameObject->SetActive(false);
        // The show hid our banner through the facade, but this flag can still say it is up. Left
        // true, it would make ShowCrossPromotionBannerAD take its already-showing path and return
        // without putting the banner back.
        _isCrossPromotionBannerAlreadyShowing = false;
        if (AnotherNetworkHasBanner())
            AdsManager::Instance->ShowBanner();
        else
            ShowCrossPromotionBannerAD();
    } catch (const std::exception& e) {
        LogException(e);
    }
}

// Ends the ad as a click does, with the same completion callback and the same choice of banner,
// but opens no store page.
void CrossPromotionManager::OnCrossPromotionInterstitialADClosed() {
    try {
        EndInterstitial();
        SetAudioVolume(1);
        interstitialADGameObject->SetActive(false);
        _isCrossPromotionBannerAlreadyShowing = false;
        engine::Log::Info("CrossPromotion: Closing interstitial AD CP");
        if (AnotherNetworkHasBanner()) {
            engine::Log::Info("Showing already loaded banner");
            AdsManager::Instance->ShowBanner();
        } else {
            // The show hid every banner through the facade, the house one too.
            ShowCrossPromotionBannerAD();
        }
    } catch (const std::exception& e) {
        LogException(e);
    }
}

// False means not ready, already showing or failed. An exception from the refresh, such as the one
// for an empty sprite list, is logged and becomes false here instead of reaching the caller.
bool CrossPromotionManager::ShowCrossPromotionBannerAD() {
    if (!_isCrossPromotionBannerReady) return false;
    try {
        if (_isCrossPromotionBannerAlreadyShowing) {
            // A network banner that arrived while ours is up takes the edge:
            // two banners never show at once.
            if (AnotherNetworkHasBanner()) HideCrossPromotionBanner();
            return false;
        }
        RefreshCrossPromotionBannerAD();
        return true;
    } catch (const std::exception& e) {
        LogException(e);
        return false;
    }
}

// Puts up a random house banner, or swaps the one on screen. The other networks are asked first,
// so a house banner still showing is taken down when one of them has a banner.
void CrossPromotionManager::RefreshCrossPromotionBannerAD() {
    if (AnotherNetworkHasBanner()) {
        HideCrossPromotionBanner();
        return;
    }
    if (!_isCrossPromotionBannerReady) return;
    // Hidden before the pick, so that if the throw below happens no old picture stays on screen.
    _bannerADGameObject->gameObject()->SetActive(false);
    // Ready with no picture (every listed game installed): the pick has
    // nothing to take, which the show logs and answers false.
    if (bannerSprites.empty()) throw engine::IndexOutOfRangeError("no banner picture to show");
    // Kept for OnCrossPromotionBannerClicked, which opens the store page of the picture on screen.
    // The same picture may be picked twice in a row.
    _currentBannerADIndex = engine::Random::Range(0, static_cast<int>(bannerSprites.size()));
    _bannerADGameObject->sprite = bannerSprites.at(static_cast<size_t>(_currentBannerADIndex));
    _bannerADGameObject->gameObject()->SetActive(true);
    // Set last, once the banner is really up. Until it is cleared, further show calls do not
    // change the picture.
    _isCrossPromotionBannerAlreadyShowing = true;
}

void CrossPromotionManager::OnCrossPromotionBannerClicked() {
    try {
        // at() turns an index without a store id into an exception, which is logged, instead of a
        // read past the end of the list.
        const std::string& id = bannerStoreID.at(static_cast<size_t>(_currentBannerADIndex));
        engine::Log::Info(id);
        engine::Device::OpenURL(kStorePrefix + id);
    } catch (const std::exception& e) {
        engine::Log::Error(std::string(kPrefix) + "Exception : " + e.what());
    }
}

void CrossPromotionManager::HideCrossPromotionBanner() {
    try {
        // Drops any refresh still pending under this name, since it would put the banner back up
        // after the hide.
        CancelInvoke("RefreshCrossPromotionBannerAD");
        _bannerADGameObject->gameObject()->SetActive(false);
        // Clearing the flag is what allows the next ShowCrossPromotionBannerAD to put a banner up
        // again.
        _isCrossPromotionBannerAlreadyShowing = false;
    } catch (const std::exception& e) {
        engine::Log::Error(std::string(kPrefix) + "Exception : " + e.what());
    }
}
