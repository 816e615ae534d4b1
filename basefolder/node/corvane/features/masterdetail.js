'use strict';
// Master/detail: the project's relationships join a master's records to the records of its
// detail tables through their field pairs (any number of them: composite keys too). A master's
// view page lists its detail records (DetailView on the detail), with edit links (DetailEdit)
// and an add link that fixes the detail's fields to the master's values (DetailAdd); its list
// page shows each row's detail records, counted when the master asks for it
// (DetailRecordCount). Without MultipleDetailTables a master shows its first detail table only.
// The relationship's own flags guard the data whichever page changes it: Integrity refuses a
// detail without its master and a master that still has details; CascadeDelete and
// CascadeUpdate carry a master's delete or key change to its details in the same transaction,
// and on from them to theirs. The pages show and change a detail table as far as the visitor's
// rights on it go.

function object(obj, node) {
  obj.detailOptions = {
    view: node.bool('DetailView', false),
    add: node.bool('DetailAdd', false),
    edit: node.bool('DetailEdit', false),
    several: node.bool('MultipleDetailTables', false),
    count: node.bool('DetailRecordCount', false),
  };
  obj.details = [];
  obj.masters = [];
}

const byName = (list, name) => list.find(x => x.name.toLowerCase() === String(name).toLowerCase());

// A C# expression of field `to`'s type from an expression of field `from`'s type.
function convert(from, to, expr) {
  if (from.csType === to.csType) return expr;
  if (to.isString) return `Conv.Str(${expr})`;
  if (to.isArray) return `Conv.Elements(${expr})`;
  return `Conv.To<${to.csType}>(${expr})`;
}

// One relationship of the script between two objects of the site, or why it is left out.
function relationship(r, objects) {
  const masterName = r.name('MasterTable'), detailName = r.name('DetailTable');
  const master = byName(objects, masterName), detail = byName(objects, detailName);
  const what = `relationship ${masterName} -> ${detailName}`;
  if (!master || !detail) return { problem: `${what}: ${!master ? masterName : detailName} has no pages in the site.` };
  if (master.db !== detail.db) return { problem: `${what}: the tables are in different databases.` };
  const pairs = [];
  for (const p of r.list('Fields')) {
    const m = byName(master.fields, p.name('Master')), d = byName(detail.fields, p.name('Detail'));
    if (!m || !d) return { problem: `${what}: no field ${!m ? `${masterName}.${p.name('Master')}` : `${detailName}.${p.name('Detail')}`}.` };
    if (m.isBinary || d.isBinary) return { problem: `${what}: a binary field cannot join records.` };
    pairs.push({ master: m, detail: d });
  }
  if (!pairs.length) return { problem: `${what}: no field pairs.` };
  const q = master.d.q;
  return {
    master, detail, pairs,
    // The detail's records of a master record (parameters m0, m1, ... of the detail's types),
    // and the master record of a detail's values (v0, v1, ... of the master's types).
    detailWhere: ' WHERE ' + pairs.map((p, i) => `${q(p.detail.name)} = @m${i}`).join(' AND '),
    masterWhere: ' WHERE ' + pairs.map((p, i) => `${q(p.master.name)} = @v${i}`).join(' AND '),
    detailSet: pairs.map((p, i) => `${q(p.detail.name)} = @n${i}`).join(', '),
    toDetail: (p, expr) => convert(p.master, p.detail, expr),
    toMaster: (p, expr) => convert(p.detail, p.master, expr),
    integrity: r.bool('Integrity', false),
    cascadeDelete: r.bool('CascadeDelete', false),
    cascadeUpdate: r.bool('CascadeUpdate', false),
    order: r.num('DisplayOrder', 0),
  };
}

function site(model, { script, skipped }) {
  const rels = [];
  script.list('relationships').forEach((r, i) => {
    const rel = relationship(r, model.objects);
    if (rel.problem) skipped.push(rel.problem);
    else rels.push({ ...rel, position: i });
  });
  rels.sort((a, b) => a.order - b.order || a.position - b.position);
  // Only a table's records change through the site; a view or custom view is shown, never guarded.
  const writes = o => Boolean(o.pages.add || o.pages.edit || o.pages.delete);
  for (const rel of rels) {
    const { master, detail } = rel;
    rel.id = master.details.length;
    // Method names on the detail's table class: one master per detail name (the pair is unique).
    rel.of = 'Of' + master.cls;
    rel.section = 'detail-' + detail.cls;
    rel.shows = detail.detailOptions.view || detail.detailOptions.edit;
    rel.adds = detail.detailOptions.add && Boolean(detail.pages.add) && master.keys.length > 0;
    rel.edits = detail.detailOptions.edit && Boolean(detail.pages.edit) && detail.keys.length > 0;
    master.details.push(rel);
    detail.masters.push(rel);
  }
  for (const o of model.objects) {
    // The detail tables the master's pages show.
    const shown = o.details.filter(r => r.shows || r.adds);
    o.shownDetails = o.detailOptions.several ? shown : shown.slice(0, 1);
    // What its writes must check or carry along.
    o.guardedDetails = writes(o) ? o.details.filter(r => writes(r.detail) && (r.integrity || r.cascadeDelete || r.cascadeUpdate)) : [];
    o.checkedMasters = writes(o) ? o.masters.filter(r => r.integrity) : [];
    o.transacts = o.guardedDetails.length > 0 || o.checkedMasters.length > 0;
  }
  // A cascade goes on record by record through a detail that guards details of its own.
  for (const o of model.objects) for (const r of o.guardedDetails) r.follows = r.detail.guardedDetails.length > 0 && r.detail.keys.length > 0;
  // Adding from a master: the masters whose pages link to this table's add page.
  for (const o of model.objects) o.addMasters = o.masters.filter(r => r.adds && r.master.shownDetails.includes(r));
}

// The files the feature writes and the slots of the pages it fills (template.js).
const outputs = {
  project: [],
  object: [],
};
const slots = {
  'table.insert': ['/object/masterdetail/_guard', { change: 'insert' }],
  'table.update': ['/object/masterdetail/_guard', { change: 'update' }],
  'table.delete': ['/object/masterdetail/_guard', { change: 'delete' }],
  'table.members': '/object/masterdetail/_sql',
  'view.record': '/object/masterdetail/_details',
  'add.get': ['/object/masterdetail/_create', { step: 'start' }],
  'add.post.start': ['/object/masterdetail/_create', { step: 'start' }],
  'add.members': ['/object/masterdetail/_create', { step: 'members' }],
};

module.exports = { order: 110, outputs, slots, object, site };
