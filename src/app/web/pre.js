// The program's side of the page: its files, where its settings are kept, and runs under node.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  if (ENVIRONMENT_IS_NODE) {
    // Under node the program reads and writes the files where it was started (scripts, reports,
    // pictures), as the native program does.
    var cwd = process.cwd();
    if (cwd !== '/') {
      FS.mkdirTree(cwd);
      FS.mount(NODEFS, { root: cwd }, cwd);
      FS.chdir(cwd);
    }
    return;
  }
  // The settings folder lives in the browser's storage: read in before the game starts, and copied
  // back after every write (one copy at a time; a write during a copy asks for one more).
  var folder = '/config';
  ENV.XDG_CONFIG_HOME = folder;
  FS.mkdirTree(folder);
  FS.mount(IDBFS, {}, folder);
  var copying = false;
  var again = false;
  function store() {
    if (copying) {
      again = true;
      return;
    }
    copying = true;
    FS.syncfs(false, function (error) {
      copying = false;
      if (error) console.error('skerry: the settings could not be stored in the browser: ' + error);
      if (again) {
        again = false;
        store();
      }
      if (Module.onSettingsStored) Module.onSettingsStored(error);
    });
  }
  Module.skerryStoreSettings = store;
  addRunDependency('settings');
  FS.syncfs(true, function (error) {
    if (error) console.error('skerry: the stored settings could not be read: ' + error);
    removeRunDependency('settings');
  });
});
