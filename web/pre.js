// Runs inside the game's module before main(): the browser's IndexedDB holds the game's data folder,
// read back in before the game starts and written out after every file the game replaces.
(function () {
  var syncing = false, again = false, told = false, failedInARow = 0, mounted = false;
  // The highest write number the game has asked to keep (src/platform/web/BrowserStorage.cpp).
  var received = 0;

  // Tells the game that a copy holding every write up to the given number has ended.
  function answer(upTo, kept) {
    if (Module['_amorelle_storage_answered']) Module['_amorelle_storage_answered'](upTo, kept ? 1 : 0);
  }

  function refused(error) {
    console.warn('amorelle: the browser did not keep the game data: ' + (error && (error.message || error.name || error)));
    if (!told) {
      told = true;
      if (Module['onStorageRefused']) Module['onStorageRefused'](error);
    }
  }

  // Emscripten's IndexedDB file system (its library is there by the time preRun runs), mended.
  function mendIdbfs() {
    // The game writes a file whole under a temporary name beside it and renames it into place
    // (src/platform/FileIO.cpp): a temporary is never worth keeping, and one listed by a copy is gone by
    // the time the copy reads it. The copy leaves them out.
    var temporary = /\.tmp\d+_\d+$/;
    var listLocal = IDBFS.getLocalSet;
    IDBFS.getLocalSet = function (mount, callback) {
      listLocal(mount, function (error, set) {
        if (set)
          Object.keys(set.entries).forEach(function (path) {
            if (temporary.test(path)) delete set.entries[path];
          });
        callback(error, set);
      });
    };
    // Emscripten's own IndexedDB requests hand their error on as "this.error" from an arrow function,
    // which is nothing: a file the browser refused (a full disc) would count as kept. These hand on the
    // request's own error.
    function answered(request, callback) {
      request.onsuccess = function () { callback(null); };
      request.onerror = function (event) {
        callback(request.error || new Error('IndexedDB refused a request'));
        event.preventDefault();
      };
    }
    IDBFS.storeRemoteEntry = function (store, path, entry, callback) {
      try {
        answered(store.put(entry, path), callback);
      } catch (error) {
        callback(error);
      }
    };
    IDBFS.removeRemoteEntry = function (store, path, callback) {
      try {
        answered(store.delete(path), callback);
      } catch (error) {
        callback(error);
      }
    };
    // A copy whose transaction the browser aborts (its quota met on commit) calls back neither well nor
    // ill; it ends as failed, once, so the next copy can start.
    var reconcile = IDBFS.reconcile;
    IDBFS.reconcile = function (src, dst, callback) {
      var db = src.type === 'remote' ? src.db : dst.db;
      var ended = false;
      function end(error) {
        if (ended) return;
        ended = true;
        callback(error);
      }
      // The copy's one transaction, as reconcile opens it.
      var open = db.transaction;
      db.transaction = function () {
        delete db.transaction;
        var transaction = open.apply(db, arguments);
        transaction.addEventListener('abort', function () {
          end(transaction.error || new Error('IndexedDB aborted the copy'));
        });
        return transaction;
      };
      try {
        reconcile(src, dst, end);
      } finally {
        delete db.transaction;
      }
    };
  }

  Module['preRun'] = [].concat(Module['preRun'] || [], function () {
    mendIdbfs();
    FS.mkdir('/data');
    try {
      FS.mount(IDBFS, {}, '/data');
      mounted = true;
    } catch (error) {
      refused(error);
      return;
    }
    addRunDependency('amorelle-data');
    FS.syncfs(true, function (error) {
      // Without the browser's storage the game still plays, from memory, and says so.
      if (error) refused(error);
      removeRunDependency('amorelle-data');
    });
  });

  // One copy at a time; files replaced meanwhile go with the next one. A copy fails with a file
  // system error (errno) when a file it listed is removed before it is read (the cache dropping a
  // damaged file): that is the game still at work, never the browser refusing, so it is tried again
  // without counting. Only IndexedDB's own errors, three in a row, tell the player. A write counts as
  // kept once a copy that started after it was asked for has ended well.
  Module['amorelleKeepStorage'] = function keep(write) {
    if (write > received) received = write;
    if (!mounted) {
      answer(received, false);
      return;
    }
    if (syncing) {
      again = true;
      return;
    }
    syncing = true;
    var covered = received;
    FS.syncfs(false, function (error) {
      syncing = false;
      var raced = error && typeof error.errno === 'number';
      if (raced) {
        again = true;
      } else if (error) {
        failedInARow += 1;
        console.warn('amorelle: a copy to IndexedDB failed (' + failedInARow + ' in a row): ' +
                     (error.message || error.name || error));
        if (failedInARow >= 3) {
          refused(error);
          answer(covered, false);
        } else {
          again = true;
        }
      } else {
        failedInARow = 0;
        answer(covered, true);
      }
      if (again) {
        again = false;
        setTimeout(keep, raced ? 50 : error ? 500 : 0, received);
      }
    });
  };

  // The browser's notifications of rewards that come due while the page is open but out of sight
  // (src/server/web/BrowserNotifications.cpp); the game schedules them all again at every log-in. A
  // closed page cannot wake itself: the game's own file greets the player at the next start instead.
  Module['amorelleNotifications'] = (function () {
    var timers = [], scheduled = [], asking = false;
    var taps = ['touchend', 'mousedown', 'keydown'];
    // A timer holds at most 2^31 - 1 ms (about 24 days); a later one is armed again in steps.
    var longest = 0x7fffffff;
    function supported() {
      return typeof Notification !== 'undefined';
    }
    // The game takes a notification the browser has shown out of its kept file, so that the next start
    // does not greet the player with it again.
    function shown(number) {
      if (Module['_amorelle_notification_shown']) Module['_amorelle_notification_shown'](number);
    }
    function show(title, text, number) {
      // A player looking at the game sees what is due in the game itself.
      if (!supported() || Notification.permission !== 'granted' || document.visibilityState === 'visible') return;
      try {
        new Notification(title, { body: text });
        shown(number);
      } catch (error) {
        // Phones' browsers show notifications only through a service worker's registration.
        if (navigator.serviceWorker && navigator.serviceWorker.getRegistration)
          navigator.serviceWorker.getRegistration().then(function (registration) {
            if (registration)
              return Promise.resolve(registration.showNotification(title, { body: text })).then(function () {
                shown(number);
              });
          }).catch(function () {});
      }
    }
    function arm(title, text, at, number) {
      var left = at - Date.now();
      timers.push(setTimeout(left > longest ? function () { arm(title, text, at, number); }
                                            : function () { show(title, text, number); },
                             Math.max(0, Math.min(left, longest))));
    }
    // A page may ask for the permission only from a tap: the first tap after a notification was
    // scheduled asks, once a page load.
    function askOnNextTap() {
      if (asking || !supported() || Notification.permission !== 'default' || !Notification.requestPermission) return;
      asking = true;
      function ask() {
        taps.forEach(function (name) { document.removeEventListener(name, ask, true); });
        try {
          Promise.resolve(Notification.requestPermission()).catch(function () {});
        } catch (error) {
          // An older browser's requestPermission takes a callback and returns nothing; refusing is an answer.
        }
      }
      taps.forEach(function (name) { document.addEventListener(name, ask, true); });
    }
    return {
      schedule: function (title, text, seconds, number) {
        var at = Date.now() + seconds * 1000;
        scheduled.push({ title: title, text: text, at: at });
        askOnNextTap();
        arm(title, text, at, number);
      },
      cancelAll: function () {
        timers.forEach(clearTimeout);
        timers = [];
        scheduled = [];
      },
      // What is waiting, for the page (the browser test reads it).
      scheduled: function () { return scheduled.slice(); }
    };
  })();

  // For the page (and the browser test, before it reloads): resolves once every write the game has made
  // so far is kept in IndexedDB, true; false when the browser refused to keep one.
  Module['amorelleWritesKept'] = function () {
    return new Promise(function (resolve) {
      (function check() {
        var unkept = Module['_amorelle_writes_unkept'] ? Module['_amorelle_writes_unkept']() : 0;
        if (unkept < 0) resolve(false);
        else if (unkept === 0) resolve(true);
        else setTimeout(check, 25);
      })();
    });
  };
})();
