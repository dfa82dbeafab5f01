// The app's sources are not a module; the app tests compile the parts they
// check (option parsing, screen watching, the sandbox controller) here once.
#include "app/AppOptions.cpp"
#include "app/ContactSheet.cpp"
#include "app/ContentCheck.cpp"
#include "app/ContentLocation.cpp"
#include "app/ContentWatcher.cpp"
#include "app/RunReport.cpp"
#include "app/SandboxController.cpp"
#include "app/StartUp.cpp"
#include "app/ScreenWatcher.cpp"
