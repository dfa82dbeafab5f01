/*
 * Creates the page's default report object through inline JavaScript, leaving one that is already
 * there untouched.
 */
#include "engine/backend/web/WebPage.h"

#include <emscripten.h>

// clang-format off
EM_JS(void, scrub_page_ensure_report, (), {
    if (!window.scrubbly) window.scrubbly = {state: 'loading', error: "", log: [], frameMs: []};
});
// clang-format on

namespace engine {

void WebPage::EnsureReport() {
    scrub_page_ensure_report();
}

}  // namespace engine
