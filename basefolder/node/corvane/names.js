'use strict';
// Database names as C# identifiers: PascalCase from the letters and digits of the name, a
// leading digit or a keyword made safe, and every scope telling apart names that map to one.

const KEYWORDS = new Set(('abstract as base bool break byte case catch char checked class const continue ' +
  'decimal default delegate do double else enum event explicit extern false finally fixed float for ' +
  'foreach goto if implicit in int interface internal is lock long namespace new null object operator ' +
  'out override params private protected public readonly ref return sbyte sealed short sizeof ' +
  'stackalloc static string struct switch this throw true try typeof uint ulong unchecked unsafe ' +
  'ushort using virtual void volatile while').split(' '));

// The identifier for one name, before any collision is considered. Kept per name: the fields
// of a database's tables share a few names (id, name, ...).
const identifiers = new Map();
function identifier(name) {
  const key = String(name ?? '');
  let id = identifiers.get(key);
  if (id === undefined) identifiers.set(key, (id = identifierOf(key)));
  return id;
}
function identifierOf(name) {
  const parts = String(name ?? '').normalize('NFC').split(/[^\p{L}\p{Nd}]+/u).filter(Boolean);
  let id = parts.map(p => {
    const first = String.fromCodePoint(p.codePointAt(0));
    return first.toUpperCase() + p.slice(first.length);
  }).join('');
  if (id === '') id = 'X';
  if (/^\p{Nd}/u.test(id)) id = '_' + id;
  if (KEYWORDS.has(id)) id = '@' + id;
  return id;
}

// One naming scope: take() answers a unique identifier; names may be reserved up front.
class Scope {
  constructor(reserved = []) {
    this.used = new Set(reserved.map(r => r.toLowerCase()));
  }
  free(id, suffixes) {
    return suffixes.every(s => !this.used.has((id + s).toLowerCase()));
  }
  // suffixes: further identifiers made from this one (Name + suffix) that must be free too.
  take(name, suffixes = ['']) {
    const base = identifier(name);
    let id = base;
    for (let n = 2; !this.free(id, suffixes); n++) id = base + '_' + n;
    for (const s of suffixes) this.used.add((id + s).toLowerCase());
    return id;
  }
}

module.exports = { identifier, Scope, KEYWORDS };
