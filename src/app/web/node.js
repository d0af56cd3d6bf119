// Ahead of everything in skerry.js: under node, the program's files are found beside it (not in the
// folder it is started from), and a run that never started is a failure, not a quiet exit.
var Module = typeof Module != 'undefined' ? Module : {};
if (typeof process == 'object' && typeof process.versions == 'object' && process.versions.node) {
  Module.locateFile = function (file) {
    return require('path').join(__dirname, file);
  };
  process.on('exit', function (code) {
    if (!Module.calledRun && code === 0) {
      process.stderr.write('skerry: the web build did not start (its files belong beside ' + __filename + ')\n');
      process.exitCode = 1;
    }
  });
}
