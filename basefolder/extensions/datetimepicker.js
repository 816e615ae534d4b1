// The DateTimePicker extension: turns the text inputs it is enabled for into native date and
// time pickers. Options come from the extension's project, table and field settings.
(function () {
  "use strict";
  window.qz = window.qz || {};
  qz.createDateTimePicker = function (formId, id, options) {
    var form = document.getElementById(formId);
    var input = form ? form.querySelector("[name='" + id + "']") : null;
    if (!input) return null;
    options = options || {};
    input.type = options.format && !/[Hh]/.test(options.format) ? "date" : "datetime-local";
    if (options.stepping) input.step = String(options.stepping * 60);
    input.classList.add("qz-datetimepicker");
    return input;
  };
})();
