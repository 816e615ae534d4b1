'use strict';
// A field's settings objects (its tag, view, check, report settings) are the same for most fields
// of a site: each set of values is kept once and every field with those values shares it, so
// that a site of 60,000 fields does not hold (and first touch the memory of) 60,000 copies.
// Only objects of texts, numbers, true/false, null and lists of texts are shared; one holding
// anything else is kept as it is. Nothing writes to a shared object after it is made.
//
// The objects of one cache are all made alike (one literal: the same members in the same
// order), so a cache compares the members of its first object only.

// The text that tells apart objects of one cache by their values, or null for one that is not
// shared.
function keyOf(obj) {
  let key = '';
  for (const k in obj) {
    const v = obj[k];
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

// Whether a value of a shared object (x) and one of another (y) are the same.
function sameValue(x, y) {
  if (x === y) return x !== 0 || Object.is(x, y);
  if (!Array.isArray(x) || !Array.isArray(y) || x.length !== y.length) return false;
  for (let i = 0; i < x.length; i++) if (x[i] !== y[i]) return false;
  return true;
}

// A function that compares two objects by the members named, one after the other.
function comparer(names) {
  const body = names.map(n => `same(a[${JSON.stringify(n)}], b[${JSON.stringify(n)}])`).join(' && ') || 'true';
  return new Function('same', `return (a, b) => ${body};`)(sameValue);
}

// A cache of shared objects: by their values, and the few last asked for, which most fields
// share and which are compared member by member before any key is made.
const RECENT = 4;
function cache() {
  return { recent: [], known: new Map(), same: null };
}

// The shared object of the cache with the values of obj (obj itself when new).
function shared(cache, obj) {
  const { recent } = cache;
  if (!cache.same) cache.same = comparer(Object.keys(obj));
  const same = cache.same;
  for (let i = 0; i < recent.length; i++) if (same(recent[i], obj)) return recent[i];
  const key = keyOf(obj);
  if (key === null) return obj;
  let known = cache.known.get(key);
  if (!known) cache.known.set(key, (known = obj));
  if (recent.length === RECENT) recent.pop();
  recent.unshift(known);
  return known;
}

module.exports = { shared, cache };
