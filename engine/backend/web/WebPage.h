// The page's report object, window.scrubbly, that the game writes its state,
// frame times and stored-data syncs to. The shell page (web/shell.html) makes
// it before the game's script runs; on a page that does not, the first
// writer makes the default one here, so every writer finds the same fields.
#pragma once

namespace engine {

class WebPage {
  public:
    // Makes window.scrubbly unless the page has one: {state: 'loading',
    // error: "", log: [], frameMs: []}.
    static void EnsureReport();
};

}  // namespace engine
