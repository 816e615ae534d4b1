'use strict';
// A field's settings objects (its tag, view, check, report settings) are the same for most fields
// of a site: each set of values is kept once and every field with those values shares it, so
// that a site of 60,000 fields does not hold (and first touch the memory of) 60,000 copies.
// Only objects of texts, numbers, true/false, null and lists of texts are shared; one holding
// anything else is kept as it is. Nothing writes to a shared object after it is made.
function keyOf(obj) {
  let key = '';
  for (const k in obj) {
    const v = obj[k];
    key += k;
    switch (typeof v) {
      case 'string': key += '\u0001' + v.length + ':' + v; break;
      case 'number': key += Object.is(v, -0) ? '\u0002-0' : '\u0002' + v; break;
      case 'boolean': key += v ? '\u0003' : '\u0004'; break;
      case 'object':
        if (v === null) { key += '\u0005'; break; }
        if (!Array.isArray(v)) return null;
        key += '\u0006' + v.length;
        for (const e of v) {
          if (typeof e !== 'string') return null;
          key += ':' + e.length + ':' + e;
        }
        break;
      default: return null;
    }
  }
  return key;
}

// The shared object with the values of obj, from this kind's cache (obj itself when new).
function shared(cache, obj) {
  const key = keyOf(obj);
  if (key === null) return obj;
  const known = cache.get(key);
  if (known) return known;
  cache.set(key, obj);
  return obj;
}

module.exports = { shared };
