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
    WorkerPool::Loading().Run([promise, make = std::move(make)] {
        try {
            promise->set_value(make());
        } catch (...) {
            promise->set_exception(std::current_exception());
        }
    });
    return loaded;
}

}  // namespace engine
