// Search highlighting: the words a list was searched for are marked in its cells' text.
(function () {
  'use strict';
  var script = document.currentScript;
  var words = (script && script.getAttribute('data-words') || '').split('\n').filter(function (w) { return w.length > 0; });
  function start() {
    if (words.length === 0) return;
    var escaped = words.map(function (w) { return w.replace(/[.*+?^${}()|[\]\\]/g, '\\$&'); });
    var pattern = new RegExp('(' + escaped.join('|') + ')', 'gi');
    document.querySelectorAll('table.grid tbody td').forEach(function (cell) {
      var walker = document.createTreeWalker(cell, NodeFilter.SHOW_TEXT);
      var texts = [];
      while (walker.nextNode()) texts.push(walker.currentNode);
      texts.forEach(function (node) {
        var parts = node.nodeValue.split(pattern);
        if (parts.length < 2) return;
        var fragment = document.createDocumentFragment();
        parts.forEach(function (part, i) {
          if (i % 2 === 1) {
            var mark = document.createElement('mark');
            mark.textContent = part;
            fragment.appendChild(mark);
          } else if (part) fragment.appendChild(document.createTextNode(part));
        });
        node.parentNode.replaceChild(fragment, node);
      });
    });
  }
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', start);
  else start();
})();
