/*
 * Keeps the page's /data folder in step with IndexedDB. Mounting wraps four file system calls so
 * that changes under the folder set a shared dirty flag, then reads the stored copy
 * asynchronously; its callback turns readiness on. Flushing checks those flags and writes the
 * folder back. Mount has to come before Flush, since it creates the state object that Flush reads.
 */
#include "engine/backend/web/WebStorage.h"

#include <emscripten.h>

#include "engine/backend/web/WebPage.h"

// clang-format off
EM_JS(void, scrub_storage_mount, (int fresh), {
    const W = Module.scrubWeb || (Module.scrubWeb = {});
    const page = window.scrubbly;
    page.flushed = page.flushed || 0;
    page.readFile = (path) => {
        try {
            return FS.readFile(path, {encoding: 'utf8'});
        } catch (e) {
            return null;
        }
    };
    W.storageReady = false;
    W.dataDirty = false;
    W.syncing = false;
    const mount = '/data';
    const under = (path) => typeof path === 'string' && (path === mount || path.startsWith(mount + '/'));
    // Anything that changes a file under /data marks the folder for the next flush.
    const mark = (name, test) => {
        const original = FS[name];
        FS[name] = function() {
            // The real call goes first, so one that throws leaves the folder unmarked.
            const result = original.apply(this, arguments);
            if (test.apply(null, arguments)) W.dataDirty = true;
            return result;
        };
    };
    mark('close', (stream) => stream && under(stream.path) && (stream.flags & 3) !== 0);
    mark('rename', (from, to) => under(from) || under(to));
    mark('unlink', (path) => under(path));
    mark('rmdir', (path) => under(path));
    try { FS.mkdir(mount); } catch (e) {}
    FS.mount(IDBFS, {}, mount);
    const clear = (dir) => {
        for (const name of FS.readdir(dir)) {
            // Following '..' would lead the recursion out of the folder being emptied.
            if (name === '.' || name === '..') continue;
            const path = dir + '/' + name;
            if (FS.isDir(FS.stat(path).mode)) {
                // rmdir refuses a folder that still has entries, so its contents go first.
                clear(path);
                FS.rmdir(path);
            } else {
                FS.unlink(path);
            }
        }
    };
    FS.syncfs(true, (error) => {
        if (error) err('Storage: the saved data could not be read (' + error + '); starting without it');
        if (fresh) {
            try { clear(mount); } catch (e) { err('Storage: cannot clear ' + mount + ': ' + e); }
            W.dataDirty = true;
            out('Storage: ' + mount + ' cleared (fresh start)');
        }
        W.storageReady = true;
    });
});

EM_JS(int, scrub_storage_ready, (), {
    return Module.scrubWeb && Module.scrubWeb.storageReady ? 1 : 0;
});

// The flag is cleared before the sync begins, so a file closed while it runs sets it again and a
// later flush writes that change. Waiting for readiness keeps a partly read folder from replacing
// the stored copy.
EM_JS(void, scrub_storage_flush, (), {
    const W = Module.scrubWeb;
    if (!W.storageReady || !W.dataDirty || W.syncing) return;
    W.dataDirty = false;
    W.syncing = true;
    FS.syncfs(false, (error) => {
        W.syncing = false;
        if (error) {
            err('Storage: saving to IndexedDB failed (' + error + ')');
            // Lets a later flush try again with the same changes.
            W.dataDirty = true;
        }
        window.scrubbly.flushed = (window.scrubbly.flushed || 0) + 1;
    });
});
// clang-format on

namespace engine {

void WebStorage::Mount(bool fresh) {
    // The mount script writes fields into window.scrubbly, so the object must exist first.
    WebPage::EnsureReport();
    scrub_storage_mount(fresh ? 1 : 0);
}

bool WebStorage::ready() {
    return scrub_storage_ready() != 0;
}

void WebStorage::Flush() {
    scrub_storage_flush();
}

}  // namespace engine
