/*
 * Exposes one named operation that builds a store link from the running application's identifier
 * and hands it to the device.
 */
#include "adsmanager/Runtime/GameUpdate.h"

#include "engine/device/Device.h"

void GameUpdate::Describe(engine::TypeInfo<GameUpdate>& t) {
    t.Operation("OnUpdateButtonPressed", &GameUpdate::OnUpdateButtonPressed);
}

void GameUpdate::OnUpdateButtonPressed() {
    engine::Device::OpenURL("market://details?id=" + engine::Device::Identifier());
}
