'use strict';
// Search: the quick search of a list (the columns its box looks in: those the project marks, else
// the listed text columns; any word, all words or the exact text), the extended search of the list
// (the fields marked for it, with their operators and defaults) and the advanced search page (the
// fields marked for search). Search texts are matched literally: their LIKE wildcards are escaped
// (Db.Like); operators come from the fixed list below only; every value is a parameter.

// Columns with a text form: the text ones, and on PostgreSQL those held as text of another type
// (uuid, enum, json, an array), read through a cast to text.
const searchable = f => (f.isString || f.isArray) && !f.spatial && !f.expression;

const TEXT_OPERATORS = ['LIKE', 'NOT LIKE', 'STARTS WITH', 'ENDS WITH'];
const ORDER_OPERATORS = ['<', '<=', '>', '>=', 'BETWEEN'];
const NULL_OPERATORS = ['IS NULL', 'IS NOT NULL'];
const USER_SELECT = 'USER SELECT';

// The operators a field may be searched with, in the order the field grid offers them: "USER
// SELECT" (the visitor chooses), "=", "<>", then by type the ordering and text operators, then
// the null tests for a column that may be null. A field shown by a lookup table that allows
// sort/search takes the text operators on its display text too.
function operators(f) {
  const list = [USER_SELECT, '=', '<>'];
  if (f.type !== 'bool') {
    list.push(...ORDER_OPERATORS);
    if (f.isString || f.isArray || (f.lookupText && f.allowSort)) list.push(...TEXT_OPERATORS);
  }
  if (!f.notNull) list.push(...NULL_OPERATORS);
  return list;
}

// A stored operator of the list, else the default ("=" for the first, none for the second).
function operator(text, list, dflt) {
  const op = String(text || '').trim().toUpperCase();
  return list.includes(op) ? op : dflt;
}

const LISTS = new Map();
function field(field, f) {
  field.search = f.bool('Search', false);
  field.extendedSearch = f.bool('ExtendedSearch', false);
  field.allowSort = f.bool('AllowSort', false);
  field.lookupText = Boolean(f.text('LinkTable') && f.text('LinkFld') && f.text('LinkDispFld'));
  // A field's operators are one of a few lists, kept once each.
  const kind = `${field.type === 'bool'}${field.isString || field.isArray || (field.lookupText && field.allowSort)}${!field.notNull}`;
  let list = LISTS.get(kind);
  if (!list) LISTS.set(kind, (list = operators(field)));
  field.searchOperators = list;
  field.searchOperator = operator(f.text('SearchOperator', '='), list, '=');
  // The second operator never takes BETWEEN: that one uses both values.
  field.searchOperator2 = operator(f.text('SearchOperator2'), list.filter(o => o !== 'BETWEEN'), '');
  field.searchDefault = f.text('SearchDefaultValue');
  field.searchDefault2 = f.text('SearchDefaultValue2');
}

function object(obj, o) {
  let search = obj.fields.filter(f => f.quickSearch && searchable(f));
  if (search.length === 0) search = obj.fields.filter(f => f.list && searchable(f));
  obj.search = o.bool('QuickSearch', true) ? search : [];
  const q = obj.d.q;
  const text = f => (f.untyped || !f.isString ? `CAST(${q(f.name)} AS ${obj.d.kind === 'mysql' ? 'CHAR' : 'TEXT'})` : q(f.name));
  for (const f of obj.fields) f.searchText = text(f);
  // "OR": any word, "AND": all words, else the exact text.
  const type = o.text('SearchType').trim().toUpperCase();
  obj.searchType = type === 'OR' || type === 'AND' ? type : '';
  // A field takes part where its type can be compared: not a binary or array column.
  const criteria = f => !f.isBinary && !f.isArray;
  obj.extended = o.bool('ExtendedSearch', false) ? obj.fields.filter(f => f.extendedSearch && criteria(f)) : [];
  obj.advanced = obj.pages.search ? obj.fields.filter(f => f.search && criteria(f)) : [];
  obj.criteria = [...new Set([...obj.extended, ...obj.advanced])];
  obj.highlight = o.bool('SearchHighlight', true) && obj.search.length > 0;
  // The quick search's text while the visitor has given none (the list opens searched by it).
  obj.searchDefault = obj.search.length ? o.text('SearchDefault').trim() : '';
  // The search page's fields in rows of this many (0: one flowing row).
  const perRow = Math.trunc(o.num('SearchFieldsPerRow', 0));
  obj.searchFieldsPerRow = Number.isFinite(perRow) && perRow > 0 ? perRow : 0;
}

// The files the feature writes and the slots of the pages it fills (template.js).
const outputs = {
  project: [
    { template: 'project/search/Search.cs.eta', output: 'Data/Search.cs' },
    { template: 'project/search/SearchCriteria.cs.eta', output: 'Data/SearchCriteria.cs' },
    { copy: 'project/search/search.js', output: 'wwwroot/js/search.js' },
  ],
  object: [
    { page: 'search', template: 'object/search/Search.cshtml.eta', output: 'Pages/<%= it.obj.cls %>/<%= it.page.file %>' },
    { page: 'search', template: 'object/search/Search.cshtml.cs.eta', output: 'Pages/<%= it.obj.cls %>/<%= it.page.file %>.cs' },
  ],
};
const slots = {
  'table.conditions': '/object/search/_sql',
  'list.members': '/object/search/_page',
  'list.search': '/object/search/_box',
};

module.exports = { order: 60, outputs, slots, field, object, operators, USER_SELECT };
