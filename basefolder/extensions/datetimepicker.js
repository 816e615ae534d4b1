// The DateTimePicker extension: the browser's own date and time pickers on the inputs of the
// fields it serves, with the extension's settings as the page carries them: the project's in
// the layout ("extension-settings"), the object's and its fields' on the page
// ("extension-table-settings"), a field's own before the object's and the project's.
(function () {
  "use strict";
  var NAME = "DateTimePicker";
  window.qz = window.qz || {};

  function settingsOf(id) {
    var element = document.getElementById(id);
    if (!element) return {};
    try {
      var all = JSON.parse(element.textContent);
      return (all && all[NAME]) || {};
    } catch (e) {
      if (window.console) console.error("DateTimePicker: the settings " + id + " cannot be read: " + e.message);
      return {};
    }
  }

  function pad(n) { return (n < 10 ? "0" : "") + n; }

  // The value of a moment as an input of the type holds it.
  function valueOf(type, d) {
    var date = d.getFullYear() + "-" + pad(d.getMonth() + 1) + "-" + pad(d.getDate());
    var time = pad(d.getHours()) + ":" + pad(d.getMinutes());
    return type === "date" ? date : type === "time" ? time : date + "T" + time;
  }

  // Makes one input a picker: a text input becomes a date input, or a date and time input when
  // the display format shows hours; a date or time input keeps its type (the value's type is the
  // field's). The minutes step (the field's minuteStep, else the project's stepping) applies where
  // the input holds a time; useCurrent fills an empty input with the present moment; theme and
  // buttonColor style the picker; inline opens it as soon as the input has the focus.
  qz.createDateTimePicker = function (input, options) {
    if (!input || input.dataset.qzDatetimepicker) return input || null;
    options = options || {};
    if (input.type === "text") input.type = options.format && !/[Hh]/.test(options.format) ? "date" : "datetime-local";
    var minutes = options.minuteStep || options.stepping;
    if ((input.type === "datetime-local" || input.type === "time") && minutes > 0) input.step = String(minutes * 60);
    if (options.useCurrent === true && input.value === "") input.value = valueOf(input.type, new Date());
    if (options.theme === "light" || options.theme === "dark") input.style.colorScheme = options.theme;
    if (options.buttonColor) input.style.accentColor = options.buttonColor;
    if (options.inline === true && input.showPicker)
      input.addEventListener("focus", function () {
        // The browser opens it only on a gesture of the user's: a focus by script is refused.
        try { input.showPicker(); } catch (e) { if (window.console) console.debug("DateTimePicker: " + e.message); }
      });
    input.classList.add("qz-datetimepicker");
    input.dataset.qzDatetimepicker = "1";
    return input;
  };

  // Every input of a field the extension serves on this page: the form's ("Item.Field"), the
  // search's ("Field").
  qz.dateTimePickers = function () {
    var project = settingsOf("extension-settings");
    var table = settingsOf("extension-table-settings");
    var fields = table.fields || {};
    var done = [];
    Object.keys(fields).forEach(function (prop) {
      var options = {};
      [project, table.settings || {}, fields[prop]].forEach(function (s) {
        Object.keys(s).forEach(function (k) { if (s[k] !== null) options[k] = s[k]; });
      });
      var inputs = document.querySelectorAll("input[name='Item." + prop + "'], input[name='" + prop + "']");
      Array.prototype.forEach.call(inputs, function (input) { done.push(qz.createDateTimePicker(input, options)); });
    });
    return done;
  };

  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", qz.dateTimePickers);
  else qz.dateTimePickers();
})();
