// Hands an address to the system to open (a browser, the store): on the
// desktop xdg-open when a display is there, in the browser build a new tab.
// Device::OpenURL has checked the address and logged it already.
#pragma once

#include <string>

namespace engine {

void OpenWithSystem(const std::string& url);

}  // namespace engine
