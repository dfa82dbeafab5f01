// Shared pieces of the house-ad tests: a loopback server for the data file
// and the pictures (per path: body, status, a number of failures before it
// answers, a delay), pictures as PNG bytes, and a house-ad engine with its
// overlay and banner widgets built in code beside an ads facade.
#pragma once

#include "tests/LoopbackServer.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "adsmanager/Runtime/AdsManager.h"
#include "adsmanager/Runtime/CrossPromotion/CrossPromotionManager.h"
#include "engine/device/Png.h"
#include "tests/adsmanager/AdsTestSupport.h"

namespace housetest {

// The request handler runs on the server's threads while the test calls Serve and Requests from
// its own, so one mutex guards the answers, the counts and the stop flag.
class HouseAdServer {
  public:
    struct Answer {
        std::string body;
        std::string type = "application/octet-stream";
        int status = 200;
        int failFirst = 0;  // answer 503 to this many requests first
        std::chrono::milliseconds delay{0};
    };

    // One catch-all GET handler serves all paths and is in place before the server starts. It
    // looks the path up on each request, so a test may call Serve at any time, also after requests
    // have come in.
    HouseAdServer() {
        _loopback.server().Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
            std::unique_lock lock(_mutex);
            // Counted before the lookup, so requests that end in 404 or 503 show up in the counts
            // too.
            ++_requests[req.path];
            auto it = _answers.find(req.path);
            if (it == _answers.end()) {
                res.status = 404;
                return;
            }
            Answer& a = it->second;
            // The wait releases the mutex, so other requests and Serve go on meanwhile. An answer
            // replaced during the delay is the one sent, because assigning to a map entry keeps it
            // in place and the reference stays valid.
            if (a.delay.count() > 0) _cv.wait_for(lock, a.delay, [this] { return _stopping; });
            // Checked after the delay, so failures arrive late as well. With failFirst = 2 the
            // path answers 503, 503 and then its own status.
            if (a.failFirst > 0) {
                --a.failFirst;
                res.status = 503;
                return;
            }
            res.status = a.status;
            res.set_content(a.body, a.type);
        });
        _loopback.Start();
    }
    ~HouseAdServer() { Stop(); }
    HouseAdServer(const HouseAdServer&) = delete;
    HouseAdServer& operator=(const HouseAdServer&) = delete;

    void Stop() {
        {
            std::lock_guard lock(_mutex);
            _stopping = true;
        }
        // Wakes handlers that sit in a delay, which would otherwise sleep it out. The lock is
        // already released here, since they need the mutex to return from their wait.
        _cv.notify_all();
        _loopback.Stop();
    }

    std::string Url(const std::string& path) const { return _loopback.Url(path); }
    // Replaces the whole answer, including what was left of failFirst; the request count of the
    // path carries on.
    void Serve(const std::string& path, Answer answer) {
        std::lock_guard lock(_mutex);
        _answers[path] = std::move(answer);
    }
    int Requests(const std::string& path) const {
        std::lock_guard lock(_mutex);
        auto it = _requests.find(path);
        return it == _requests.end() ? 0 : it->second;
    }
    int AllRequests() const {
        std::lock_guard lock(_mutex);
        int n = 0;
        for (auto& [p, c] : _requests) n += c;
        return n;
    }

  private:
    // Declared first and so destroyed last, after the members its handler uses. That is why the
    // destructor calls Stop while they still exist.
    scrubtest::LoopbackServer _loopback;
    mutable std::mutex _mutex;
    std::condition_variable _cv;
    std::map<std::string, Answer> _answers;
    std::map<std::string, int> _requests;
    bool _stopping = false;
};

// A w x h PNG of one colour.
inline std::string PngBytes(int w, int h, uint8_t red) {
    engine::Pixels p;
    p.width = w;
    p.height = h;
    // All bytes start at 255 and the loop then sets every fourth one, so green, blue and alpha
    // stay full: red = 0 gives opaque cyan, red = 255 white.
    p.rgba.assign(static_cast<size_t>(w) * h * 4, 255);
    for (size_t i = 0; i < p.rgba.size(); i += 4) p.rgba[i] = red;
    auto bytes = engine::Png::Encode(p);
    return {bytes.begin(), bytes.end()};
}

struct Game {
    std::string bundleID;
    std::string portrait;
    std::string landscape;
};

// The data file text for these interstitial and banner games.
inline std::string DataText(const std::vector<Game>& interstitials, const std::vector<Game>& banners) {
    // Made an array explicitly, so that an empty list is written as [] and not as null.
    nlohmann::json inter = nlohmann::json::array();
    for (auto& g : interstitials)
        inter.push_back({{"bundleID", g.bundleID},
                         {"portraitImagePath", g.portrait},
                         {"landscapeImagePath", g.landscape}});
    nlohmann::json ban = nlohmann::json::array();
    for (auto& g : banners)
        ban.push_back({{"bundleID", g.bundleID},
                       {"portraitImagePath", g.portrait},
                       {"landscapeImagePath", g.landscape}});
    return nlohmann::json{{"interstitialGamesList", {{"interstitialDataList", inter}}},
                          {"bannerGamesList", {{"bannerRefreshTime", 10}, {"bannerDataList", ban}}}}
        .dump();
}

// A house-ad engine with an inactive overlay (picture inside) and two
// inactive banner widgets, beside a facade with an account.
struct HouseRig {
    // Declared first, so the world is destroyed after the destructor body below has run. The raw
    // pointers refer to objects made in that world and own nothing.
    adstest::AdsWorld ads;
    AdsManager* facade = nullptr;
    CrossPromotionManager* house = nullptr;
    engine::GameObject* overlay = nullptr;
    engine::Image* picture = nullptr;
    engine::Image* topBanner = nullptr;
    engine::Image* bottomBanner = nullptr;

    HouseRig() {
        facade = ads.MakeFacade({{"accountName", "GooglePlay"}});
        auto& w = ads.tw().world();
        engine::GameObject* root = w.CreateGameObject("CrossPromotion");
        overlay = w.CreateGameObject("Overlay", root);
        picture = w.CreateGameObject("Picture", overlay)->AddComponent<engine::Image>();
        overlay->SetActive(false);
        topBanner = w.CreateGameObject("Top", root)->AddComponent<engine::Image>();
        bottomBanner = w.CreateGameObject("Bottom", root)->AddComponent<engine::Image>();
        topBanner->gameObject()->SetActive(false);
        bottomBanner->gameObject()->SetActive(false);
        house = root->AddComponent<CrossPromotionManager>();
        // The widgets are assigned after AddComponent has returned, so code that runs inside that
        // call can't count on them.
        house->interstitialADGameObject = overlay;
        house->interstitialADImage = picture;
        house->topBannerADGameObject = topBanner;
        house->bottomBannerADGameObject = bottomBanner;
    }
    // Instance and the installed packages are static and outlive the rig; without the reset the
    // next test would start with a pointer into a destroyed world.
    ~HouseRig() {
        CrossPromotionManager::Instance = nullptr;
        CrossPromotionManager::SetInstalledPackages({});
    }
    engine::test::TestWorld& tw() { return ads.tw(); }
};

}  // namespace housetest
