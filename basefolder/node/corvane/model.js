'use strict';
// Turns the generation script into what the templates render: the kind's provider and SQL
// dialect, every object with its C# names, and the fields with their types and page roles.
// Members the script lacks take the defaults the component itself would give.
const { Scope } = require('./names');
const { Node, GenerationError } = require('./reader');
const encode = require('./encode');

const KINDS = {
  sqlite: {
    package: 'Microsoft.Data.Sqlite', version: '10.0.15',
    connection: 'Microsoft.Data.Sqlite.SqliteConnection', quotes: ['"', '"'], paging: 'limit',
  },
  postgresql: {
    package: 'Npgsql', version: '10.0.3',
    connection: 'Npgsql.NpgsqlConnection', quotes: ['"', '"'], paging: 'limit', schemas: true,
  },
  mysql: {
    package: 'MySqlConnector', version: '2.6.2',
    connection: 'MySqlConnector.MySqlConnection', quotes: ['`', '`'], paging: 'limit',
  },
  sqlserver: {
    package: 'Microsoft.Data.SqlClient', version: '7.1.0',
    connection: 'Microsoft.Data.SqlClient.SqlConnection', quotes: ['[', ']'], paging: 'offset', schemas: true,
  },
};
const UNSERVED = {
  odbc: 'ODBC databases cannot be generated: no ADO.NET ODBC provider is available to the site. ' +
    'Connect the project to the database with its own kind (SQLite, PostgreSQL, MySQL or SQL Server).',
  oracle: 'Oracle databases cannot be generated yet: no Oracle provider is available to the site.',
  access: 'Access databases cannot be generated: no Access provider is available to the site.',
};

// ADO DataTypeEnum codes by the C# type the site holds them in.
const ADO = {
  int: [2, 3, 16, 17, 18],
  long: [19, 20, 21],
  double: [4, 5],
  decimal: [6, 14, 131, 139],
  bool: [11],
  date: [133],
  datetime: [7, 64, 135, 146],
  binary: [128, 204, 205],
};

function typeOf(code) {
  for (const [name, codes] of Object.entries(ADO)) if (codes.includes(code)) return name;
  return 'string';
}
const CS_TYPES = {
  int: 'int', long: 'long', double: 'double', decimal: 'decimal', bool: 'bool',
  date: 'DateTime', datetime: 'DateTime', string: 'string',
};

// A count of at least 1 (records per page), else the default.
function count(n, dflt) {
  return Number.isFinite(n) && Math.trunc(n) > 0 ? Math.trunc(n) : dflt;
}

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

function dialect(database) {
  const kind = database.text('Kind').toLowerCase();
  if (UNSERVED[kind]) throw new GenerationError(UNSERVED[kind]);
  const k = KINDS[kind];
  if (!k) throw new GenerationError(kind ? `Unknown database kind "${kind}".` : 'The script names no database kind.');
  const qs = database.name('QuoteStart') || k.quotes[0];
  const qe = database.name('QuoteEnd') || k.quotes[1];
  return {
    ...k, kind, qs, qe,
    q: name => encode.sqlIdentifier(name, qs, qe),
  };
}

const RESERVED_TYPES = ['Db', 'Conv', 'Data', 'Pages', 'Shared', 'Program', 'System', 'Microsoft', 'Dapper',
  'Index', 'Error', 'Global', 'Record', 'Table'];
const RESERVED_MEMBERS = ['FromRow', 'Equals', 'GetHashCode', 'GetType', 'ToString', 'MemberwiseClone', 'Finalize'];

// The type the site holds a column in: the ADO type's, except where the provider reads it as
// another (MySqlConnector reads TINYINT(1), which is what MySQL makes of BOOLEAN, as bool).
function fieldType(f, d) {
  const code = f.num('FieldType', 0);
  if (d.kind === 'mysql' && (code === 16 || code === 17) && f.num('Size', 0) === 1) return 'bool';
  return typeOf(code);
}

function buildField(f, scope, d) {
  const type = fieldType(f, d);
  const autoIncrement = f.bool('AutoIncrement', false);
  const dbFilled = f.bool('DbFilled', autoIncrement);
  const name = f.name('FieldName');
  const editTag = f.text('EditTag', 'TEXT').toUpperCase();
  const field = {
    name,
    prop: scope.take(name),
    caption: f.text('Caption') || name,
    type,
    csType: CS_TYPES[type] || 'string',
    isString: type === 'string',
    isBinary: type === 'binary',
    notNull: f.bool('NotNull', false),
    primaryKey: f.bool('PrimaryKey', false),
    dbFilled,
    readOnly: f.bool('ReadOnly', false) || dbFilled,
    list: f.bool('List', true),
    view: f.bool('View', true),
    add: f.bool('Add', true),
    edit: f.bool('Edit', true),
    sort: f.bool('Sort', true),
    quickSearch: f.bool('QuickSearch', false),
    size: f.num('Size', 0),
    editTag,
    lookup: null,
  };
  // The choices of a SELECT or RADIO field: a lookup table, or the field's own user values.
  const linkTable = f.name('LinkTable');
  const chooses = editTag === 'SELECT' || editTag === 'RADIO';
  const source = f.text('LookupSource');
  if (chooses && source !== 'Values' && linkTable && f.name('LinkFld')) {
    field.lookup = { table: linkTable, value: f.name('LinkFld'), display: f.name('LinkDispFld') || f.name('LinkFld') };
  } else if (chooses && source === 'Values') {
    const values = userValues(f.text('UserValues'));
    if (values.length) field.lookup = { values };
  }
  // The control the add and edit pages show.
  if (field.lookup) field.control = editTag === 'RADIO' ? 'radio' : 'select';
  else if (editTag === 'CHECKBOX' && (type === 'bool' || type === 'int' || type === 'long')) field.control = 'checkbox';
  else if (type === 'bool') field.control = 'checkbox';
  else if (editTag === 'TEXTAREA') field.control = 'textarea';
  else if (type === 'date') field.control = 'date';
  else if (type === 'datetime') field.control = 'datetime';
  else field.control = 'text';
  // A binary column is never shown or written by these pages.
  if (field.isBinary) Object.assign(field, { list: false, view: false, add: false, edit: false, sort: false });
  return field;
}

// Why an object to generate gets no pages from this template, or "" when it gets them.
const PAGED_KINDS = ['table', 'view', 'customview', 'linktable'];
function kindOf(o) {
  return o.text('Kind') || o.text('TableType', 'TABLE').toLowerCase();
}
function skipReason(o, sources) {
  const kind = kindOf(o);
  if (!PAGED_KINDS.includes(kind)) return `${kind} objects are not generated by this template yet.`;
  if (kind === 'customview' && (o.text('StatusText') || !o.text('CustomViewStatement').trim()))
    return 'invalid SELECT statement; no pages are generated for this custom view.';
  if (kind === 'linktable') {
    const source = sources.link(o.text('LinkDatabaseId'));
    if (!source) return `its linked database ${o.text('LinkDatabaseId') || '(none)'} is not in the project.`;
    if (source.problem) return source.problem;
  }
  return '';
}

// What a page of the template needs of its object; a plan that lists it for another object is
// refused, not mended: the component plans the pages, and the generator never decides them.
const PAGE_NEEDS = {
  view: { key: true },
  add: { writes: true },
  edit: { key: true, writes: true },
  delete: { key: true, writes: true },
};

// The object's pages as the script plans them (its Files), those the template has: per id the
// page's file in the object's folder, its route (the file's name without ".cshtml") and whether
// it is written now. A page planned but not written keeps its links: its file stays from before.
function pagePlan(o, templatePages, keyed, writes) {
  const pages = {};
  o.list('Files').forEach(e => {
    if (e.has('Chart')) return;
    const id = e.text('FileId').toLowerCase();
    if (!templatePages.has(id)) return;
    const file = e.text('Name');
    const m = /^([A-Za-z][A-Za-z0-9_]*)\.cshtml$/.exec(file);
    if (!m) throw new GenerationError(`${e.at('Name')} "${file}" is no page name: a letter, then letters, digits or "_", then ".cshtml"`);
    if (pages[id]) throw new GenerationError(`${e.at('FileId')} lists the ${id} page twice`);
    if (Object.values(pages).some(p => p.route.toLowerCase() === m[1].toLowerCase()))
      throw new GenerationError(`${e.at('Name')} "${file}" is the name of another page of the object`);
    const needs = PAGE_NEEDS[id] || {};
    if (needs.key && !keyed) throw new GenerationError(`${e.at('FileId')}: the ${id} page needs key fields, which the object has none of`);
    if (needs.writes && !writes) throw new GenerationError(`${e.at('FileId')}: the ${id} page changes data, which a ${kindOf(o)} cannot`);
    pages[id] = { id, file, route: m[1], written: (e.num('Flags', 1) & 1) !== 0 };
  });
  if (Object.keys(pages).length && !pages.list) throw new GenerationError(`${o.at('Files')} lists no list page`);
  return pages;
}

function buildObject(o, index, types, sources, project, templatePages) {
  const kind = kindOf(o);
  // A linked table is read and written through its own database's connection and dialect.
  const source = kind === 'linktable' ? sources.link(o.text('LinkDatabaseId')) : sources.main;
  const d = source.d;
  const name = o.name('TableName');
  // Fields gone from the database and expression fields have no column to read yet.
  const all = o.list('Fields').filter(f => f.bool('Available', true) && !f.bool('IsExpression', false));
  const cls = types.take(name, ['', 'Record', 'Table']);
  const members = new Scope([...RESERVED_MEMBERS, cls + 'Record']);
  const fields = all.map(f => buildField(f, members, d));
  let keyNames = o.texts('KeyFields');
  if (keyNames.length === 0) keyNames = fields.filter(f => f.primaryKey).map(f => f.name);
  const keys = keyNames.map(k => fields.find(f => f.name.toLowerCase() === k.toLowerCase())).filter(Boolean);
  const schema = o.name('SchemaName');
  // A custom view is its own SELECT statement, read as a derived table; a linked table has its
  // own name in its database.
  const statement = kind === 'customview' ? o.text('CustomViewStatement').trim().replace(/;\s*$/, '') : '';
  const tableName = kind === 'linktable' ? o.name('SourceTable') || name : name;
  const from = statement ? `(${statement}) ${d.q('cv')}`
    : (d.schemas && schema ? d.q(schema) + '.' : '') + d.q(tableName);
  const pages = pagePlan(o, templatePages, keys.length > 0, (kind === 'table' || kind === 'linktable') && !statement);
  let search = fields.filter(f => f.quickSearch && f.isString);
  if (search.length === 0) search = fields.filter(f => f.list && f.isString);
  if (!o.bool('QuickSearch', true)) search = [];
  const obj = {
    index, name, cls, kind, from, keys, fields, search, d, db: source.cls, pages,
    caption: o.text('Caption') || name,
    recPerPage: count(o.num('RecPerPage', NaN), count(project.num('RecPerPage', NaN), 20)),
    readable: fields.filter(f => !f.isBinary),
    listFields: fields.filter(f => f.list),
    viewFields: fields.filter(f => f.view),
    addFields: fields.filter(f => f.add && !f.dbFilled),
    editFields: fields.filter(f => f.edit),
    lookups: fields.filter(f => f.lookup),
  };
  // Where the menu and the forms lead: the list page.
  if (pages.list) obj.href = '~/' + cls + (pages.list.route === 'Index' ? '' : '/' + pages.list.route);
  obj.orderBy = (keys.length ? keys : obj.readable.slice(0, 1)).map(f => d.q(f.name)).join(', ');
  return obj;
}

// The databases the site reads: the project's own (class Db, connection "Default") and each
// linked one (LinkDb1, "Link1", ... in the script's order). A linked database of a kind the site
// cannot reach is kept with its problem, so that only its tables go without pages.
function databases(script) {
  const source = (database, cls, connection) => {
    const s = {
      cls, connection, id: database.text('Id'),
      connectionString: database.text('ConnectionString'),
      passwordVariable: database.text('PasswordVariable'),
      used: cls === 'Db',
    };
    // The README shows it in a shell line and the site looks it up: a variable's name only.
    if (s.passwordVariable && !/^[A-Za-z_][A-Za-z0-9_]*$/.test(s.passwordVariable))
      throw new GenerationError(`${database.at('PasswordVariable')} "${s.passwordVariable}" is no environment variable name`);
    try {
      s.d = dialect(database);
    } catch (e) {
      if (cls === 'Db' || !(e instanceof GenerationError)) throw e;
      s.problem = e.message;
    }
    return s;
  };
  const main = source(script.obj('database'), 'Db', 'Default');
  const links = script.list('linkDatabases').map((l, i) => source(l, `LinkDb${i + 1}`, `Link${i + 1}`));
  return {
    main, links,
    link: id => links.find(l => l.id && l.id.toLowerCase() === String(id).toLowerCase()),
    used: () => [main, ...links.filter(l => l.used)],
  };
}

// The site's languages: the script's, with multi-language only the default one. A phrase a
// language lacks is the default language's; captions fall back to the object's own setting.
function languages(script, project, skipped) {
  let all = script.list('languages')
    .filter(l => l.text('LanguageId'))
    .map(l => ({
      id: l.text('LanguageId'), file: l.text('Id'), name: l.text('Name') || l.text('LanguageId'),
      isDefault: l.bool('Default', false),
      phrases: l.tree('Phrases', 0),
      captions: lowerKeys(l.tree('Captions', 3)),
    }));
  // One entry per language id.
  all = all.filter((l, i) => all.findIndex(m => m.id.toLowerCase() === l.id.toLowerCase()) === i);
  if (all.length === 0) {
    skipped.push('the script names no language; the pages show phrase ids.');
    all = [{ id: 'en', file: '', name: 'English', isDefault: true, phrases: {}, captions: {} }];
  }
  const dflt = all.find(l => l.isDefault) || all[0];
  const multi = project.bool('MultiLanguage', false) && all.length > 1;
  return { list: multi ? all : [dflt], dflt, multi };
}

// Captions by lower-cased names: the component matches object, field and menu names ignoring case.
function lowerKeys(v, depth = 0) {
  const r = {};
  for (const [k, x] of Object.entries(v)) r[depth === 0 ? k : k.toLowerCase()] = typeof x === 'object' ? lowerKeys(x, depth + 1) : x;
  return r;
}
function captionOf(lang, path, property) {
  let v = lang.captions;
  for (const p of [...path, property]) v = v && typeof v === 'object' ? v[String(p).toLowerCase()] : undefined;
  return typeof v === 'string' && v ? v : null;
}

// The menu of the site: the project's shown menu items as a tree, each pointing to a generated
// object (Url names it) or, for custom URLs, to a web address of a safe scheme. Group items are
// titles. Without shown items the menu lists the objects.
function menuTree(script, objects) {
  const items = script.list('menu').filter(m => m.bool('Show', true))
    .sort((a, b) => a.num('DisplayOrder', 0) - b.num('DisplayOrder', 0));
  const target = m => {
    const url = m.text('Url').trim();
    // An http(s) address, a path on the site, or a relative one: no other scheme and no "//host".
    if (m.bool('CustomUrl', false)) return /^(https?:\/\/\S+|\/(?![\/\\])\S*|(?![\/\\])[^:\s]+)$/i.test(url) ? { href: url } : null;
    const obj = objects.find(o => o.href && o.name.toLowerCase() === url.toLowerCase());
    return obj ? { href: obj.href, obj } : null;
  };
  const placed = new Set();
  const children = parent => items.filter(m => m.num('ParentId', -1) === parent && !placed.has(m)).map(m => {
    placed.add(m);
    const node = { id: m.text('Id'), text: m.text('Text'), group: m.bool('Group', false), link: target(m) };
    node.children = node.id !== '' ? children(m.num('Id', NaN)) : [];
    return node;
  }).filter(n => n.link || n.children.length);
  return children(-1);
}

// The folders and files of a run, from the script's project: the output folder (required),
// the template folder (else the environment's) and the log file (else "Corvane.log" in the
// output folder). Paths as the script gives them.
function paths(value) {
  const project = new Node(value, '').obj('project');
  return {
    output: project.text('OutputFolder') || project.text('ProjectFolder'),
    template: project.text('TemplateFolder'),
    log: project.text('LogFile'),
  };
}

// templatePages: the ids of the pages the template has for an object.
function build(value, templatePages = new Set()) {
  const script = new Node(value, '');
  const format = script.num('format', 1);
  if (format > 1) throw new GenerationError(`The generation script has format ${format}; this generator reads format 1.`);
  const project = script.obj('project');
  const sources = databases(script);
  const d = sources.main.d;
  const projectName = project.text('CsprojName') || project.text('ProjectName') || 'Site';
  const ns = new Scope().take(projectName.replace(/\.csproj$/i, ''));
  const types = new Scope([...RESERVED_TYPES, ns, ...sources.links.map(l => l.cls)]);
  const skipped = [];
  const objects = script.list('objects')
    .filter(o => o.bool('Generate', true))
    .filter(o => {
      const why = skipReason(o, sources);
      if (why) skipped.push(`${o.text('TableName')}: ${why}`);
      return !why;
    })
    .map(o => buildObject(o, 0, types, sources, project, templatePages))
    .filter(o => {
      if (!Object.keys(o.pages).length) skipped.push(`${o.name}: the plan lists no page of this template for it.`);
      return Object.keys(o.pages).length > 0;
    });
  objects.forEach((o, i) => { o.index = i; });
  for (const o of objects) {
    const link = sources.links.find(l => l.cls === o.db);
    if (link) link.used = true;
  }
  // A lookup reads its table through the database that table is in.
  for (const o of objects)
    for (const f of o.lookups)
      if (f.lookup.table) {
        const target = objects.find(t => t.name.toLowerCase() === f.lookup.table.toLowerCase());
        const ld = target ? target.d : o.d;
        f.lookup.db = target ? target.db : o.db;
        f.lookup.from = target && target.kind !== 'customview' ? target.from : ld.q(f.lookup.table);
        f.lookup.q = ld.q;
      }

  const langs = languages(script, project, skipped);
  // Every caption of the site by key, with its text per language.
  const captions = {};
  const caption = (key, base, path, property) => {
    captions[key] = {};
    for (const l of langs.list) captions[key][l.id] = captionOf(l, path, property) ?? base;
    return key;
  };
  const title = project.text('HtmlTitle') || project.text('ProjectName') || projectName;
  caption('p:title', title, ['project'], 'BodyTitle');
  if (project.text('FooterText')) caption('p:footer', project.text('FooterText'), ['project'], 'FooterText');
  for (const o of objects) {
    o.captionKey = caption('t:' + o.cls, o.caption, ['tables', o.name], 'TblCaption');
    for (const f of o.fields) f.captionKey = caption(`f:${o.cls}.${f.prop}`, f.caption, ['fields', o.name, f.name], 'FldCaption');
  }
  const menu = menuTree(script, objects);
  const walk = nodes => nodes.forEach(n => {
    n.captionKey = caption('m:' + n.id, n.text || (n.link && n.link.obj ? n.link.obj.caption : n.id), ['menu', n.id], 'MenuText');
    walk(n.children);
  });
  walk(menu);
  const phraseIds = new Set();
  for (const l of langs.list) for (const id of Object.keys(l.phrases)) phraseIds.add(id);
  for (const id of Object.keys(langs.dflt.phrases)) phraseIds.add(id);
  const phrases = {};
  for (const id of phraseIds) {
    phrases[id] = {};
    for (const l of langs.list) phrases[id][l.id] = l.phrases[id] ?? langs.dflt.phrases[id] ?? id;
  }
  const packages = [];
  for (const s of sources.used())
    if (!packages.some(p => p.package === s.d.package)) packages.push({ package: s.d.package, version: s.d.version });
  const program = script.obj('program');
  const cs = encode.cs;

  return {
    program: { name: program.text('name', 'Corvane'), version: program.text('version') },
    project: {
      name: project.text('ProjectName') || projectName,
      csproj: projectName.replace(/\.csproj$/i, '').replace(/[\\/:*?"<>|]/g, '_'),
      ns,
      title,
      footer: project.text('FooterText'),
    },
    database: {
      kind: d.kind,
      connectionString: sources.main.connectionString,
      passwordVariable: sources.main.passwordVariable,
    },
    d,
    databases: sources.used(),
    packages,
    objects,
    menu,
    languages: langs,
    captions,
    phrases,
    skipped,
    // The encoders of the site's languages (encode.js); the shorter names are the templates' own.
    encode,
    cs,
    line: encode.line,
    json: encode.json,
    rz: encode.razor,
    // A caption (by key) or a phrase (by id, with C# expressions for its {0}, {1}) of the
    // visitor's language: as a C# expression, and as Razor output.
    tx: key => `Texts.Caption(${cs(key)})`,
    rt: key => `@Texts.Caption(${cs(key)})`,
    ph: (id, ...args) => `Texts.Phrase(${[cs(id), ...args].join(', ')})`,
    rp: (id, ...args) => `@(Texts.Phrase(${[cs(id), ...args].join(', ')}))`,
  };
}

module.exports = { build, paths, GenerationError, userValues };
