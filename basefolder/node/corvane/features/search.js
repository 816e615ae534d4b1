'use strict';
// Quick search: the columns a list's search box looks in (those the project marks, else the
// listed text columns), none where the object turns quick search off. The search text is matched
// literally: its LIKE wildcards are escaped (Db.Like).

// Columns with a text form: the text ones, and on PostgreSQL those held as text of another type
// (uuid, enum, json, an array), read through a cast to text.
const searchable = f => f.isString || f.isArray;

function object(obj, o) {
  let search = obj.fields.filter(f => f.quickSearch && searchable(f));
  if (search.length === 0) search = obj.fields.filter(f => f.list && searchable(f));
  obj.search = o.bool('QuickSearch', true) ? search : [];
  const q = obj.d.q;
  for (const f of obj.search) f.searchText = f.untyped ? `CAST(${q(f.name)} AS TEXT)` : q(f.name);
}

module.exports = { pages: ['list'], object };
