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

  Module['preRun'] = [].concat(Module['preRun'] || [], function () {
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

  // One copy at a time; files replaced meanwhile go with the next one. A copy can fail when a file
  // it listed is replaced before it is read, so a failure is tried again before the player is told.
  // A write counts as kept once a copy that started after it was asked for has ended well.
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
      if (error) {
        failedInARow += 1;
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
        setTimeout(keep, error ? 500 : 0, received);
      }
    });
  };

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
