'use strict';
// Lookups: the choices of a SELECT or RADIO field, from a lookup table or the field's own user
// values, and the display texts the pages show for a looked-up value.

// UserValues: items separated by "|", each the value and the label as two double-quoted texts
// joined by "," (quotes inside doubled), with "=", "," and "|" written as &#61;, &#44; and &#124;.
function userValues(v) {
  const unescape = t => t.replace(/&#61;/g, '=').replace(/&#44;/g, ',').replace(/&#124;/g, '|');
  const items = [];
  for (const item of String(v).split('|')) {
    const parts = [...item.matchAll(/"((?:[^"]|"")*)"/g)].map(m => unescape(m[1].replace(/""/g, '"')));
    if (parts.length) items.push({ value: parts[0], label: parts.length > 1 ? parts[1] : parts[0] });
  }
  return items;
}

function field(field, f) {
  field.lookup = null;
  const linkTable = f.name('LinkTable');
  const chooses = field.editTag === 'SELECT' || field.editTag === 'RADIO';
  const source = f.text('LookupSource');
  if (chooses && source !== 'Values' && linkTable && f.name('LinkFld')) {
    field.lookup = { table: linkTable, value: f.name('LinkFld'), display: f.name('LinkDispFld') || f.name('LinkFld') };
  } else if (chooses && source === 'Values') {
    const values = userValues(f.text('UserValues'));
    if (values.length) field.lookup = { values };
  }
  // An ENUM, SET or enum column offers the values its type allows, unless the project chose others.
  if (!field.lookup && field.allowedValues.length)
    field.lookup = { values: field.allowedValues.map(v => ({ value: v, label: v })) };
}

function object(obj) {
  obj.lookups = obj.fields.filter(f => f.lookup);
}

// A lookup reads its table through the database that table is in.
function site(model) {
  for (const o of model.objects)
    for (const f of o.lookups)
      if (f.lookup.table) {
        const target = model.objects.find(t => t.name.toLowerCase() === f.lookup.table.toLowerCase());
        const ld = target ? target.d : o.d;
        f.lookup.db = target ? target.db : o.db;
        f.lookup.from = target && target.kind !== 'customview' ? target.from : ld.q(f.lookup.table);
        f.lookup.q = ld.q;
      }
}

module.exports = { pages: ['list', 'view', 'add', 'edit', 'delete'], field, object, site, userValues };
