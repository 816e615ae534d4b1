// The ChartJs extension: draws a page's charts with Chart.js. Each chart's options are the
// extension's chart settings, given as dotted names ("options.plugins.legend.position").
(function () {
  "use strict";
  window.qz = window.qz || {};
  // {"options.a.b": 1} -> {options: {a: {b: 1}}}
  qz.chartOptions = function (settings) {
    var result = {};
    Object.keys(settings || {}).forEach(function (path) {
      var parts = path.split("."), node = result;
      parts.slice(0, -1).forEach(function (part) { node = node[part] = node[part] || {}; });
      node[parts[parts.length - 1]] = settings[path];
    });
    return result;
  };
})();
