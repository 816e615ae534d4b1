// The server reads a number in the culture of the page's language and refuses what does not
// parse as a whole. jquery-validation's own check knows only "." as the decimal separator, so
// that it would refuse "1,5" on a German page: here it lets either separator through and leaves
// the culture's reading to the server.
(function ($) {
  if (!$ || !$.validator) return;
  $.validator.methods.number = function (value, element) {
    return this.optional(element) || /^\s*[-+]?(\d+([.,]\d*)?|[.,]\d+)([eE][-+]?\d+)?\s*$/.test(value);
  };
})(window.jQuery);
