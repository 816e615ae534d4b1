'use strict';
// The one way each target language of the site takes a project value as data: every name,
// caption and other text from the script that lands in generated code goes through one of
// these. Each escapes (or, where the language has no escape, replaces) every line terminator
// and control character that language knows, so that no value can end a literal or a comment
// and be read as code. Values that are the developer's code by definition are not passed here.

const hex4 = c => c.charCodeAt(0).toString(16).padStart(4, '0');

// C0 and C1 controls, DEL, the Unicode line and paragraph separators, and lone surrogates.
const CONTROLS = /[\u0000-\u001f\u007f-\u009f\u2028\u2029]|[\ud800-\udbff](?![\udc00-\udfff])|(?<![\ud800-\udbff])[\udc00-\udfff]/g;

// A C# regular string literal. C# ends a line at CR, LF, U+0085, U+2028 and U+2029. A text
// without a backslash, quote, control or surrogate (most names and captions) is written as it is.
const CS_PLAIN = /^[^\\"\u0000-\u001f\u007f-\u009f\u2028\u2029\ud800-\udfff]*$/;
function cs(s) {
  const text = String(s);
  if (CS_PLAIN.test(text)) return '"' + text + '"';
  return '"' + text.replace(/\\|"/g, c => '\\' + c).replace(CONTROLS, c => {
    switch (c) {
      case '\n': return '\\n';
      case '\r': return '\\r';
      case '\t': return '\\t';
      default: return '\\u' + hex4(c);
    }
  }) + '"';
}

// A text on one line of a comment (C# "//", Markdown): line ends and controls become blanks.
function line(s) {
  return String(s).replace(CONTROLS, ' ');
}

// Razor output of a text: a C# string that Razor HTML-encodes as it writes it.
function razor(s) {
  return '@(' + cs(s) + ')';
}

// A JSON string. JSON.stringify leaves U+2028 and U+2029 and the C1 controls as they are,
// which JavaScript before ES2019 and some readers take as line ends.
function json(s) {
  return JSON.stringify(String(s)).replace(/[\u007f-\u009f\u2028\u2029]/g, c => '\\u' + hex4(c));
}

// A JavaScript string literal, safe inside a <script> element too ("<", ">" and "&" escaped).
function js(s) {
  return json(s).replace(/[<>&]/g, c => '\\u' + hex4(c));
}

// A CSS string: everything but letters, digits, blanks and "-" "_" "." as a hexadecimal escape.
function css(s) {
  return '"' + String(s).replace(/[^\p{L}\p{N} _.-]/gu, c => '\\' + c.codePointAt(0).toString(16) + ' ') + '"';
}

// An SQL identifier between the kind's quotes, the closing quote doubled. No database takes
// NUL in a name, and no quote can hide it: refused.
function sqlIdentifier(name, open, close) {
  const s = String(name);
  if (s.includes('\u0000')) throw new Error('a name holds the character NUL');
  return open + (s.includes(close) ? s.split(close).join(close + close) : s) + close;
}

// An SQL string literal of standard SQL (SQLite, PostgreSQL with its standard strings), the
// quote doubled; NUL refused as in a name.
function sqlText(text) {
  const s = String(text);
  if (s.includes('\u0000')) throw new Error('a text holds the character NUL');
  return `'${s.replace(/'/g, "''")}'`;
}

module.exports = { cs, line, razor, json, js, css, sqlIdentifier, sqlText };
