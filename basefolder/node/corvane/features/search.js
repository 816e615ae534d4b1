'use strict';
// Quick search: the columns a list's search box looks in (those the project marks, else the
// listed text columns), none where the object turns quick search off.

function object(obj, o) {
  let search = obj.fields.filter(f => f.quickSearch && f.isString);
  if (search.length === 0) search = obj.fields.filter(f => f.list && f.isString);
  obj.search = o.bool('QuickSearch', true) ? search : [];
}

module.exports = { pages: ['list'], object };
