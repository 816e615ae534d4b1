// The add and edit forms' lookups: a child field's choices follow its parents' values, and
// choosing a record fills the fields its lookup copies, and a modal list searches a lookup. All
// ask the page's lookup handler.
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
    form.querySelectorAll('select[data-modal]').forEach(function (select) { modal(select, ask); });
  }

  // A lookup chosen from a modal list: the select stays the form's value (and what works
  // without script); a button beside it opens a dialog that searches the lookup a page at a time.
  function modal(select, ask) {
    var size = +select.getAttribute('data-page-size') || 20;
    var open = document.createElement('button');
    open.type = 'button';
    open.className = 'lookup-open';
    open.textContent = '\u2026';
    select.insertAdjacentElement('afterend', open);
    var dialog = document.createElement('dialog');
    dialog.className = 'lookup-modal';
    var search = document.createElement('input');
    search.type = 'search';
    var list = document.createElement('ul');
    var prev = document.createElement('button'), next = document.createElement('button'), close = document.createElement('button');
    prev.type = next.type = close.type = 'button';
    prev.textContent = '<';
    next.textContent = '>';
    close.textContent = '\u00d7';
    dialog.append(search, list, prev, next, close);
    document.body.appendChild(dialog);
    var page = 1;
    function show() {
      ask(select.getAttribute('data-modal'), { q: search.value, p: String(page) }).then(function (options) {
        list.textContent = '';
        options.forEach(function (o) {
          var item = document.createElement('li'), pick = document.createElement('button');
          pick.type = 'button';
          pick.textContent = o.text;
          pick.setAttribute('data-value', o.value);
          pick.addEventListener('click', function () {
            var known = Array.prototype.some.call(select.options, function (x) { return x.value === o.value; });
            if (!known) select.add(new Option(o.text, o.value));
            select.value = o.value;
            select.dispatchEvent(new Event('change'));
            dialog.close();
          });
          item.appendChild(pick);
          list.appendChild(item);
        });
        prev.disabled = page <= 1;
        next.disabled = options.length < size;
      });
    }
    var timer = 0;
    search.addEventListener('input', function () {
      clearTimeout(timer);
      timer = setTimeout(function () { page = 1; show(); }, 200);
    });
    prev.addEventListener('click', function () { if (page > 1) { page--; show(); } });
    next.addEventListener('click', function () { page++; show(); });
    close.addEventListener('click', function () { dialog.close(); });
    open.addEventListener('click', function () {
      page = 1;
      show();
      if (dialog.showModal) dialog.showModal(); else dialog.setAttribute('open', '');
      search.focus();
    });
  }
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', start);
  else start();
})();
