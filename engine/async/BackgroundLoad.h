// Makes an asset on the loading pool for AssetStore's preloaders: the asset,
// or the LoadError its loader threw, waits in the returned future.
#pragma once

#include <exception>
#include <future>
#include <memory>
#include <utility>

#include "engine/async/WorkerPool.h"
#include "engine/data/AssetStore.h"

namespace engine {

template <class Make>
AssetStore::Loaded LoadInBackground(Make make) {
    auto promise = std::make_shared<std::promise<std::shared_ptr<void>>>();
    AssetStore::Loaded loaded = promise->get_future().share();
    auto load = [promise, make = std::move(make)] {
        try {
            promise->set_value(make());
        } catch (...) {
            promise->set_exception(std::current_exception());
        }
    };
    // A pool without threads would run it only after the wait for it.
    if (WorkerPool::Loading().inlineMode())
        load();
    else
        WorkerPool::Loading().Run(std::move(load));
    return loaded;
}

}  // namespace engine
