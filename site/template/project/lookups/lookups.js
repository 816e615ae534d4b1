// The add and edit forms' lookups: a child field's choices follow its parents' values, and
// choosing a record fills the fields its lookup copies, a modal list searches a lookup and a text
// box suggests a lookup's choices. All ask the page's lookup handler.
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
    // A searched select: what is typed narrows its choices to those whose text holds it (the
    // chosen one and the empty one stay).
    form.querySelectorAll('input[data-search]').forEach(function (input) {
      var select = document.getElementById(input.getAttribute('data-search'));
      if (!select) return;
      input.hidden = false;
      input.addEventListener('input', function () {
        var text = input.value.trim().toLowerCase();
        Array.prototype.forEach.call(select.options, function (o) {
          o.hidden = text !== '' && o.value !== '' && !o.selected && o.text.toLowerCase().indexOf(text) < 0;
        });
      });
    });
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
    form.querySelectorAll('input[data-suggest]').forEach(function (input) { suggest(input, ask); });
  }

  // A text box suggesting its lookup's choices that match what is typed: chosen with the mouse
  // or with the arrow keys and Enter (Escape closes the list). The box keeps whatever is typed;
  // a choice only fills it in.
  var suggestions = 0;
  function suggest(input, ask) {
    var list = document.createElement('ul');
    list.className = 'lookup-suggest';
    list.id = input.id + '_suggest' + (++suggestions);
    list.setAttribute('role', 'listbox');
    list.hidden = true;
    // Drawn here, not by the site's style sheet: the list exists only where script runs.
    list.style.cssText = 'position:absolute;left:0;top:100%;z-index:10;margin:0;padding:0;list-style:none;' +
      'background:#fff;border:1px solid #767676;overflow-y:auto;box-sizing:border-box;min-width:100%';
    var minWidth = +input.getAttribute('data-min-width'), maxHeight = +input.getAttribute('data-max-height');
    if (minWidth > 0) list.style.minWidth = minWidth + 'px';
    if (maxHeight > 0) list.style.maxHeight = maxHeight + 'px';
    var holder = document.createElement('span');
    holder.className = 'lookup-suggest-box';
    holder.style.cssText = 'position:relative;display:inline-block';
    input.insertAdjacentElement('beforebegin', holder);
    holder.append(input, list);
    input.setAttribute('role', 'combobox');
    input.setAttribute('aria-autocomplete', 'list');
    input.setAttribute('aria-controls', list.id);
    input.setAttribute('aria-expanded', 'false');
    var active = -1, asked = 0, timer = 0;
    function items() { return list.querySelectorAll('li'); }
    function close() {
      list.hidden = true;
      active = -1;
      input.setAttribute('aria-expanded', 'false');
      input.removeAttribute('aria-activedescendant');
    }
    function mark(i) {
      var all = items();
      if (!all.length) return;
      active = (i + all.length) % all.length;
      all.forEach(function (li, n) {
        li.setAttribute('aria-selected', n === active ? 'true' : 'false');
        li.style.background = n === active ? '#dde8ff' : '';
      });
      input.setAttribute('aria-activedescendant', all[active].id);
      all[active].scrollIntoView({ block: 'nearest' });
    }
    function choose(li) {
      input.value = li.getAttribute('data-value');
      close();
      input.dispatchEvent(new Event('change', { bubbles: true }));
    }
    function show() {
      var mine = ++asked;
      ask(input.getAttribute('data-suggest'), { q: input.value }).then(function (options) {
        // An answer overtaken by later typing is dropped.
        if (mine !== asked || document.activeElement !== input) return;
        list.textContent = '';
        options.forEach(function (o, n) {
          var li = document.createElement('li');
          li.id = list.id + '_' + n;
          li.setAttribute('role', 'option');
          li.setAttribute('data-value', o.value);
          li.style.cssText = 'padding:2px 6px;cursor:pointer;white-space:nowrap';
          // The option template's HTML comes from the server with every value in it encoded.
          if (typeof o.html === 'string') li.innerHTML = o.html; else li.textContent = o.text;
          li.addEventListener('mousedown', function (e) { e.preventDefault(); choose(li); });
          list.appendChild(li);
        });
        active = -1;
        list.hidden = options.length === 0;
        input.setAttribute('aria-expanded', options.length ? 'true' : 'false');
      }, close);
    }
    input.addEventListener('input', function () {
      clearTimeout(timer);
      // An emptied box suggests nothing until asked for by the arrow keys.
      if (input.value === '') { asked++; close(); return; }
      timer = setTimeout(show, 150);
    });
    input.addEventListener('keydown', function (e) {
      if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
        e.preventDefault();
        if (list.hidden) { show(); return; }
        mark(active + (e.key === 'ArrowDown' ? 1 : -1));
      } else if (e.key === 'Enter' && !list.hidden && active >= 0) {
        e.preventDefault();
        choose(items()[active]);
      } else if (e.key === 'Escape' && !list.hidden) {
        e.preventDefault();
        close();
      }
    });
    input.addEventListener('blur', function () { clearTimeout(timer); asked++; close(); });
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
