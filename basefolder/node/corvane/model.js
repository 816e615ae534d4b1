'use strict';
// Turns the generation script into what the templates render: the kind's provider and SQL
// dialect, every object with its C# names, and the fields with their types and page roles.
// Members the script lacks take the defaults the component itself would give.
const { Scope } = require('./names');

class GenerationError extends Error {}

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

function bool(v, dflt) {
  if (v === undefined || v === null) return dflt;
  if (typeof v === 'string') return /^(true|-?1|yes)$/i.test(v.trim());
  return Boolean(v);
}
function text(v, dflt = '') {
  return v === undefined || v === null ? dflt : String(v);
}
function int(v, dflt) {
  const n = Number.parseInt(v, 10);
  return Number.isFinite(n) && n > 0 ? n : dflt;
}
function list(v) {
  if (Array.isArray(v)) return v.map(String);
  return text(v).split(/[,;\r\n]+/).map(s => s.trim()).filter(Boolean);
}

// UserValues: items separated by "|", each the value and the label as two double-quoted texts
// joined by "," (quotes inside doubled), with "=", "," and "|" written as &#61;, &#44; and &#124;.
function userValues(v) {
  const unescape = t => t.replace(/&#61;/g, '=').replace(/&#44;/g, ',').replace(/&#124;/g, '|');
  const items = [];
  for (const item of text(v).split('|')) {
    const parts = [...item.matchAll(/"((?:[^"]|"")*)"/g)].map(m => unescape(m[1].replace(/""/g, '"')));
    if (parts.length) items.push({ value: parts[0], label: parts.length > 1 ? parts[1] : parts[0] });
  }
  return items;
}

function dialect(database) {
  const kind = text(database.Kind).toLowerCase();
  if (UNSERVED[kind]) throw new GenerationError(UNSERVED[kind]);
  const k = KINDS[kind];
  if (!k) throw new GenerationError(kind ? `Unknown database kind "${kind}".` : 'The script names no database kind.');
  const qs = text(database.QuoteStart) || k.quotes[0];
  const qe = text(database.QuoteEnd) || k.quotes[1];
  return {
    ...k, kind, qs, qe,
    q: name => qs + String(name).split(qe).join(qe + qe) + qe,
  };
}

// A C# string literal of any text.
function cs(s) {
  return '"' + String(s).replace(/[\\"\u0000-\u001f\u007f\u2028\u2029]/g, c => {
    switch (c) {
      case '\\': return '\\\\';
      case '"': return '\\"';
      case '\n': return '\\n';
      case '\r': return '\\r';
      case '\t': return '\\t';
      default: return '\\u' + c.charCodeAt(0).toString(16).padStart(4, '0');
    }
  }) + '"';
}

const RESERVED_TYPES = ['Db', 'Conv', 'Data', 'Pages', 'Shared', 'Program', 'System', 'Microsoft', 'Dapper',
  'Index', 'Error', 'Global', 'Record', 'Table'];
const RESERVED_MEMBERS = ['FromRow', 'Equals', 'GetHashCode', 'GetType', 'ToString', 'MemberwiseClone', 'Finalize'];

// The type the site holds a column in: the ADO type's, except where the provider reads it as
// another (MySqlConnector reads TINYINT(1), which is what MySQL makes of BOOLEAN, as bool).
function fieldType(f, d) {
  const code = Number(f.FieldType);
  if (d.kind === 'mysql' && (code === 16 || code === 17) && Number(f.Size) === 1) return 'bool';
  return typeOf(code);
}

function buildField(f, scope, d) {
  const type = fieldType(f, d);
  const autoIncrement = bool(f.AutoIncrement, false);
  const dbFilled = bool(f.DbFilled, autoIncrement);
  const name = text(f.FieldName);
  const editTag = text(f.EditTag, 'TEXT').toUpperCase();
  const field = {
    name,
    prop: scope.take(name),
    caption: text(f.Caption) || name,
    type,
    csType: CS_TYPES[type] || 'string',
    isString: type === 'string',
    isBinary: type === 'binary',
    notNull: bool(f.NotNull, false),
    primaryKey: bool(f.PrimaryKey, false),
    dbFilled,
    readOnly: bool(f.ReadOnly, false) || dbFilled,
    list: bool(f.List, true),
    view: bool(f.View, true),
    add: bool(f.Add, true),
    edit: bool(f.Edit, true),
    sort: bool(f.Sort, true),
    quickSearch: bool(f.QuickSearch, false),
    size: Number(f.Size) || 0,
    editTag,
    lookup: null,
  };
  // The choices of a SELECT or RADIO field: a lookup table, or the field's own user values.
  const linkTable = text(f.LinkTable);
  const chooses = editTag === 'SELECT' || editTag === 'RADIO';
  if (chooses && text(f.LookupSource, 'Table') !== 'Values' && linkTable && text(f.LinkFld)) {
    field.lookup = { table: linkTable, value: text(f.LinkFld), display: text(f.LinkDispFld) || text(f.LinkFld) };
  } else if (chooses && text(f.LookupSource) === 'Values') {
    const values = userValues(f.UserValues);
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
  return text(o.Kind) || text(o.TableType, 'TABLE').toLowerCase();
}
function skipReason(o, sources) {
  const kind = kindOf(o);
  if (!PAGED_KINDS.includes(kind)) return `${kind} objects are not generated by this template yet.`;
  if (kind === 'customview' && (text(o.StatusText) || !text(o.CustomViewStatement).trim()))
    return 'invalid SELECT statement; no pages are generated for this custom view.';
  if (kind === 'linktable') {
    const source = sources.link(text(o.LinkDatabaseId));
    if (!source) return `its linked database ${text(o.LinkDatabaseId) || '(none)'} is not in the project.`;
    if (source.problem) return source.problem;
  }
  return '';
}

function buildObject(o, index, types, sources, project) {
  const kind = kindOf(o);
  // A linked table is read and written through its own database's connection and dialect.
  const source = kind === 'linktable' ? sources.link(text(o.LinkDatabaseId)) : sources.main;
  const d = source.d;
  const name = text(o.TableName);
  const cls = types.take(name, ['', 'Record', 'Table']);
  const members = new Scope([...RESERVED_MEMBERS, cls + 'Record']);
  // Fields gone from the database and expression fields have no column to read yet.
  const fields = (Array.isArray(o.Fields) ? o.Fields : [])
    .filter(f => bool(f.Available, true) && !bool(f.IsExpression, false))
    .map(f => buildField(f, members, d));
  let keyNames = list(o.KeyFields);
  if (keyNames.length === 0) keyNames = fields.filter(f => f.primaryKey).map(f => f.name);
  const keys = keyNames.map(k => fields.find(f => f.name.toLowerCase() === k.toLowerCase())).filter(Boolean);
  const schema = text(o.SchemaName);
  // A custom view is its own SELECT statement, read as a derived table; a linked table has its
  // own name in its database.
  const statement = kind === 'customview' ? text(o.CustomViewStatement).trim().replace(/;\s*$/, '') : '';
  const tableName = kind === 'linktable' ? text(o.SourceTable) || name : name;
  const from = statement ? `(${statement}) ${d.q('cv')}`
    : (d.schemas && schema ? d.q(schema) + '.' : '') + d.q(tableName);
  const updatable = bool(o.Updatable, (kind === 'table' || kind === 'linktable') && keys.length > 0) &&
    keys.length > 0 && !statement;
  let search = fields.filter(f => f.quickSearch && f.isString);
  if (search.length === 0) search = fields.filter(f => f.list && f.isString);
  if (!bool(o.QuickSearch, true)) search = [];
  const files = Array.isArray(o.Files) ? o.Files : [];
  const obj = {
    index, name, cls, kind, from, keys, fields, updatable, search, d, db: source.cls,
    caption: text(o.Caption) || name,
    recPerPage: int(o.RecPerPage, int(project.RecPerPage, 20)),
    pages: {
      record: true,
      list: true,
      view: bool(o.View, true) && keys.length > 0,
      add: updatable && bool(o.Add, true),
      edit: updatable && bool(o.Edit, true),
      delete: updatable && bool(o.Delete, true),
    },
    // Output flags of the object's file list: a page whose entry is not ticked is not written.
    outputs: id => {
      const entry = files.find(e => text(e.FileId ?? e.Id).toLowerCase() === id);
      return !entry || (Number(entry.Flags ?? 1) & 1) !== 0;
    },
    readable: fields.filter(f => !f.isBinary),
    listFields: fields.filter(f => f.list),
    viewFields: fields.filter(f => f.view),
    addFields: fields.filter(f => f.add && !f.dbFilled),
    editFields: fields.filter(f => f.edit),
    lookups: fields.filter(f => f.lookup),
  };
  obj.orderBy = (keys.length ? keys : obj.readable.slice(0, 1)).map(f => d.q(f.name)).join(', ');
  return obj;
}

// The databases the site reads: the project's own (class Db, connection "Default") and each
// linked one (LinkDb1, "Link1", ... in the script's order). A linked database of a kind the site
// cannot reach is kept with its problem, so that only its tables go without pages.
function databases(script) {
  const source = (database, cls, connection) => {
    const s = {
      cls, connection, id: text(database.Id),
      connectionString: text(database.ConnectionString),
      passwordVariable: text(database.PasswordVariable),
      used: cls === 'Db',
    };
    try {
      s.d = dialect(database);
    } catch (e) {
      if (cls === 'Db' || !(e instanceof GenerationError)) throw e;
      s.problem = e.message;
    }
    return s;
  };
  const main = source(script.database || {}, 'Db', 'Default');
  const links = (Array.isArray(script.linkDatabases) ? script.linkDatabases : [])
    .map((l, i) => source(l || {}, `LinkDb${i + 1}`, `Link${i + 1}`));
  return {
    main, links,
    link: id => links.find(l => l.id && l.id.toLowerCase() === String(id).toLowerCase()),
    used: () => [main, ...links.filter(l => l.used)],
  };
}

// The site's languages: the script's, with multi-language only the default one. A phrase a
// language lacks is the default language's; captions fall back to the object's own setting.
function languages(script, project, skipped) {
  let all = (Array.isArray(script.languages) ? script.languages : [])
    .filter(l => l && text(l.LanguageId))
    .map(l => ({
      id: text(l.LanguageId), file: text(l.Id), name: text(l.Name) || text(l.LanguageId),
      isDefault: bool(l.Default, false),
      phrases: l.Phrases && typeof l.Phrases === 'object' ? l.Phrases : {},
      captions: lowerKeys(l.Captions),
    }));
  // One entry per language id.
  all = all.filter((l, i) => all.findIndex(m => m.id.toLowerCase() === l.id.toLowerCase()) === i);
  if (all.length === 0) {
    skipped.push('the script names no language; the pages show phrase ids.');
    all = [{ id: 'en', file: '', name: 'English', isDefault: true, phrases: {}, captions: lowerKeys({}) }];
  }
  const dflt = all.find(l => l.isDefault) || all[0];
  const multi = bool(project.MultiLanguage, false) && all.length > 1;
  return { list: multi ? all : [dflt], dflt, multi };
}

// Captions by lower-cased names: the component matches object, field and menu names ignoring case.
function lowerKeys(v, depth = 0) {
  if (!v || typeof v !== 'object' || Array.isArray(v)) return {};
  const r = {};
  for (const [k, x] of Object.entries(v)) r[depth === 0 ? k : k.toLowerCase()] = typeof x === 'object' ? lowerKeys(x, depth + 1) : x;
  return r;
}
function captionOf(lang, path, property) {
  let v = lang.captions;
  for (const p of [...path, property]) v = v && typeof v === 'object' ? v[String(p).toLowerCase()] : undefined;
  return text(v) || null;
}

// The menu of the site: the project's shown menu items as a tree, each pointing to a generated
// object (Url names it) or, for custom URLs, to a web address of a safe scheme. Group items are
// titles. Without shown items the menu lists the objects.
function menuTree(script, objects) {
  const items = (Array.isArray(script.menu) ? script.menu : []).filter(m => m && bool(m.Show, true))
    .sort((a, b) => (Number(a.DisplayOrder) || 0) - (Number(b.DisplayOrder) || 0));
  const target = m => {
    const url = text(m.Url).trim();
    // An http(s) address, a path on the site, or a relative one: no other scheme and no "//host".
    if (bool(m.CustomUrl, false)) return /^(https?:\/\/\S+|\/(?![\/\\])\S*|(?![\/\\])[^:\s]+)$/i.test(url) ? { href: url } : null;
    const obj = objects.find(o => o.name.toLowerCase() === url.toLowerCase());
    return obj ? { href: '~/' + obj.cls, obj } : null;
  };
  const placed = new Set();
  const children = parent => items.filter(m => Number(m.ParentId ?? -1) === parent && !placed.has(m)).map(m => {
    placed.add(m);
    const node = { id: text(m.Id), text: text(m.Text), group: bool(m.Group, false), link: target(m) };
    node.children = node.id !== '' ? children(Number(m.Id)) : [];
    return node;
  }).filter(n => n.link || n.children.length);
  return children(-1);
}

function build(script) {
  if (!script || typeof script !== 'object') throw new GenerationError('The generation script is not a JSON object.');
  const format = Number(script.format ?? 1);
  if (format > 1) throw new GenerationError(`The generation script has format ${format}; this generator reads format 1.`);
  const project = script.project || {};
  const sources = databases(script);
  const d = sources.main.d;
  const projectName = text(project.CsprojName) || text(project.ProjectName) || 'Site';
  const ns = new Scope().take(projectName.replace(/\.csproj$/i, ''));
  const types = new Scope([...RESERVED_TYPES, ns, ...sources.links.map(l => l.cls)]);
  const skipped = [];
  const objects = (Array.isArray(script.objects) ? script.objects : [])
    .filter(o => bool(o.Generate, true))
    .filter(o => {
      const why = skipReason(o, sources);
      if (why) skipped.push(`${text(o.TableName)}: ${why}`);
      return !why;
    })
    .map((o, i) => buildObject(o, i, types, sources, project));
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
  const title = text(project.HtmlTitle) || text(project.ProjectName) || projectName;
  caption('p:title', title, ['project'], 'BodyTitle');
  if (text(project.FooterText)) caption('p:footer', text(project.FooterText), ['project'], 'FooterText');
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
    for (const l of langs.list) phrases[id][l.id] = text(l.phrases[id] ?? langs.dflt.phrases[id], id);
  }
  const packages = [];
  for (const s of sources.used())
    if (!packages.some(p => p.package === s.d.package)) packages.push({ package: s.d.package, version: s.d.version });

  return {
    script,
    program: script.program || { name: 'Corvane', version: '' },
    project: {
      name: text(project.ProjectName) || projectName,
      csproj: projectName.replace(/\.csproj$/i, '').replace(/[\\/:*?"<>|]/g, '_'),
      ns,
      title: text(project.HtmlTitle) || text(project.ProjectName) || projectName,
      footer: text(project.FooterText),
      recPerPage: int(project.RecPerPage, 20),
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
    cs,
    // A text shown in a Razor page: a C# string that Razor encodes as it writes it.
    rz: s => '@(' + cs(s) + ')',
    // A caption (by key) or a phrase (by id, with C# expressions for its {0}, {1}) of the
    // visitor's language: as a C# expression, and as Razor output.
    tx: key => `Texts.Caption(${cs(key)})`,
    rt: key => `@Texts.Caption(${cs(key)})`,
    ph: (id, ...args) => `Texts.Phrase(${[cs(id), ...args].join(', ')})`,
    rp: (id, ...args) => `@(Texts.Phrase(${[cs(id), ...args].join(', ')}))`,
    // A text on one line, for comments in generated code.
    line: s => String(s).replace(/[\r\n]+/g, ' '),
  };
}

module.exports = { build, GenerationError, cs, userValues };
