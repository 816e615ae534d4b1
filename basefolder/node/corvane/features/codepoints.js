'use strict';
// Code points: the project's own code (server events, client scripts, custom templates) put
// into the pages verbatim where each point of the code base runs, with the code base's default
// where the project stores none; the Scripts & Stylesheets list; and the enabled extensions
// (main file, code, NuGet packages and typed settings).
const fs = require('fs');
const path = require('path');
const { GenerationError } = require('../reader');

const ALL_PAGES = ['list', 'view', 'add', 'edit', 'delete'];
// Where each code point of the code base runs, by family, group, set and name: "site" for the
// site-wide points, else the object pages that run it. The report sets (REPORT_SETS) run only on
// the objects of their kind: a report's page, a custom file's page.
const HOOKS = {
  'Server/Global/global/Global Code': 'site',
  'Server/Global/global/Page_Loading': 'site',
  'Server/Global/global/Page_Rendering': 'site',
  'Server/Table/common/Page_Load': [...ALL_PAGES, 'report', 'custom'],
  'Server/Table/common/Page_Render': [...ALL_PAGES, 'report', 'custom'],
  'Server/Table/table/Recordset_Selecting': ['list'],
  'Server/Table/table/Row_Inserting': ['add'],
  'Server/Table/table/Row_Inserted': ['add'],
  'Server/Table/table/Row_Updating': ['edit'],
  'Server/Table/table/Row_Updated': ['edit'],
  'Server/Table/table/Row_Deleting': ['delete'],
  'Server/Table/table/Row_Deleted': ['delete'],
  'Server/Table/table/Row_Rendering': ['list', 'view'],
  'Server/Table/summary/Page_Filtering': ['report'],
  'Server/Table/crosstab/Page_Filtering': ['report'],
  'Server/Table/dashboard/Page_Load': ['report'],
  'Server/Table/custom/Page_Load': ['custom'],
  'Client/Global/global/Global Code': 'site',
  'Client/Global/global/Startup Script': 'site',
  'Client/Table/list/Client Script': ['list'],
  'Client/Table/list/Startup Script': ['list'],
  'Client/Table/view/Startup Script': ['view'],
  'Client/Table/add/Form_CustomValidate': ['add'],
  'Client/Table/add/Startup Script': ['add'],
  'Client/Table/edit/Form_CustomValidate': ['edit'],
  'Client/Table/edit/Startup Script': ['edit'],
  'Client/Table/delete/Startup Script': ['delete'],
  'Template/Table/list/Header': ['list'],
  'Template/Table/list/Footer': ['list'],
  'Template/Table/custom/Content': ['custom'],
};
const REPORT_SETS = ['summary', 'crosstab', 'dashboard', 'custom'];
// The kind of report an object is ("summary", ..., "custom" for a custom file), "" for others.
const reportKind = o => (o.report ? o.report.type : o.customFile ? 'custom' : '');

// The script's own entries of a field and an object stay at hand for the extensions'
// conditions (not enumerable: the templates never see them).
function field(field, f) {
  field.fieldVar = f.text('FieldVar') || field.name;
  Object.defineProperty(field, 'entry', { value: f });
}

function object(obj, o) {
  obj.tableVar = o.text('TableVar') || obj.name;
  Object.defineProperty(obj, 'entry', { value: o });
}

// "{{{identifier}}}": a table's or field's code identifier, replaced by the identifier the site
// gives it; in an object's code its own fields come first, by code identifier, then by name (the
// editor's Repeat for All Fields writes the names).
function resolve(code, where, obj, tables) {
  return code.replace(/\{\{\{([^{}]*)\}\}\}/g, (all, id) => {
    const key = id.trim().toLowerCase();
    if (obj) {
      if (obj.tableVar.toLowerCase() === key) return obj.cls;
      const f = obj.fields.find(x => x.fieldVar.toLowerCase() === key) || obj.fields.find(x => x.name.toLowerCase() === key);
      if (f) return f.prop;
    }
    const o = tables.get(key);
    if (o) return o.cls;
    throw new GenerationError(`${where}: unknown placeholder ${all}: no table or field has the code identifier "${id}"`);
  });
}

// The objects by lower-cased code identifier (the first of one).
function byTableVar(objects) {
  const named = new Map();
  for (const o of objects) if (!named.has(o.tableVar.toLowerCase())) named.set(o.tableVar.toLowerCase(), o);
  return named;
}

// A path of the Scripts & Stylesheets list or an extension's file that stays inside its folder:
// relative, no "..", no scheme, no drive.
function plainPath(p) {
  const s = String(p).replace(/\\/g, '/');
  return s !== '' && !/^[a-z][a-z0-9+.-]*:/i.test(s) && !s.startsWith('/') &&
    !s.split('/').some(part => part === '..' || part === '.' || part === '') ? s : null;
}

// The Scripts & Stylesheets list: entries separated by "|". An http(s) address
// is linked as it is; a local file is copied from the project folder, else the extensions folder,
// into wwwroot and linked there; anything else is reported and left out.
function entries(text, folders, what, model) {
  const out = [];
  for (const raw of String(text || '').split('|')) {
    const entry = raw.trim();
    if (!entry) continue;
    if (/^https?:\/\/\S+$/i.test(entry)) {
      out.push({ href: entry });
      continue;
    }
    const rel = plainPath(entry);
    const from = rel && folders.map(f => f && path.join(f, rel)).find(f => f && fs.existsSync(f) && fs.statSync(f).isFile());
    if (!from) {
      model.skipped.push(`the ${what} "${entry}" is neither an http(s) address nor a file of the project or extensions folder; it is left out.`);
      continue;
    }
    model.copies.push({ from, to: 'wwwroot/' + rel });
    out.push({ href: '~/' + rel });
  }
  return out;
}

// An extension's setting as its declared type gives it, or null (no value).
function typed(decl, value, obj) {
  const v = value === undefined || value === null || value === '' ? decl.Default : value;
  if (v === undefined || v === null || v === '') return decl.Type === 'BOOLEAN' ? false : null;
  switch (decl.Type) {
    case 'BOOLEAN':
      return v === true || /^(true|1|-1|yes)$/i.test(String(v));
    case 'INTEGER': {
      const n = Number(v);
      return Number.isInteger(n) ? n : null;
    }
    case 'DOUBLE':
    case 'FLOAT': {
      const n = Number(String(v).trim());
      return String(v).trim() !== '' && Number.isFinite(n) ? n : null;
    }
    case 'COLOR':
      return /^#[0-9a-f]{6}$/i.test(String(v)) ? String(v).toUpperCase() : null;
    case 'FIELD': {
      const f = obj && obj.fields.find(x => x.name.toLowerCase() === String(v).toLowerCase());
      return f ? f.prop : null;
    }
    default:
      return String(v);
  }
}

// The fields an extension's field settings serve, by object (lower-cased names), as the script
// names them: the component decides which fields a kind of extension serves.
function servedFields(e) {
  const node = e.obj('ServedFields');
  const byTable = new Map();
  for (const table of Object.keys(node.value)) byTable.set(table.toLowerCase(), new Set(node.texts(table).map(n => n.toLowerCase())));
  return (table, field) => Boolean(byTable.get(table) && byTable.get(table).has(field.toLowerCase()));
}

// An extension's condition on a table or field: clauses separated by ";", all of which must
// hold, each "Property=value" or "Property!=value" with alternatives separated by "|", the
// property one of the object's or field's entry in the script, compared as text ignoring case
// ("EditTag=TEXT|HIDDEN; FieldType!=205"). Nothing in it is run: anything else is refused.
function condition(text, at) {
  const clauses = String(text || '').split(';').map(c => c.trim()).filter(Boolean).map(c => {
    const m = /^([A-Za-z][A-Za-z0-9_]*)\s*(!?=)\s*(.*)$/.exec(c);
    if (!m) throw new GenerationError(`${at} "${text}" is no condition: clauses "Property=value" or "Property!=value", separated by ";"`);
    return { name: m[1], equal: m[2] === '=', values: m[3].split('|').map(v => v.trim().toLowerCase()) };
  });
  return entry => clauses.every(c => {
    const v = entry.raw(c.name);
    const value = v === undefined || typeof v === 'object' ? '' : typeof v === 'boolean' ? String(v) : String(v).trim().toLowerCase();
    return c.values.includes(value) === c.equal;
  });
}

function extensions(model, script) {
  const exts = [];
  for (const e of script.list('extensions')) {
    const name = e.text('Name');
    const values = e.list('Values').map(v => ({
      scope: v.text('Scope'), table: v.text('Table').toLowerCase(), item: v.text('Item').toLowerCase(),
      attr: v.text('Attribute'), value: v.raw('Value'),
    }));
    const valueOf = (scope, table, item, attr) => {
      const hit = values.find(v => v.scope === scope && v.table === table && v.item === item && v.attr === attr);
      return hit ? hit.value : undefined;
    };
    const settings = e.obj('Settings');
    const decls = key => settings.list(key).map(d => ({ Name: d.text('Name'), Type: d.text('Type').toUpperCase(), Default: d.text('Default') }));
    const ext = { name, project: {}, tables: {} };
    for (const d of decls('project')) ext.project[d.Name] = typed(d, valueOf('project', '', '', d.Name), model.objects[0]);
    const tableCond = condition(settings.text('tableCond'), `${settings.at('tableCond')} of the extension ${name}`);
    const fieldCond = condition(settings.text('fieldCond'), `${settings.at('fieldCond')} of the extension ${name}`);
    const served = servedFields(e);
    for (const o of model.objects) {
      if (!tableCond(o.entry)) continue;
      const t = { settings: {}, fields: {} };
      const table = o.name.toLowerCase();
      for (const d of decls('table')) t.settings[d.Name] = typed(d, valueOf('table', table, '', d.Name), o);
      for (const f of o.fields) {
        if (!served(table, f.name) || !fieldCond(f.entry)) continue;
        const byName = {};
        for (const d of decls('field')) byName[d.Name] = typed(d, valueOf('field', table, f.name.toLowerCase(), d.Name), o);
        if (Object.keys(byName).length) t.fields[f.prop] = byName;
      }
      ext.tables[o.cls] = t;
    }
    // The main file, beside the descriptor in the extensions folder.
    const file = e.text('File');
    if (file) {
      const rel = plainPath(file);
      const from = rel && path.join(e.text('Folder'), rel);
      if (!from || !fs.existsSync(from)) throw new GenerationError(`${e.at('File')}: the extension ${name} has no file "${file}" in its folder`);
      const to = `lib/extensions/${rel}`;
      model.copies.push({ from, to: 'wwwroot/' + to });
      if (/\.js$/i.test(rel)) model.code.scripts.push({ href: '~/' + to });
      else if (/\.css$/i.test(rel)) model.code.stylesheets.push({ href: '~/' + to });
    }
    if (e.text('Code').trim()) model.code.server.extensions.push({ name, code: e.text('Code') });
    // Pinned packages only, named as NuGet names them.
    for (const p of e.list('Packages')) {
      const id = p.text('Name'), version = p.text('Version');
      if (!/^[A-Za-z0-9_][A-Za-z0-9_.-]*$/.test(id) || !/^\d+(\.\d+){1,3}(-[0-9A-Za-z.-]+)?$/.test(version))
        throw new GenerationError(`${p.at('Name')}: the extension ${name} names no pinned NuGet package ("${id}" "${version}")`);
      if (!model.packages.some(x => x.package.toLowerCase() === id.toLowerCase())) model.packages.push({ package: id, version });
    }
    exts.push(ext);
  }
  return exts;
}

// NuGet's grammar: an id of word characters in runs joined by "." or "-" (at most 100), and a
// version (1 to 4 numbers, a pre-release and build label) or a range of versions in brackets.
const NUGET_ID = /^\w+(?:[.-]\w+)*$/;
const NUGET_VERSION = '\\d+(?:\\.\\d+){0,3}(?:-[0-9A-Za-z-]+(?:\\.[0-9A-Za-z-]+)*)?(?:\\+[0-9A-Za-z-]+(?:\\.[0-9A-Za-z-]+)*)?';
const NUGET_VERSIONS = new RegExp(`^(?:${NUGET_VERSION}|[\\[(]\\s*(?:${NUGET_VERSION})?\\s*(?:,\\s*(?:${NUGET_VERSION})?\\s*)?[\\])])$`);

// The project's own packages (Tools > NuGet Packages: a JSON object, package id to version),
// each a PackageReference of the site's project; a package the site references already keeps
// the site's version.
function nugetPackages(model, project, skipped) {
  const text = project.text('NuGetPackages').trim();
  if (!text) return;
  let packages;
  try {
    packages = JSON.parse(text);
  } catch (e) {
    throw new GenerationError(`${project.at('NuGetPackages')} is no JSON object of packages and versions: ${e.message}`);
  }
  if (!packages || typeof packages !== 'object' || Array.isArray(packages))
    throw new GenerationError(`${project.at('NuGetPackages')} is no JSON object of packages and versions`);
  for (const [id, v] of Object.entries(packages)) {
    const version = typeof v === 'string' ? v.trim() : '';
    if (id.length > 100 || !NUGET_ID.test(id))
      throw new GenerationError(`${project.at('NuGetPackages')}: ${JSON.stringify(id)} is no NuGet package id`);
    if (!NUGET_VERSIONS.test(version))
      throw new GenerationError(`${project.at('NuGetPackages')}: the package ${id} has no NuGet version (${JSON.stringify(v)})`);
    const known = id.toLowerCase() === 'dapper' || model.packages.some(p => p.package.toLowerCase() === id.toLowerCase());
    if (known) skipped.push(`the NuGet package ${id} ${version} of the project is one the site references already; the site keeps its own version.`);
    else model.packages.push({ package: id, version });
  }
}

function site(model, ctx) {
  const { script, project } = ctx;
  const serverLang = project.text('ServerCodeLanguage', 'C#') || 'C#';
  const langOf = type => /^client$/i.test(type) ? 'JavaScript' : /^template$/i.test(type) ? 'Template' : serverLang;
  const stored = script.list('scripts').map(s => ({
    key: [s.text('ScriptType'), s.text('SectionType'), s.text('ScriptName'), s.text('Language'), s.text('ScriptId')].join('\u0001'),
    // Its lines end in LF, as every line of the site does (the program joins appended global
    // code with CR LF).
    tableName: s.text('TableName'), table: s.text('TableName').toLowerCase(), field: s.text('FieldName'), code: s.text('Code').replace(/\r\n?|[\u2028\u2029]/g, '\n'),
  }));
  model.copies = model.copies || [];
  model.code = { site: {}, scripts: [], stylesheets: [], server: { extensions: [] } };
  // The project's code of a point (stored: true), else the code base's default. Each stored
  // entry that a page takes is marked used: the others are said to run nowhere.
  const used = new Set();
  // The stored entries of no field by their key and table (the first of each).
  const storedOf = new Map();
  for (const s of stored) {
    if (s.field !== '') continue;
    if (!storedOf.has(s.key)) storedOf.set(s.key, new Map());
    if (!storedOf.get(s.key).has(s.table)) storedOf.get(s.key).set(s.table, s);
  }
  // A point's stored entries by table and its default are looked up once, not per object.
  const codeOf = (p, table) => {
    if (!p.own) {
      const lang = langOf(p.type);
      const key = [p.type, p.section, p.name, lang, p.id].join('\u0001');
      p.own = { stored: storedOf.get(key), dflt: { code: lang === 'Template' ? '' : p.defaults[lang] || '', stored: null } };
    }
    const hit = p.own.stored ? p.own.stored.get(table) : undefined;
    if (hit && hit.code.trim()) return { code: hit.code, stored: hit };
    return p.own.dflt;
  };
  for (const o of model.objects) o.code = {};
  const tables = byTableVar(model.objects);
  // Per page and point: the rank of the code placed and the project's entry it came from.
  const ranks = new Map(model.objects.map(o => [o, { rank: {}, from: {} }]));
  // Each object's table as the stored entries name it, made once for all code points.
  const tableNames = new Map(model.objects.map(o => [o, o.name.toLowerCase()]));
  for (const c of script.list('codeBase')) {
    const p = {
      type: c.text('ScriptType'), section: c.text('SectionType'), id: c.text('ScriptId'), name: c.text('ScriptName'),
      defaults: Object.fromEntries(Object.entries(c.tree('Defaults', 0)).map(([k, v]) => [k, String(v)])),
    };
    const where = HOOKS[[p.type, p.section, p.id, p.name].join('/')];
    if (!where) {
      ctx.skipped.push(`the template has no place for the code point ${p.type} / ${p.section} / ${p.id} / ${p.name}; its code is left out.`);
      continue;
    }
    // The site's code is C#: server code of another language is not the site's.
    if (langOf(p.type) !== 'JavaScript' && langOf(p.type) !== 'Template' && serverLang !== 'C#') continue;
    const label = `${p.type} code ${p.id} / ${p.name}`;
    if (where === 'site') {
      const { code, stored: hit } = codeOf(p, '');
      if (hit) used.add(hit);
      if (code.trim()) model.code.site[`${p.type}:${p.name}`] = resolve(code, label, null, tables);
      continue;
    }
    const ownSet = p.section === 'Table' && REPORT_SETS.includes(p.id.toLowerCase());
    // The point's place on each of its pages, the same for every object.
    const places = where.map(page => [page, `${page}:${p.type}:${p.name}`]);
    for (const o of model.objects) {
      if (ownSet && reportKind(o) !== p.id.toLowerCase()) continue;
      const { code, stored: hit } = codeOf(p, p.section === 'Table' ? tableNames.get(o) : '');
      if (!code.trim()) continue;
      for (const [page, at] of places) {
        if (!o.pages[page]) continue;
        // The project's code before a default, and a report's own set (the dashboard's
        // Page_Load) before the common one of the same name.
        const rank = (hit ? 2 : 0) + (ownSet ? 1 : 0);
        const placed = ranks.get(o);
        if (placed.rank[at] !== undefined && placed.rank[at] >= rank) continue;
        if (placed.from[at]) used.delete(placed.from[at]);
        o.code[at] = code.includes('{{{') ? resolve(code, `${o.name}: ${label}`, o, tables) : code;
        placed.rank[at] = rank;
        placed.from[at] = hit;
        if (hit) used.add(hit);
      }
    }
  }
  // The project's code that no page of the site runs (a point of a report kind on another
  // object, an object without pages): said, not dropped silently.
  for (const s of stored) {
    const [type, section, name, , id] = s.key.split('\u0001');
    if (used.has(s) || !s.code.trim() || s.field !== '' || !HOOKS[[type, section, id, name].join('/')]) continue;
    if (langOf(type) === serverLang && serverLang !== 'C#') continue;
    ctx.skipped.push(`${s.tableName ? s.tableName + ': ' : ''}the code point ${type} / ${section} / ${id} / ${name} runs on no page of the site; its code is left out.`);
  }
  const folders = [project.text('ProjectFile') ? path.dirname(project.text('ProjectFile')) : '',
    project.text('BaseFolder') ? path.join(project.text('BaseFolder'), 'extensions') : ''];
  model.code.scripts.push(...entries(project.text('CustomScript'), folders, 'script', model));
  model.code.stylesheets.push(...entries(project.text('CustomStylesheet'), folders, 'stylesheet', model));
  model.extensions = extensions(model, script);
  nugetPackages(model, project, ctx.skipped);
  Object.assign(model, { inScript, scriptJson, callsGlobal: callsGlobal(model.code.site['Server:Global Code'] || '') });
}

// The helpers every site's Global declares (Global.cs).
const HELPERS = ['Log', 'CurrentUserName', 'CurrentPage'];

// Whether server code calls a member of Global (a helper, or one the global code declares; any
// of its code where the names of the global code cannot be told), so that its file needs
// "using static ...Global".
function callsGlobal(global) {
  const declared = [...global.matchAll(/^\s*(?:(?:public|private|internal|protected|static|readonly|const|async|unsafe|extern|volatile)\s+)+.*?\b(\w+)\s*(?:\(|=>|=|;|\{)/gm)].map(m => m[1]);
  return code => {
    const names = n => new RegExp(`\\b${n}\\b`).test(code);
    return code !== '' && (HELPERS.some(names) || (global.trim() !== '' && (declared.length === 0 || declared.some(names))));
  };
}

// Client code inside a <script> element: no "</" may end the element early.
const inScript = code => String(code).replace(/<\//g, '<\\/');
// A value as JSON inside a <script> element: no "<", ">" or "&" as themselves.
const scriptJson = value => JSON.stringify(value).replace(/[<>&\u2028\u2029]/g, c => '\\u' + c.charCodeAt(0).toString(16).padStart(4, '0'));

// The files the feature writes and the slots of the pages it fills (template.js).
const outputs = {
  project: [
    { template: 'project/codepoints/Global.cs.eta', output: 'Data/Global.cs' },
    { template: 'project/codepoints/GlobalEvents.cs.eta', output: 'Data/GlobalEvents.cs' },
  ],
  object: [],
};
const slots = {
  'page.usings': '/object/codepoints/_using',
  'list.members': '/object/codepoints/_page',
  'list.header': ['/object/codepoints/_template', { name: 'Header' }],
  'list.footer': ['/object/codepoints/_template', { name: 'Footer' }],
  'list.scripts': '/object/codepoints/_client',
  'view.found': ['/object/codepoints/_event', { event: 'Row_Rendering' }],
  'view.members': '/object/codepoints/_page',
  'view.scripts': '/object/codepoints/_client',
  'add.members': '/object/codepoints/_page',
  'add.scripts': '/object/codepoints/_client',
  'edit.members': '/object/codepoints/_page',
  'edit.scripts': '/object/codepoints/_client',
  'delete.deleting': ['/object/codepoints/_event', { event: 'Row_Deleting' }],
  'delete.deleted': ['/object/codepoints/_event', { event: 'Row_Deleted' }],
  'delete.members': '/object/codepoints/_page',
  'delete.scripts': '/object/codepoints/_client',
  'report.members': '/object/codepoints/_page',
  'custom.members': '/object/codepoints/_page',
  'report.filtered': '/object/codepoints/_filtering',
  'program.builder': '/project/codepoints/_program',
  'layout.head': '/project/codepoints/_head',
  'layout.scripts': '/project/codepoints/_body',
};

module.exports = { order: 120, outputs, slots, field, object, site, inScript, scriptJson, typed };
