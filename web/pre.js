// Runs inside the game's module before main(): the browser's IndexedDB holds the game's data folder,
// read back in before the game starts and written out after every file the game replaces.
(function () {
  var syncing = false, again = false, told = false, failedInARow = 0;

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
  Module['amorelleKeepStorage'] = function keep() {
    if (syncing) {
      again = true;
      return;
    }
    syncing = true;
    FS.syncfs(false, function (error) {
      syncing = false;
      if (error) {
        failedInARow += 1;
        if (failedInARow >= 3) refused(error);
        else again = true;
      } else {
        failedInARow = 0;
      }
      if (again) {
        again = false;
        setTimeout(keep, error ? 500 : 0);
      }
    });
  };
})();
