// The browser's part of the fields' checks that jquery-validation has no rule for: a card
// number's check digit and the project's custom functions (a function of the page's own
// scripts, by name, given the value and its arguments). The server makes every check again.
(function ($) {
  if (!$ || !$.validator || !$.validator.unobtrusive) return;
  $.validator.addMethod('luhn', function (value, element) {
    if (this.optional(element)) return true;
    var digits = value.replace(/\D/g, '');
    if (digits.length < 12) return false;
    var sum = 0;
    for (var i = 0; i < digits.length; i++) {
      var d = +digits[digits.length - 1 - i];
      if (i % 2 === 1) { d *= 2; if (d > 9) d -= 9; }
      sum += d;
    }
    return sum % 10 === 0;
  });
  $.validator.unobtrusive.adapters.addBool('luhn');
  $.validator.addMethod('customfn', function (value, element, params) {
    if (this.optional(element)) return true;
    var fn = Object.prototype.hasOwnProperty.call(window, params.fn) ? window[params.fn] : null;
    return typeof fn !== 'function' || fn(value, params.args, element) !== false;
  });
  $.validator.unobtrusive.adapters.add('custom', ['fn', 'args'], function (options) {
    options.rules.customfn = { fn: options.params.fn, args: options.params.args };
    options.messages.customfn = options.message;
  });
})(window.jQuery);

// The client events of a field: each key of its handler object an event type, each value the
// function that handles it on every control of the field (a radio list has several).
window.CorvaneControls = {
  on: function (name, handlers) {
    var controls = document.getElementsByName(name);
    Object.keys(handlers || {}).forEach(function (type) {
      if (typeof handlers[type] !== 'function') return;
      for (var i = 0; i < controls.length; i++) controls[i].addEventListener(type, handlers[type]);
    });
  },
};

// A text area of HTML edited in Quill: the area stays the form's value (and what works without
// script), kept in step with the editor. The server sanitises what is posted.
(function () {
  function start() {
    if (!window.Quill) return;
    document.querySelectorAll('textarea.html-editor').forEach(function (area) {
      // The editor's toolbar goes before its container: both inside a box of their own.
      var box = document.createElement('div'), content = document.createElement('div');
      box.className = 'html-editor-box';
      box.appendChild(content);
      area.insertAdjacentElement('afterend', box);
      var editor = new window.Quill(content, { theme: 'snow' });
      // Quill names its buttons by their format; its choice lists likewise.
      box.querySelectorAll('.ql-picker').forEach(function (picker) {
        var format = [].find.call(picker.classList, function (c) { return c !== 'ql-picker' && c.indexOf('ql-') === 0; });
        var label = picker.querySelector('.ql-picker-label');
        if (format && label) label.setAttribute('aria-label', format.slice(3));
      });
      editor.clipboard.dangerouslyPasteHTML(area.value);
      area.hidden = true;
      editor.on('text-change', function () {
        area.value = editor.getLength() > 1 ? editor.root.innerHTML : '';
      });
    });
  }
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', start);
  else start();
})();

// A password box's strength meter (0 to 4: its length, and the kinds of characters it mixes) and
// its button that fills it with a generated password, shown so the visitor can note it.
(function () {
  var SETS = ['abcdefghijkmnopqrstuvwxyz', 'ABCDEFGHJKLMNPQRSTUVWXYZ', '23456789', '!#$%&*+-=?@_'];
  function strength(text) {
    if (!text) return 0;
    var kinds = SETS.filter(function (set, i) {
      return i === 3 ? /[^A-Za-z0-9]/.test(text) : new RegExp('[' + (i === 0 ? 'a-z' : i === 1 ? 'A-Z' : '0-9') + ']').test(text);
    }).length;
    var score = (text.length >= 8 ? 1 : 0) + (text.length >= 12 ? 1 : 0) + (kinds >= 3 ? 1 : 0) + (kinds === 4 ? 1 : 0);
    return Math.max(text.length >= 4 ? 1 : 0, score);
  }
  function random(n) {
    var values = new Uint32Array(1);
    window.crypto.getRandomValues(values);
    return values[0] % n;
  }
  function generated(length) {
    // One of each kind, the rest from all of them, then shuffled.
    var all = SETS.join(''), chars = SETS.map(function (set) { return set[random(set.length)]; });
    while (chars.length < length) chars.push(all[random(all.length)]);
    for (var i = chars.length - 1; i > 0; i--) { var j = random(i + 1), t = chars[i]; chars[i] = chars[j]; chars[j] = t; }
    return chars.slice(0, length).join('');
  }
  function start() {
    document.querySelectorAll('input[data-strength]').forEach(function (box) {
      var meter = document.getElementById(box.getAttribute('data-strength'));
      if (!meter) return;
      box.addEventListener('input', function () { meter.value = strength(box.value); });
    });
    document.querySelectorAll('button[data-generate]').forEach(function (button) {
      var box = document.getElementById(button.getAttribute('data-generate'));
      if (!box || !window.crypto) return;
      button.addEventListener('click', function () {
        box.value = generated(+button.getAttribute('data-length') || 16);
        box.type = 'text';
        box.dispatchEvent(new Event('input', { bubbles: true }));
      });
    });
  }
  window.CorvaneControls.passwordStrength = strength;
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', start);
  else start();
})();
