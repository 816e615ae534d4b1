// The add and edit forms' lookups: a child field's choices follow its parents' values, and
// choosing a record fills the fields its lookup copies. Both ask the page's lookup handler.
(function () {
  'use strict';
  function start() {
    var box = document.getElementById('lookups');
    if (!box) return;
    var url = box.getAttribute('data-url');
    var form = box.closest('form');
    function ask(field, extra) {
      var query = new URLSearchParams();
      new FormData(form).forEach(function (v, k) {
        if (k.indexOf('Item.') === 0 && typeof v === 'string') query.append(k, v);
      });
      query.set('field', field);
      Object.keys(extra || {}).forEach(function (k) { query.set(k, extra[k]); });
      return fetch(url + '&' + query.toString(), { credentials: 'same-origin' }).then(function (r) {
        if (!r.ok) throw new Error(r.status);
        return r.json();
      });
    }
    box.querySelectorAll('[data-child]').forEach(function (c) {
      var child = document.getElementById(c.getAttribute('data-child'));
      if (!child) return;
      c.getAttribute('data-parents').split(' ').forEach(function (id) {
        var parent = document.getElementById(id);
        if (!parent) return;
        parent.addEventListener('change', function () {
          ask(c.getAttribute('data-field')).then(function (options) {
            var kept = child.value;
            Array.prototype.slice.call(child.options).forEach(function (o) { if (o.value !== '') o.remove(); });
            options.forEach(function (o) {
              var option = new Option(o.text, o.value);
              option.selected = o.value === kept;
              child.add(option);
            });
            child.dispatchEvent(new Event('change'));
          });
        });
      });
    });
    box.querySelectorAll('[data-fill]').forEach(function (c) {
      var chooser = document.getElementById(c.getAttribute('data-fill'));
      if (!chooser) return;
      chooser.addEventListener('change', function () {
        if (chooser.value === '') return;
        ask(c.getAttribute('data-field'), { fill: 'true' }).then(function (values) {
          Object.keys(values).forEach(function (id) {
            var target = document.getElementById(id);
            if (target) target.value = values[id];
          });
        });
      });
    });
  }
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', start);
  else start();
})();
