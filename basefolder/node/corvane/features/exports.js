'use strict';
// Exports of a list and a record (print, CSV, HTML, XML, Excel, Word, PDF, by e-mail), the
// import of a list, the e-mail sent on add, edit and delete, and the audit trail of changes.
const { GenerationError } = require('../reader');

// The export formats in the order the toolbar offers them: the project's option and the
// table's own of each.
const FORMATS = [
  { id: 'print', project: 'ExportPrint', table: 'ExportPrint' },
  { id: 'html', project: 'ExportHTML', table: 'ExportHTML' },
  { id: 'excel', project: 'ExportExcel', table: 'ExportExcel' },
  { id: 'word', project: 'ExportWord', table: 'ExportWord' },
  { id: 'xml', project: 'ExportXml', table: 'ExportXML' },
  { id: 'csv', project: 'ExportCsv', table: 'ExportCSV' },
  { id: 'pdf', project: 'ExportPdf', table: 'ExportPDF' },
  { id: 'email', project: 'ExportEmail', table: 'ExportEmail' },
];
// The formats whose file an e-mail export may attach.
const FILE_FORMATS = ['csv', 'html', 'xml', 'excel', 'word', 'pdf'];

// The extension that brings PDF export, and the package its descriptor
// (basefolder/extensions/pdfexport.xml) names; PDFsharp is pinned: later versions carry
// another licence.
const PDF_EXTENSION = 'PDF Export';
const PDF_PACKAGE = { package: 'PDFsharp', version: '6.2.4' };
const PACKAGES = {
  excel: [{ package: 'MiniExcel', version: '1.46.0' }],
  word: [{ package: 'DocumentFormat.OpenXml', version: '3.3.0' }],
  pdf: [PDF_PACKAGE],
  mail: [{ package: 'MailKit', version: '4.18.2' }],
};

// The audit-trail table's columns by role, as the template's SQL file names them.
const AUDIT_COLUMNS = {
  dateTime: 'DateTime', script: 'Script', user: 'User', action: 'Action', table: 'Table',
  field: 'Field', keyValue: 'KeyValue', oldValue: 'OldValue', newValue: 'NewValue',
};

const EXPORT_TYPES = ['ALL', 'PAGE', 'SELECTED'];

function field(f, node) {
  f.exported = node.bool('Export', true);
}

// An object's export, import, mail and audit options. A table that uses the global options
// takes the project's export options; its import, mail and audit options are its own.
function object(obj, o, { project }) {
  const global = o.bool('UseGlobalTableOptions', true);
  const opt = (p, t, dflt) => (global ? project.bool(p, dflt) : o.bool(t, dflt));
  const writable = Boolean(obj.pages.add || obj.pages.edit || obj.pages.delete);
  let type = (global ? project.text('ExportType') : o.text('ExportType')).toUpperCase();
  if (!EXPORT_TYPES.includes(type)) type = 'ALL';
  // "Selected records" exports the rows chosen in the list; without a key no row can be
  // chosen, and the shown page is exported instead.
  if (type === 'SELECTED' && !obj.keys.length) type = 'PAGE';
  obj.exports = {
    formats: FORMATS.filter(f => opt(f.project, f.table, false)).map(f => f.id),
    list: opt('ListExport', 'ListPageExport', true),
    view: opt('ViewExport', 'ViewPageExport', false),
    dropdown: opt('ExportBtnDropdown', 'ExportOptionBtnDropdown', false),
    type,
    fields: obj.readable.filter(f => f.exported),
  };
  // The list's rows get their boxes to be chosen for the export.
  obj.selectsToExport = type === 'SELECTED' && obj.exports.list && obj.exports.formats.length > 0;
  if (obj.selectsToExport) obj.selects = true;
  obj.import = o.bool('Import', false) && Boolean(obj.pages.add) && obj.addFields.length > 0;
  obj.mailOn = {
    add: Boolean(obj.pages.add) && o.bool('EmailOnAdd', false),
    edit: Boolean(obj.pages.edit) && o.bool('EmailOnEdit', false),
    delete: Boolean(obj.pages.delete) && o.bool('EmailOnDelete', false),
  };
  obj.audit = writable && o.bool('AuditTrail', false);
}

// Which extensions the project enables, by name (letter case ignored): the script lists the
// enabled ones only.
function enabledExtensions(script) {
  return new Set(script.list('extensions').map(e => e.text('Name').toLowerCase()));
}

function addPackages(model, list) {
  for (const p of list)
    if (!model.packages.some(q => q.package.toLowerCase() === p.package.toLowerCase())) model.packages.push(p);
}

// The site sends mail (its sender and the mail packages): exports and other features call it.
function useMail(model) {
  model.mails = true;
  addPackages(model, PACKAGES.mail);
}

function site(model, ctx) {
  const { script, project, skipped } = ctx;
  const pdf = enabledExtensions(script).has(PDF_EXTENSION.toLowerCase());
  for (const o of model.objects) {
    const e = o.exports;
    if (e.formats.includes('pdf') && !pdf) {
      skipped.push(`${o.name}: PDF export needs the extension "${PDF_EXTENSION}" (Tools > Extensions); the site offers no PDF export.`);
      e.formats = e.formats.filter(f => f !== 'pdf');
    }
    if (!e.list && !e.view) e.formats = [];
    if (e.fields.length === 0) e.formats = [];
    e.files = e.formats.filter(f => FILE_FORMATS.includes(f));
    // An e-mail export attaches one of the file formats.
    if (e.files.length === 0) e.formats = e.formats.filter(f => f !== 'email');
  }
  const used = id => model.objects.some(o => o.exports.formats.includes(id));
  const mails = used('email') || model.objects.some(o => o.mailOn.add || o.mailOn.edit || o.mailOn.delete);
  const imports = model.objects.some(o => o.import);
  if (used('excel') || imports) addPackages(model, PACKAGES.excel);
  if (used('word')) addPackages(model, PACKAGES.word);
  if (used('pdf')) addPackages(model, PACKAGES.pdf);
  if (mails) useMail(model);

  // The SMTP settings; the password is never in the script: the site reads it from the variable
  // the component names.
  const passwordVariable = project.text('SMTPPasswordVariable') || 'CORVANE_SMTP_PASSWORD';
  if (!/^[A-Za-z_][A-Za-z0-9_]*$/.test(passwordVariable))
    throw new GenerationError(`project.SMTPPasswordVariable "${passwordVariable}" is no environment variable name`);
  const port = project.num('SMTPServerPort', 25);
  if (!Number.isInteger(port) || port < 0 || port > 65535)
    throw new GenerationError(`project.SMTPServerPort ${port} is no port number`);
  model.smtp = {
    server: project.text('SMTPServer').trim() || 'localhost',
    port: port || 25,
    user: project.text('SMTPServerUsername'),
    ssl: project.text('SMTPSecure').trim().toLowerCase() === 'ssl',
    from: project.text('FromEmail').trim(),
    to: project.text('ToEmail').trim(),
    passwordVariable,
  };
  model.mails = model.mails || mails;
  model.imports = imports;
  model.exportsUsed = {
    excel: used('excel'), word: used('word'), pdf: used('pdf'),
    // A SQLite table's export, which reads its rows from the statement itself.
    sqlite: model.objects.some(o => o.d.kind === 'sqlite' && o.exports.formats.length > 0),
  };

  // The audit trail: a table of the project's database, else a log file under wwwroot's
  // subfolder the options name (never outside the site's folder).
  const toDb = project.bool('AuditTrailToDb', false);
  // The audit-trail table is in the project's database: a change of a linked database's table
  // cannot share its transaction.
  for (const o of model.objects.filter(o => o.audit && toDb && o.db !== 'Db')) {
    skipped.push(`${o.name}: its audit trail would go to another database than its changes; it keeps none.`);
    o.audit = false;
  }
  // "Track login/logout activities": the site's logins and logouts in the same audit trail.
  const secured = (project.text('SecurityType') || 'None') !== 'None';
  const logInOut = secured && project.bool('LogInOutAuditTrail', false);
  if (!secured && project.bool('LogInOutAuditTrail', false))
    skipped.push('project.LogInOutAuditTrail is on, but the site has no logins (SecurityType None); it records none.');
  const audited = logInOut || model.objects.some(o => o.audit);
  const folder = project.text('AuditTrailFolder').replace(/\\/g, '/').replace(/^\/+|\/+$/g, '');
  if (audited && !toDb && folder.split('/').some(p => p === '..'))
    throw new GenerationError(`project.AuditTrailFolder "${folder}" leads out of the site's folder`);
  const table = project.name('AuditTrailTable').trim();
  if (audited && toDb && !table)
    throw new GenerationError('project.AuditTrailToDb is on, but project.AuditTrailTable names no table');
  const d = model.d;
  // Each column's name is the project setting "AuditTrail<role>" the field-name dialog or the
  // create-table command stored (letter case of the setting's name ignored); without one, the
  // template's name, which the program creates in lower case on PostgreSQL.
  const settings = project.obj('Settings');
  const named = new Map(Object.keys(settings.value).map(k => [k.toLowerCase(), k]));
  const column = role => {
    const key = named.get(('AuditTrail' + role).toLowerCase());
    const name = key ? settings.name(key).trim() : '';
    return d.q(name || (d.kind === 'postgresql' ? role.toLowerCase() : role));
  };
  model.audit = {
    used: audited,
    logInOut,
    toDb,
    from: table ? d.q(table) : '',
    columns: Object.fromEntries(Object.entries(AUDIT_COLUMNS).map(([k, v]) => [k, column(v)])),
    folder: folder || 'logs',
  };
}

// The files the feature writes and the slots of the pages it fills (template.js).
const outputs = {
  project: [
    { template: 'project/exports/Exports.cs.eta', output: 'Data/Exports.cs' },
  ],
  object: [],
};
const slots = {
  'table.members': '/object/exports/_sql',
  'list.members': '/object/exports/_handlers',
  'list.toolbar': '/object/exports/_toolbar',
  'view.members': ['/object/exports/_handlers', { view: true }],
  'view.toolbar': ['/object/exports/_toolbar', { view: true }],
  'program.services': '/project/exports/_services',
  'program.routing': '/project/exports/_pipeline',
  'appsettings.sections': '/project/exports/_settings',
  'readme.sections': '/project/exports/_readme',
};

module.exports = { order: 70, outputs, slots, field, object, site, useMail };
