'use strict';
// The list page: its columns, paging and page sizes, the default and the requested order, the
// table's own filter, and what the list, add and edit pages offer beside (multi-delete, inline
// edit, grid add, multi-page forms, conflict checks, the pages a form returns to).
const { sqlText } = require('../encode');

// A count of at least 1 (records per page), else the default.
function count(n, dflt) {
  return Number.isFinite(n) && Math.trunc(n) > 0 ? Math.trunc(n) : dflt;
}

// Page sizes typed as a comma list ("10, 20,abc,-5"): the whole numbers above 0, in their order,
// each once; every other entry is left out.
function pageSizes(text) {
  const sizes = [];
  for (const entry of String(text).split(',')) {
    const t = entry.trim();
    if (!/^\d+$/.test(t)) continue;
    const n = Number(t);
    if (n > 0 && n <= 100000 && !sizes.includes(n)) sizes.push(n);
  }
  return sizes;
}

// The table's filter as the project keeps it: the text of a double-quoted string of the site's
// code ("State = 'CA'"), or the bare condition. The condition is the developer's SQL.
function filterText(text) {
  const t = String(text).trim();
  const m = /^"((?:[^"\\]|\\.)*)"$/s.exec(t);
  if (!m) return t;
  return m[1].replace(/\\(.)/gs, (all, c) => ({ n: '\n', r: '\r', t: '\t' })[c] || c).trim();
}

// Where a form leads after it saved: a page of the object by its code, or a page the developer
// typed, which must be a relative path of this site; anything else (a scheme, a host, "//", a
// backslash, "..") falls back to the list. Answers { page } for a page of the object (and
// whether it needs the record's key) or { path } for a typed one.
const RETURN_CODES = { _LIST: 'list', _VIEW: 'view', _EDIT: 'edit', _ADD: 'add', _DELETE: 'delete', _GRIDADD: 'list', _GRIDEDIT: 'list' };
const KEYED = ['view', 'edit', 'delete'];
function returnPage(value, pages, warn) {
  const v = String(value).trim();
  if (!v) return { page: 'list' };
  const code = RETURN_CODES[v.toUpperCase()];
  if (code) return pages[code] ? { page: code, keyed: KEYED.includes(code) } : { page: 'list' };
  if (/^[A-Za-z0-9_\-./]+(\?[A-Za-z0-9_\-.=&%]*)?$/.test(v) && !v.startsWith('/') && !v.split(/[/?]/).includes('..'))
    return { path: v };
  warn(`the return page "${v}" is no relative path of the site; the list page is used instead.`);
  return { page: 'list' };
}

// Page labels as the project keeps them: separated by "|" or unquoted blanks, a label with a
// blank, "|" or quote in double quotes (inner quotes doubled).
function labels(text) {
  const out = [];
  const re = /"((?:[^"]|"")*)"|[^|\s"]+|\|/g;
  let last = '|';
  for (const m of String(text).matchAll(re)) {
    if (m[0] === '|') {
      if (last === '|') out.push('');
    } else out.push(m[1] !== undefined ? m[1].replace(/""/g, '"') : m[0]);
    last = m[0];
  }
  return out;
}

// The pages of a multi-page form: the fields by page number, a number below 1 or above the
// number of fields counting as page 1; each page with its label or "Page n".
function formPages(fields, count, stored) {
  const pageOf = f => (f.pageNo >= 1 && f.pageNo <= count ? f.pageNo : 1);
  const numbers = [...new Set(fields.map(pageOf))].sort((a, b) => a - b);
  return numbers.map(n => ({ no: n, label: stored[n - 1] || `Page ${n}`, fields: fields.filter(f => pageOf(f) === n) }));
}

// The look of a multi-page form: "tabs", "pills" or "accordion" (the stored text, ignoring case);
// another text keeps the tabs with a warning.
const MULTI_PAGE_TYPES = ['tabs', 'pills', 'accordion'];
function multiPageType(text, warn) {
  const t = String(text).trim().toLowerCase();
  if (!t) return 'tabs';
  if (MULTI_PAGE_TYPES.includes(t)) return t;
  warn(`MultiPageType "${text}" is none of Tabs, Pills and Accordion; the pages show as tabs.`);
  return 'tabs';
}

// The records per row of a list drawn as cards: one of the counts a row of twelve divides into.
const CARD_COLUMNS = [0, 1, 2, 3, 4, 6, 12];
function cardColumns(n, warn) {
  const v = Number.isFinite(n) ? Math.trunc(n) : 0;
  if (CARD_COLUMNS.includes(v)) return v;
  warn(`MultiColumn ${n} is none of 1, 2, 3, 4, 6 and 12; the list shows one record per row.`);
  return 0;
}

// A list column's width as the field grid keeps it: a number (pixels) or a number with a CSS
// unit; anything else (it would land in the page's style) is left out with a warning.
function columnWidth(text, warn) {
  const t = String(text).trim();
  if (!t) return '';
  const m = /^(\d{1,5}(?:\.\d{1,3})?)\s*(px|%|em|rem|ch|pt)?$/i.exec(t);
  if (m && Number(m[1]) > 0) return m[1] + (m[2] ? m[2].toLowerCase() : 'px');
  warn(`the width "${t}" is no number of pixels nor a number with a CSS unit (px, %, em, rem, ch, pt); the column takes its own width.`);
  return '';
}

// The footer's aggregate of a column: TOTAL and AVERAGE of a number, COUNT of any field.
const AGGREGATES = ['TOTAL', 'COUNT', 'AVERAGE'];
const NUMERIC = ['int', 'long', 'double', 'decimal'];
function aggregate(field, text, warn) {
  const t = String(text).trim().toUpperCase();
  if (!t) return '';
  if (!AGGREGATES.includes(t)) {
    warn(`the aggregate "${text}" is none of TOTAL, COUNT and AVERAGE; the list shows none for the field.`);
    return '';
  }
  if (t !== 'COUNT' && (!NUMERIC.includes(field.type) || field.lookup)) {
    warn(`the aggregate ${t} needs a number, which the field is not; the list shows none for it.`);
    return '';
  }
  return t;
}

function field(field, f) {
  field.aggregateText = f.text('Aggregate');
  field.widthText = f.text('ColumnWidth');
  field.wrap = f.bool('Wrap', true);
  field.pageNo = Math.trunc(f.num('PageNo', 0)) || 0;
  field.sortSeq = Math.trunc(f.num('SortSeq', 0)) || 0;
  field.sortDesc = f.text('SortOrder').toUpperCase() === 'DESC';
  field.multiUpdate = f.bool('MultiUpdate', false);
}

function object(obj, o, { project }) {
  const { d, keys, pages } = obj;
  // What the generator warns of, printed once every object is read (site).
  obj.listWarnings = [];
  const warn = line => obj.listWarnings.push(`${obj.name}: ${line}`);
  // The table's own page options, or the project's while the table uses the global ones.
  const own = !o.bool('UseGlobalTableOptions', true);
  // Both are read, so that a malformed member is reported whichever is used.
  const pick = read => (t, g, dflt) => { const mine = read(o, t, dflt), global = read(project, g, dflt); return own ? mine : global; };
  const num = pick((n, k, d) => n.num(k, d));
  const bool = pick((n, k, d) => n.bool(k, d));
  const text = pick((n, k, d) => n.text(k, d));

  obj.recPerPage = count(num('RecPerPage', 'RecPerPage', NaN), 20);
  obj.pageSizes = pageSizes(text('PageSizes', 'PageSizes', ''));
  if (obj.pageSizes.length && !obj.pageSizes.includes(obj.recPerPage)) obj.pageSizes.push(obj.recPerPage);
  obj.pageSizes.sort((a, b) => a - b);
  obj.pager = {
    numeric: num('PagerStyle', 'PagerStyle', 1) !== 2,
    top: bool('TopPager', 'PageLinkAtTop', true),
    bottom: bool('BottomPager', 'PageLinkAtBottom', true),
    // The pages and the page sizes as a button that opens their links (a details element).
    dropdown: bool('PagerBtnDropdown', 'PagerBtnDropdown', false),
  };
  // Records per row: 0 the grid of one row per record, else cards in that many columns.
  obj.columnsPerRow = cardColumns(num('MultiColumn', 'RecPerRow', 0), warn);
  obj.sortType = Math.trunc(num('SortType', 'SortType', 1));
  obj.multiDelete = Boolean(pages.delete) && keys.length > 0 && bool('MultiDelete', 'MultipleDel', false);

  obj.listFields = obj.fields.filter(f => f.list);
  // The list's cells: a column's width and whether its text may wrap; its footer's aggregate.
  for (const f of obj.listFields) {
    const fieldWarn = line => warn(`field ${f.name}: ${line}`);
    f.width = columnWidth(f.widthText, fieldWarn);
    f.cellStyle = [f.width ? `width:${f.width}` : '', f.wrap ? '' : 'white-space:nowrap'].filter(Boolean).join(';');
  }
  obj.viewFields = obj.fields.filter(f => f.view);
  if (pages.list) obj.href = '~/' + obj.cls + (pages.list.route === 'Index' ? '' : '/' + pages.list.route);
  obj.orderBy = (keys.length ? keys : obj.readable.filter(f => !f.expression).slice(0, 1)).map(f => d.q(f.name)).join(', ');
  // The default sort: the fields by their sort position (1 to 6), before the stable order.
  const sorted = obj.readable.filter(f => f.sortSeq >= 1 && f.sortSeq <= 6).sort((a, b) => a.sortSeq - b.sortSeq);
  obj.defaultSort = sorted.map(f => d.q(f.name) + (f.sortDesc ? ' DESC' : ' ASC')).join(', ');
  obj.filter = obj.kind === 'customview' ? '' : filterText(o.text('Filter'));

  obj.requiresSearch = o.bool('SearchCriteria', false);
  obj.sequenceNo = o.bool('SequenceNo', false);
  obj.inlineEdit = Boolean(pages.edit) && o.bool('InlineEdit', false);
  obj.gridAdd = Boolean(pages.add) && o.bool('GridAdd', false);
  obj.checkConflicts = Boolean(pages.edit) && o.bool('CheckConflicts', false);
  const keyed = keys.length > 0;
  // Copy: the add page (or the list's inline add row) opens with a record's values, its key
  // left for the database or the visitor.
  obj.copy = Boolean(pages.add) && keyed && o.bool('Copy', true);
  obj.inlineAdd = Boolean(pages.add) && o.bool('InlineAdd', false);
  obj.inlineCopy = Boolean(pages.add) && keyed && o.bool('InlineCopy', false);
  obj.gridEdit = Boolean(pages.edit) && o.bool('GridEdit', false);
  obj.returns = {
    add: pages.add ? returnPage(o.text('ReturnOnAdd'), pages, warn) : null,
    edit: pages.edit ? returnPage(o.text('ReturnOnEdit'), pages, warn) : null,
    gridAdd: obj.gridAdd ? returnPage(o.text('ReturnOnGridAdd'), pages, warn) : null,
    gridEdit: obj.gridEdit ? returnPage(o.text('ReturnOnGridEdit'), pages, warn) : null,
  };
  // After a grid add or edit the list may open its grid form again.
  for (const [grid, code, setting] of [['gridAdd', '_GRIDADD', 'ReturnOnGridAdd'], ['gridEdit', '_GRIDEDIT', 'ReturnOnGridEdit']])
    if (obj[grid] && o.text(setting).trim().toUpperCase() === code) obj.returns[grid].again = true;
  // The confirmation step of the add and edit forms and of a multi-update, before anything is written.
  obj.confirm = {
    add: Boolean(pages.add) && o.bool('AddConfirm', false),
    edit: Boolean(pages.edit) && o.bool('EditConfirm', false),
    update: o.bool('MultiUpdateConfirm', false),
  };
  // Pages opened in a dialog over the list; their links and buttons still lead to the pages.
  obj.modal = {
    view: Boolean(pages.view) && o.bool('ViewModal', false),
    add: Boolean(pages.add) && o.bool('AddModal', false),
    edit: Boolean(pages.edit) && o.bool('EditModal', false),
    delete: Boolean(pages.delete) && o.bool('DeleteModal', false),
    update: o.bool('MultiUpdateModal', false),
    search: Boolean(pages.search) && o.bool('SearchModal', false),
  };
  // The row's links: in the first column or the last, as buttons, or in one dropdown.
  obj.links = {
    left: bool('LinksOnLeft', 'LinkOnLeft', true),
    buttons: bool('LinkButton', 'LinkButton', false),
    dropdown: bool('ListOptionBtnDropdown', 'ListOptionBtnDropdown', false),
  };
  // Previous and next record on the view and edit pages, in the list's default order.
  obj.recordPager = {
    view: Boolean(pages.view) && bool('ViewPagePager', 'ViewPaging', false),
    edit: Boolean(pages.edit) && bool('EditPagePager', 'EditPaging', false),
  };

  obj.pageLabels = labels(o.text('MultiPageLabels'));
  obj.multiPageFlags = {
    add: o.bool('MultiPageAdd', false),
    edit: o.bool('MultiPageEdit', false),
    view: o.bool('MultiPageView', false),
    search: o.bool('MultiPageSearch', false),
  };
  if (obj.multiPageFlags.search && !pages.search)
    warn('MultiPageSearch is on, but the object has no search page; the setting is left out.');
  // How a multi-page form or view shows its pages: the table's choice, else the project's.
  obj.multiPageType = multiPageType(o.text('MultiPageType') || project.text('MultiPageType', 'Tabs'), warn);
  // Multi-update: the fields marked for it that the edit page writes, set on the selected rows.
  obj.updateFields = [];
  obj.multiUpdate = Boolean(pages.edit) && keyed && o.bool('MultiUpdate', false);
  obj.usesForms = obj.inlineEdit || obj.gridAdd || obj.inlineAdd || obj.inlineCopy || obj.gridEdit || obj.multiUpdate;
  // The list page writes (and logs what the database refuses) only with these.
  obj.listWrites = obj.usesForms || obj.multiDelete;
  // Rows are chosen in the list for a multi-delete or a multi-update.
  obj.selects = obj.multiDelete || obj.multiUpdate;
  // The settings this generator cannot honour for the object: a report's settings on another
  // kind, and those no page of the template offers yet.
  const report = obj.kind === 'report';
  for (const [name, dflt] of report ? [] : [['ShowReport', true], ['ShowCompactSummaryFooter', false], ['ShowGroupHeaderAsRow', false], ['GenReport', false]])
    if (o.bool(name, dflt) !== dflt) warn(`${name} is set, which applies to summary and crosstab reports only; it is left out.`);
  if (report && (obj.multiPageFlags.search || o.num('SearchFieldsPerRow', 0) > 0 || o.text('SearchDefault').trim()))
    warn('the search settings of the table (MultiPageSearch, SearchFieldsPerRow, SearchDefault) apply to lists only; they are left out.');
  obj.captcha = { add: Boolean(pages.add) && o.bool('AddCaptcha', false), edit: Boolean(pages.edit) && o.bool('EditCaptcha', false) };
}

// How the key the database gave a new record is read back in the transaction that added it: ""
// when the visitor types every key field, null when it cannot be read safely (several filled key
// fields; an audit trail's own insert in between on a kind that answers the connection's last id).
function newKeySql(obj) {
  const { d, keys } = obj;
  const filled = keys.filter(k => k.dbFilled);
  if (!filled.length) return '';
  if (keys.length !== 1) return null;
  const literal = sqlText;
  switch (d.kind) {
    // SQLite lets one writer at a time: inside the adding transaction the highest key is the new one.
    case 'sqlite': return `SELECT MAX(${d.q(keys[0].name)}) FROM ${obj.from}`;
    // The table's own sequence, whatever else the transaction inserted.
    case 'postgresql': return `SELECT currval(pg_get_serial_sequence(${literal(obj.from)}, ${literal(keys[0].name)}))`;
    case 'mysql': return obj.audit ? null : 'SELECT LAST_INSERT_ID()';
    default: return null;
  }
}

// Whether the project enables the CAPTCHA extension (features/captcha.js).
const captchaExtension = script => require('./captcha').enabled(script);

// Once every feature has read the objects: the forms' pages (their fields are known now) and the
// warnings.
function site(model, { script, project, skipped }) {
  const captcha = captchaExtension(script);
  // The account pages opened in a dialog from the links to them.
  model.modal = {
    login: project.bool('ModalLogin', false),
    register: project.bool('ModalRegister', false),
    changePassword: project.bool('ModalChangePassword', false),
    forgotPassword: project.bool('ModalForgotPassword', false),
  };
  // The marker of a link or submit button whose page opens in the dialog (static/modal.js).
  model.dialog = on => (on ? ' data-dialog' : '');
  for (const obj of model.objects) {
    // A lookup's column shows texts: only a count of it makes sense, known once lookups are read.
    for (const f of obj.listFields)
      f.aggregate = aggregate(f, f.aggregateText, line => obj.listWarnings.push(`${obj.name}: field ${f.name}: ${line}`));
    obj.aggregates = obj.listFields.some(f => f.aggregate);
    obj.multiPage = {};
    for (const [mode, list] of [['add', 'addFields'], ['edit', 'editFields'], ['view', 'viewFields'], ['search', 'advanced']]) {
      const form = obj.multiPageFlags[mode] && obj[list] ? formPages(obj[list], obj.fields.length, obj.pageLabels) : [];
      obj.multiPage[mode] = form.length > 1 ? form : null;
    }
    if (obj.multiUpdate) {
      obj.updateFields = obj.editFields.filter(f => f.multiUpdate && !f.readOnly && f.control !== 'file');
      if (!obj.updateFields.length) {
        obj.multiUpdate = false;
        obj.listWarnings.push(`${obj.name}: multi-update is on, but no field the edit page writes is marked for it; the list offers no multi-update.`);
      }
      obj.selects = obj.multiDelete || obj.multiUpdate || obj.selectsToExport;
    }
    // The page of the record added needs its key: the one typed, or the one the database gave a
    // single filled key, read back safely on its kind; else the list is the page after add.
    if (obj.returns.add && obj.returns.add.keyed) {
      obj.newKeySql = newKeySql(obj);
      if (obj.newKeySql === null) obj.returns.add = { page: 'list' };
    }
    for (const page of ['add', 'edit'])
      if (obj.captcha[page] && !captcha)
        obj.listWarnings.push(`${obj.name}: the ${page} page asks for a CAPTCHA, which no extension of the project provides; the page is generated without it.`);
    obj.modal.update = obj.modal.update && obj.multiUpdate;
    // A confirmed form keeps its uploads between its two posts (PendingUploads).
    obj.confirmUploads = {};
    for (const [mode, list] of [['add', 'addFields'], ['edit', 'editFields']])
      obj.confirmUploads[mode] = obj.confirm[mode] && (obj[list] || []).some(f => f.control === 'file' && !f.readOnly);
    skipped.push(...obj.listWarnings);
  }
  model.modal.objects = model.objects.some(obj => Object.values(obj.modal).some(Boolean));
}

// The files the feature writes and the slots of the pages it fills (template.js).
const outputs = {
  project: [
    { template: 'project/list/PendingUploads.cs.eta', output: 'Data/PendingUploads.cs' },
    { copy: 'project/list/modal.js', output: 'wwwroot/js/modal.js' },
    { template: 'project/list/ListAggregate.cs.eta', output: 'Data/ListAggregate.cs' },
    { template: 'project/list/ListRow.cs.eta', output: 'Data/ListRow.cs' },
    { template: 'project/list/ListSql.cs.eta', output: 'Data/ListSql.cs' },
    { template: 'project/list/ListPage.cs.eta', output: 'Data/ListPage.cs' },
    { template: 'project/list/_ListPager.cshtml.eta', output: 'Pages/Shared/_ListPager.cshtml' },
  ],
  object: [],
};
const slots = {
  'table.queries': '/object/list/_sql',
  'list.members': '/object/list/_model',
  'list.toolbar': '/object/list/_toolbar',
  'list.body': '/object/list/_grid',
  'list.pager': '/object/list/_pager',
  'view.properties': ['/object/list/_page', { mode: 'view', step: 'members' }],
  'view.get': ['/object/list/_page', { mode: 'view', step: 'get' }],
  'view.record': ['/object/list/_record', ['/object/list/_recordpager', { mode: 'view' }]],
  'add.properties': ['/object/list/_page', { mode: 'add', step: 'members' }],
  'add.get': ['/object/list/_page', { mode: 'add', step: 'get' }],
  'add.save': ['/object/list/_save', { mode: 'add' }],
  'add.form': ['/object/list/_form', { mode: 'add' }],
  'edit.properties': ['/object/list/_edit', ['/object/list/_page', { mode: 'edit', step: 'members' }]],
  'edit.get': ['/object/list/_page', { mode: 'edit', step: 'get' }],
  'edit.save': ['/object/list/_save', { mode: 'edit' }],
  'edit.pager': ['/object/list/_recordpager', { mode: 'edit' }],
  'edit.form': [['/object/list/_form', { mode: 'edit' }], '/object/list/_conflict'],
  'delete.record': '/object/list/_record',
  'layout.scripts': '/project/list/_modal',
};

module.exports = { order: 30, outputs, slots, field, object, site, pageSizes, filterText, returnPage, labels, multiPageType, columnWidth, formPages };
