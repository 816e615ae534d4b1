'use strict';
// Lookups: the choices of a SELECT or RADIO field (or a TEXT field that forces a choice), from a
// lookup table or the field's own user values, the suggestions of a TEXT field that looks up a
// table without forcing a choice, and the display texts the pages show for a
// looked-up value. A lookup table's options show up to four display fields, in the order and
// under the filter the developer set; a child field's options are those whose filter field equals
// its parent field's value.

// UserValues: items separated by "|", each the value and the label as two double-quoted texts
// joined by "," (quotes inside doubled), with "&", "=", "," and "|" written as &#38;, &#61;, &#44;
// and &#124;.
// A line break separates items as "|" does; parsing stops at the first empty item, and an item
// that is no value and label pair is left out (keeping the places of those after it).
function userValues(v) {
  const items = [];
  const pieces = String(v).trim().replace(/\r\n|\r|\n/g, '|').split('|');
  for (let i = 0; i < pieces.length && pieces[i] !== ''; i++) {
    const parts = [...pieces[i].matchAll(/"((?:[^"]|"")*)"/g)].map(m => unescapeListValue(m[1].replace(/""/g, '"')));
    // n: the item's place in the list, which its translations are kept by.
    if (parts.length === 2) items.push({ value: parts[0], label: parts[1], n: i + 1 });
  }
  return items;
}

const SLOTS = [1, 2, 3, 4];
// A page of a lookup search: the field's own size, never more than the cap.
const DEFAULT_PAGE_SIZE = 20, MAX_PAGE_SIZE = 100;
const controls = require('./controls');
const { unescapeListValue } = require('../reader');

function field(field, f) {
  // Offered in the form that adds an option to this field's table from a lookup of it.
  field.allowAddEdit = f.bool('AllowAddEdit', false);
  field.lookup = null;
  const linkTable = f.name('LinkTable');
  const chooses = field.editTag === 'SELECT' || field.editTag === 'RADIO';
  const forced = field.editTag === 'TEXT' && f.bool('ForceSelection', false);
  const source = f.text('LookupSource');
  // A TEXT field that looks up a table but forces no choice: a text box suggesting the matching
  // choices as the visitor types, storing whatever is typed.
  const suggest = field.editTag === 'TEXT' && !forced && source === 'Table';
  // A SELECT of a text column may hold several choices, as one delimited text.
  const multiple = field.editTag === 'SELECT' && f.bool('SelectMulti', false) && field.isString;
  if ((chooses || forced || suggest) && source !== 'Values' && linkTable && f.name('LinkFld')) {
    const display = ['LinkDispFld', 'LinkDispFld2', 'LinkDispFld3', 'LinkDispFld4'].map(k => f.name(k)).filter(Boolean);
    field.lookup = {
      table: linkTable,
      value: f.name('LinkFld'),
      display: display.length ? display : [f.name('LinkFld')],
      order: f.name('LinkOrderFld'),
      descending: f.text('LinkOrderType').trim().toUpperCase() === 'DESC',
      // The developer's own condition on the lookup table, SQL by definition: never visitor input.
      filter: f.text('LinkFilter').trim(),
      distinct: f.bool('LinkDistinct', false),
      // A parent is a field of the same form; its slot may name the table it is in (n: the slot).
      parents: SLOTS.map(n => ({ parent: f.name('ParentFld' + n), filter: f.name('FilterFld' + n), table: f.name('ParentTbl' + n), n }))
        .filter(p => p.parent && p.filter),
      // The stored pairs fill the fields only while auto-fill is on.
      autoFill: f.bool('AutoFill', false) ? pairs(f.text('AutoFillTargetFields'), f.text('AutoFillSourceFields')) : [],
      allowAdd: f.bool('AllowAdd', false),
      // A text box above the choices that narrows them to those holding what is typed.
      search: f.bool('AllowSearch', false),
      forced,
      suggest,
      // Chosen from a modal list searched a page at a time (the plain select without script).
      modal: f.bool('ModalLookup', false) && !multiple && field.editTag !== 'RADIO' && !suggest,
      pageSize: Math.min(MAX_PAGE_SIZE, Math.max(1, f.num('ModalLookupPageSize', DEFAULT_PAGE_SIZE) || DEFAULT_PAGE_SIZE)),
    };
  } else if ((chooses || field.editTag === 'CHECKBOX') && source === 'Values') {
    const values = userValues(f.text('UserValues'));
    if (values.length) field.lookup = { values };
  }
  // An ENUM, SET or enum column offers the values its type allows, unless the project chose others.
  if (!field.lookup && field.allowedValues.length)
    field.lookup = { values: field.allowedValues.map(v => ({ value: v, label: v })) };
  // Check boxes with user values, and a multiple select, hold the chosen values as one delimited text.
  if (field.lookup && (multiple || (field.lookup.values && field.editTag === 'CHECKBOX' && field.isString))) field.allowsSeveral = true;
  // The developer's HTML of one option of a radio list: {value} and {text} stand for the
  // option's own, encoded where the page writes them.
  field.optionTemplate = field.lookup ? f.text('OptionTemplate').trim().replace(/\r\n?/g, '\n') : '';
  // A lookup table's fields by name: {1} to {4} for its display fields, {value} for its link field.
  if (field.optionTemplate && field.lookup.table) {
    const l = field.lookup;
    field.optionTemplate = field.optionTemplate.replace(/\{([^{}]+)\}/g, (all, name) => {
      const i = l.display.findIndex(d => d.toLowerCase() === name.toLowerCase());
      if (i >= 0) return `{${i + 1}}`;
      return name.toLowerCase() === l.value.toLowerCase() ? '{value}' : all;
    });
  }
  // A select's option holds text only: the template's text without its markup.
  field.optionText = field.optionTemplate ? textOf(field.optionTemplate) : '';
}

// The text of HTML: its tags left out, its character references read.
const ENTITIES = { amp: '&', lt: '<', gt: '>', quot: '"', apos: "'", nbsp: '\u00a0' };
function textOf(html) {
  return html.replace(/<!--[\s\S]*?-->|<[^>]*>/g, '').replace(/\s+/g, ' ').trim()
    .replace(/&(#[0-9]{1,7}|#x[0-9a-f]{1,6}|[a-z]+);/gi, (all, ref) => {
      if (ref[0] !== '#') return ENTITIES[ref.toLowerCase()] ?? all;
      const code = ref[1] === 'x' || ref[1] === 'X' ? parseInt(ref.slice(2), 16) : parseInt(ref.slice(1), 10);
      return code > 0 && code <= 0x10ffff ? String.fromCodePoint(code) : all;
    });
}

// Auto-fill pairs: the i-th target and source names, each list joined by "||".
function pairs(targets, sources) {
  const split = t => String(t).split('||').map(s => s.trim());
  const s = split(sources);
  return split(targets).map((t, i) => ({ target: t, source: s[i] || '' })).filter(p => p.target && p.source);
}

function object(obj, o) {
  obj.lookups = obj.fields.filter(f => f.lookup);
  // Whether the object is a lookup table its lookups' visitors may add an option to.
  obj.addOption = o.bool('AddOption', false);
}

// A lookup that allows adding links to its table's add page only when that table takes added
// options; one that does not is told.
function addLink(o, f, ctx) {
  const l = f.lookup;
  l.addLink = !!(l.allowAdd && l.target && l.target.pages.add && l.target.addOption);
  if (l.allowAdd && l.target && !l.target.addOption)
    ctx.skipped.push(`${o.name}: field ${f.name} allows adding options to ${l.target.name}, whose AddOption is off; ` +
      'the form shows no link to add one.');
}

// A lookup searched by a typed text: its choices in a select of one choice, searching allowed
// (AllowSort) and no filter of the lookup table, which the search does not keep to; otherwise
// the setting is named in a warning and left out.
function searchable(o, f, ctx) {
  const l = f.lookup;
  if (!l.search) return;
  const why = f.control !== 'select' || l.modal ? 'which only a select of one choice offers'
    : !f.allowSort ? 'but AllowSort is off, which searching needs'
      : l.filter ? 'but the lookup table has a filter, which the search does not keep to' : '';
  l.search = !why;
  if (why) ctx.skipped.push(`${o.name}: field ${f.name} allows a text input for search, ${why}; the choices show without it.`);
}

// The columns an object of the script has, by lower-cased name, or null when the script has no
// such object. The script's objects are read once, each as far as a lookup asks for it (in their
// order, up to the first of the name asked for), and an object's columns made once.
const scriptTables = new WeakMap();
function columnsOf(script, name) {
  let tables = scriptTables.get(script);
  if (!tables) scriptTables.set(script, (tables = { nodes: script.list('objects'), read: 0, named: new Map() }));
  const key = name.toLowerCase();
  while (!tables.named.has(key) && tables.read < tables.nodes.length) {
    const t = tables.nodes[tables.read++];
    const own = t.text('TableName').toLowerCase();
    if (!tables.named.has(own)) tables.named.set(own, { node: t, columns: null });
  }
  const t = tables.named.get(key);
  if (!t) return null;
  if (!t.columns) t.columns = new Set(t.node.list('Fields').map(f => f.text('FieldName').toLowerCase()));
  return t.columns;
}

// The site's objects by lower-cased name (the first of a name).
function objectsByName(model) {
  const named = new Map();
  for (const t of model.objects) if (!named.has(t.name.toLowerCase())) named.set(t.name.toLowerCase(), t);
  return named;
}

// Every lookup names columns that exist: a lookup whose table or columns are gone (a setting kept
// from another lookup table) is dropped with a warning rather than written into the site's SQL.
function problem(o, f, script) {
  const l = f.lookup;
  const columns = columnsOf(script, l.table);
  if (!columns) return `the lookup table ${l.table} of field ${f.name} is not in the project`;
  const named = [l.value, ...l.display, l.order, ...l.parents.map(p => p.filter), ...l.autoFill.map(p => p.source)].filter(Boolean);
  const missing = named.filter(c => !columns.has(c.toLowerCase()));
  if (missing.length) return `field ${f.name} looks up ${missing.join(', ')}, which ${l.table} does not have`;
  for (const p of l.parents) {
    if (p.master) continue;
    p.field = o.fields.find(x => x.name.toLowerCase() === p.parent.toLowerCase());
    if (!p.field || p.field === f) return `the parent field ${p.parent} of field ${f.name} is not a field of ${o.name}`;
  }
  for (const a of l.autoFill) {
    a.field = o.fields.find(x => x.name.toLowerCase() === a.target.toLowerCase());
    if (!a.field || a.field === f) return `the auto-fill target ${a.target} of field ${f.name} is not a field of ${o.name}`;
  }
  return '';
}

// The options' SQL: value "v", display texts "t1" to "t4" (and the order column "o" when it is
// none of them); the child filters as parameters @p0, @p1, ...
function optionsSql(l, q) {
  const cols = [`${q(l.value)} AS v`, ...l.display.map((d, i) => `${q(d)} AS t${i + 1}`)];
  let order = 't1';
  if (l.order) {
    const i = l.display.findIndex(d => d.toLowerCase() === l.order.toLowerCase());
    if (i >= 0) order = `t${i + 1}`;
    else if (l.order.toLowerCase() === l.value.toLowerCase()) order = 'v';
    else { cols.push(`${q(l.order)} AS o`); order = 'o'; }
  }
  const where = [];
  if (l.filter) where.push(`(${l.filter})`);
  l.parents.forEach((p, i) => {
    const m = p.master;
    where.push(!m ? `${q(p.filter)} = @p${i}`
      : `${q(p.filter)} = (SELECT ${m.q(m.column)} FROM ${m.from} WHERE ${m.pairs.map((x, j) => `${m.q(x.master)} = @p${i}_${j}`).join(' AND ')})`);
  });
  return {
    select: `SELECT ${l.distinct ? 'DISTINCT ' : ''}${cols.join(', ')} FROM ${l.from}`,
    where,
    order: ` ORDER BY ${order}${l.descending ? ' DESC' : ''}`,
  };
}

// The display fields per language where the project shows another column of the lookup table in
// a language (null where every language shows the fields set): for each language, in the order of
// the site's languages, the display fields and the options' SQL. A column the lookup table does
// not have is left out with a warning.
const DISPLAY_CAPTIONS = ['FldTagLnkDisplay', 'FldTagLnkDisp2', 'FldTagLnkDisp3', 'FldTagLnkDisp4'];
function displayVariants(o, f, ctx) {
  const l = f.lookup;
  if (!ctx.translations) return null;
  const columns = columnsOf(ctx.script, l.table);
  const byLanguage = l.display.map((d, i) => ctx.translations(['fields', o.name, f.name], DISPLAY_CAPTIONS[i]).map(t => {
    const name = (t || '').trim();
    if (!name || name.toLowerCase() === d.toLowerCase()) return d;
    if (columns.has(name.toLowerCase())) return name;
    const why = `${o.name}: the display field ${name} of field ${f.name} in a language is not a field of ${l.table}; ${d} is shown.`;
    if (!ctx.skipped.includes(why)) ctx.skipped.push(why);
    return d;
  }));
  const variants = (byLanguage[0] || []).map((_, lang) => l.display.map((d, i) => byLanguage[i][lang]));
  if (variants.every(v => v.every((d, i) => d === l.display[i]))) return null;
  return variants.map(display => ({ display, sql: optionsSql({ ...l, display }, l.q) }));
}

// A parent slot naming another table than the field's own: a master table of it (a
// relationship of the project with this table as its detail) filters the choices by the master
// record the form's relationship fields name, read in the same statement, which needs the master
// in the lookup table's database. Any other table's slot is left out with a warning (its child
// keeps its other parents).
function otherTableParents(o, f, model, ctx, named) {
  const l = f.lookup;
  if (!l.table) return;
  const same = (a, b) => String(a).toLowerCase() === String(b).toLowerCase();
  const target = named.get(String(l.table).toLowerCase());
  const lookupDb = target ? target.db : o.db;
  l.parents = l.parents.filter(p => {
    if (!p.table || same(p.table, o.name)) return true;
    const left = why => {
      ctx.skipped.push(`${o.name}: ParentTbl${p.n} of field ${f.name} names ${p.table}, ${why}; parent ${p.parent} is left out.`);
      return false;
    };
    const rel = ctx.script.list('relationships').find(r => same(r.name('MasterTable'), p.table) && same(r.name('DetailTable'), o.name));
    const master = rel && model.objects.find(t => same(t.name, p.table));
    if (!master) return left(`which is neither ${o.name} nor a master table of it`);
    const column = master.fields.find(x => same(x.name, p.parent));
    if (!column) return left(`which has no field ${p.parent}`);
    if (master.db !== lookupDb || master.kind === 'customview') return left(`whose records the lookup table's database cannot read`);
    const pairs = rel.list('Fields').map(x => ({ master: master.fields.find(m => same(m.name, x.name('Master'))), detail: o.fields.find(d => same(d.name, x.name('Detail'))) }));
    if (!pairs.length || pairs.some(x => !x.master || !x.detail)) return left('whose relationship joins fields the tables do not have');
    p.master = { from: master.from, q: master.d.q, column: column.name, pairs: pairs.map(x => ({ master: x.master.name, detail: x.detail })) };
    // The form's fields that name the master record: a change of one changes the choices.
    p.fields = pairs.map(x => x.detail);
    p.field = p.fields[0];
    return true;
  });
}

function site(model, ctx) {
  const named = objectsByName(model);
  for (const o of model.objects) {
    for (const f of o.lookups) otherTableParents(o, f, model, ctx, named);
    o.lookups = o.lookups.filter(f => {
      if (!f.lookup.table) return true;
      const why = problem(o, f, ctx.script);
      if (why) {
        ctx.skipped.push(`${o.name}: ${why}; the field is shown without its lookup.`);
        f.lookup = null;
        controls.recontrol(f);
        return false;
      }
      return true;
    });
    for (const f of o.lookups) {
      const l = f.lookup;
      if (l.table) {
        // A lookup reads its table through the database that table is in.
        const target = named.get(l.table.toLowerCase());
        const ld = target ? target.d : o.d;
        l.db = target ? target.db : o.db;
        l.from = target && target.kind !== 'customview' ? target.from : ld.q(l.table);
        l.q = ld.q;
        l.kind = ld.kind;
        l.like = ld.kind === 'postgresql' ? 'CAST(%s AS TEXT)' : '%s';
        l.sql = optionsSql(l, ld.q);
        l.variants = displayVariants(o, f, ctx);
        l.target = target || null;
        l.sources = l.autoFill.map(a => a.source);
        addLink(o, f, ctx);
        searchable(o, f, ctx);
      } else if (ctx.caption) {
        // Labels per language: the project keeps a translation by the item's place in the list.
        for (const v of l.values)
          if (v.n) v.key = ctx.caption(`u:${o.cls}.${f.prop}.${v.n}`, v.label, ['fields', o.name, f.name], 'FldTagCaption' + v.n);
      }
    }
    o.children = o.lookups.filter(f => f.lookup.parents && f.lookup.parents.length);
    // The form's fields each child's choices depend on.
    for (const f of o.children) f.lookup.parentFields = [...new Set(f.lookup.parents.flatMap(p => p.fields || [p.field]))];
  }
  optionForms(model, ctx);
}

// A lookup table that a lookup links to for adding options opens its add page as the option
// form: the fields it marks for that (AllowAddEdit) only; with none marked, the whole add page.
function optionForms(model, ctx) {
  const linked = new Set();
  for (const o of model.objects) for (const f of o.lookups) if (f.lookup.addLink) linked.add(f.lookup.target);
  for (const t of model.objects) {
    t.optionFields = null;
    if (!linked.has(t)) continue;
    const offered = (t.addFields || []).filter(f => f.allowAddEdit && f.control !== 'hidden');
    if (offered.length) t.optionFields = offered;
    else ctx.skipped.push(`${t.name}: lookups add options to it, but none of its fields is marked to be offered (AllowAddEdit); ` +
      'the whole add page is the form of a new option.');
  }
}

// The files the feature writes and the slots of the pages it fills (template.js).
const outputs = {
  project: [
    { template: 'project/lookups/Lookups.cs.eta', output: 'Data/Lookups.cs' },
    { template: 'project/lookups/LookupOption.cs.eta', output: 'Data/LookupOption.cs' },
    { template: 'project/lookups/LookupPick.cs.eta', output: 'Data/LookupPick.cs' },
    { copy: 'project/lookups/lookups.js', output: 'wwwroot/js/lookups.js' },
  ],
  object: [],
};
const slots = {
  'page.usings': '/object/lookups/_using',
  'table.usings': '/object/lookups/_using',
  'table.members': '/object/lookups/_sql',
  'list.members': '/object/lookups/_texts',
  'view.members': '/object/lookups/_texts',
  'add.top': '/object/lookups/_pick',
  'add.form': '/object/lookups/_form',
  'add.members': ['/object/lookups/_options', ['/object/lookups/_option', { step: 'members' }]],
  'add.post.start': ['/object/lookups/_option', { step: 'start' }],
  'edit.top': '/object/lookups/_pick',
  'edit.form': '/object/lookups/_form',
  'edit.members': '/object/lookups/_options',
  'delete.members': '/object/lookups/_texts',
};

module.exports = { order: 40, outputs, slots, field, object, site, userValues };
