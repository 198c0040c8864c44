// Runs inside the game's module before main(): the browser's IndexedDB holds the game's data folder,
// read back in before the game starts and written out after every file the game replaces.
(function () {
  var syncing = false, again = false, told = false;

  function refused(error) {
    console.warn('amorelle: the browser did not keep the game data', error);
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
      if (error) refused(error);
      removeRunDependency('amorelle-data');
    });
  });

  // One copy at a time; files replaced meanwhile go with the next one.
  Module['amorelleKeepStorage'] = function keep() {
    if (syncing) {
      again = true;
      return;
    }
    syncing = true;
    FS.syncfs(false, function (error) {
      syncing = false;
      if (error) refused(error);
      if (again) {
        again = false;
        keep();
      }
    });
  };
})();
