'use strict';
// Turns the generation script into what the templates render: the kind's provider and SQL
// dialect, every object with its C# names, and the fields with their types and page roles.
// Members the script lacks take the defaults the component itself would give.
const { Scope } = require('./names');
const { Node, GenerationError } = require('./reader');
const encode = require('./encode');
const features = require('./features');
const reports = require('./features/reports');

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

const TYPE_OF_CODE = new Map(Object.entries(ADO).flatMap(([name, codes]) => codes.map(c => [c, name])));
function typeOf(code) {
  return TYPE_OF_CODE.get(code) || 'string';
}
const CS_TYPES = {
  int: 'int', long: 'long', double: 'double', decimal: 'decimal', bool: 'bool',
  date: 'DateTime', datetime: 'DateTime', datetimeoffset: 'DateTimeOffset', string: 'string', array: 'string[]',
  // A binary column's record holds its size only: the pages show it and never write the value.
  binary: 'ByteSize',
};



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
  'Index', 'Error', 'Global', 'Record', 'Table', 'ByteSize', 'RecordTypes'];
const RESERVED_MEMBERS = ['FromRow', 'Equals', 'GetHashCode', 'GetType', 'ToString', 'MemberwiseClone', 'Finalize'];

// The type the site holds a column in: the ADO type's, except where the provider reads it as
// another (MySqlConnector reads TINYINT(1), which is what MySQL makes of BOOLEAN, as bool).
// On PostgreSQL a timestamptz is held with its offset, and an array (a type whose name starts
// with "_") as its elements' texts.
function fieldType(f, d) {
  const code = f.num('FieldType', 0);
  if (d.kind === 'mysql' && (code === 16 || code === 17) && f.num('Size', 0) === 1) return 'bool';
  if (d.kind === 'postgresql') {
    if (f.text('NativeType') === PG_TIMESTAMPTZ) return 'datetimeoffset';
    if (f.text('FieldTypeName').startsWith('_')) return 'array';
  }
  return typeOf(code);
}

// PostgreSQL's text types by their type ids (the script's NativeType). A value of any other type
// the site holds as text (uuid, an enum, json, jsonb, interval, inet, an array, ...) is sent
// untyped, so that the server reads it as the column's own type.
const PG_TEXT_TYPES = new Set(['18', '19', '25', '1042', '1043']);
const PG_TIMESTAMPTZ = '1184';
function untyped(f, type, d) {
  return d.kind === 'postgresql' && (type === 'string' || type === 'array') && !PG_TEXT_TYPES.has(f.text('NativeType'));
}

// What the record's query selects for a column, under the property's name so that Dapper fills
// the property: a PostgreSQL value held as text (uuid, an enum, json, interval, inet, ...) cast to
// text, an array to an array of texts, a binary value its size in bytes.
function selected(field, d) {
  const column = field.expression ? `(${field.expression})` : d.q(field.name);
  let value = column;
  if (field.isBinary) value = `${d.kind === 'sqlite' ? 'length' : d.kind === 'sqlserver' ? 'DATALENGTH' : 'OCTET_LENGTH'}(${column})`;
  else if (field.untyped) value = `CAST(${column} AS ${field.isArray ? 'TEXT[]' : 'TEXT'})`;
  // A custom field without a type of its own is read as the text of its value.
  else if (field.expression && field.isString) value = `CAST(${column} AS ${d.kind === 'mysql' ? 'CHAR' : d.kind === 'sqlserver' ? 'NVARCHAR(MAX)' : 'TEXT'})`;
  return `${value} AS ${d.q(field.prop)}`;
}

// Most fields allow any value: they share one empty list.
const ANY_VALUE = [];
function allowedValues(f) {
  const values = f.texts('AllowedValues');
  return values.length ? values : ANY_VALUE;
}

function buildField(f, scope, d) {
  const type = fieldType(f, d);
  const autoIncrement = f.bool('AutoIncrement', false);
  const dbFilled = f.bool('DbFilled', autoIncrement);
  const name = f.name('FieldName');
  const editTag = f.text('EditTag', 'TEXT').toUpperCase();
  const expression = f.bool('IsExpression', false) ? f.text('Expression').trim().replace(/;\s*$/, '') : '';
  const field = {
    name,
    expression,
    prop: scope.take(name),
    caption: f.text('Caption') || name,
    type,
    csType: CS_TYPES[type] || 'string',
    isString: type === 'string',
    isArray: type === 'array',
    isBinary: type === 'binary',
    untyped: untyped(f, type, d),
    // A value the database fills when the add page leaves it empty (a default the schema names).
    dbHasDefault: f.bool('DbHasDefault', false),
    dbDefault: f.text('DbDefault', ''),
    // The values an ENUM or SET (MySQL, MariaDB) or an enum (PostgreSQL) allows; a SET several.
    allowedValues: allowedValues(f),
    allowsSeveral: f.bool('AllowsSeveral', false),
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
  };
  features.field(field, f, d);
  // A binary column is shown by its size and written only by an upload (its File edit tag).
  if (field.isBinary) Object.assign(field, { sort: false, quickSearch: false }, field.control === 'file' ? {} : { add: false, edit: false });
  // A custom field is a computed column of the object's statement: the project's own SQL
  // expression, shown and exported, read-only on the edit form and never written, searched,
  // sorted or filtered by what a visitor sends.
  if (field.expression) Object.assign(field, customField);
  field.select = selected(field, d);
  return field;
}

// What a custom field cannot be: a value written, a key, or a column searched or sorted by.
const customField = {
  readOnly: true, dbFilled: true, add: false, primaryKey: false, sort: false, quickSearch: false,
  search: false, extendedSearch: false, allowSort: false, sortSeq: 0, multiUpdate: false, lookup: null, upload: null,
  dbHasDefault: false, notNull: false,
};

// Why an object to generate gets no pages from this template, or "" when it gets them.
const PAGED_KINDS = ['table', 'view', 'customview', 'linktable'];
function kindOf(o) {
  return o.text('Kind') || o.text('TableType', 'TABLE').toLowerCase();
}
function skipReason(o, sources, nodes) {
  const kind = kindOf(o);
  // A report reads its source object: the reports feature says whether it can have its page.
  if (kind === 'report') return reports.skipReason(o, nodes, n => PAGED_KINDS.includes(kindOf(n)) && !skipReason(n, sources, nodes));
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
    const id = e.text('FileId').toLowerCase();
    // A chart's page belongs to its chart (the charts feature plans those), never to the object.
    if (e.has('Chart') || id === 'rptchart') return;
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
  if (Object.keys(pages).length && !pages.list && !pages.report && !pages.custom) throw new GenerationError(`${o.at('Files')} lists no list page`);
  return pages;
}

function buildObject(o, index, types, sources, project, templatePages, nodes, skipped) {
  const kind = kindOf(o);
  // A report reads the rows of its source object, through the source's database and name.
  const src = (kind === 'report' && reports.sourceOf(o, nodes)) || o;
  const srcKind = kindOf(src);
  // A linked table is read and written through its own database's connection and dialect.
  const source = srcKind === 'linktable' ? sources.link(src.text('LinkDatabaseId')) : sources.main;
  const d = source.d;
  const name = o.name('TableName');
  // Fields gone from the database have no column to read; a custom field is its expression.
  // A report reads its source's columns: a custom field there is left out, and said so.
  const all = o.list('Fields').filter(f => {
    if (!f.bool('IsExpression', false)) return f.bool('Available', true);
    if (kind === 'report' && f.text('Expression').trim())
      skipped.push(`${o.text('TableName')}: the custom field ${f.text('FieldName')} is left out: a report reads the columns of its source.`);
    return kind !== 'report' && f.text('Expression').trim() !== '';
  });
  const cls = types.take(name, ['', 'Record', 'Table']);
  const members = new Scope([...RESERVED_MEMBERS, cls + 'Record']);
  const fields = all.map(f => buildField(f, members, d));
  let keyNames = o.texts('KeyFields');
  if (keyNames.length === 0) keyNames = fields.filter(f => f.primaryKey).map(f => f.name);
  const keys = keyNames.map(k => fields.find(f => f.name.toLowerCase() === k.toLowerCase())).filter(Boolean);
  const schema = src.name('SchemaName');
  // A custom view is its own SELECT statement, read as a derived table; a linked table has its
  // own name in its database.
  const statement = srcKind === 'customview' ? src.text('CustomViewStatement').trim().replace(/;\s*$/, '') : '';
  const tableName = srcKind === 'linktable' ? src.name('SourceTable') || src.name('TableName') : src.name('TableName');
  const from = kind === 'report' && src === o ? '' : statement ? `(${statement}) ${d.q('cv')}`
    : (d.schemas && schema ? d.q(schema) + '.' : '') + d.q(tableName);
  const pages = pagePlan(o, templatePages, keys.length > 0, (kind === 'table' || kind === 'linktable') && !statement);
  // A report of type "custom" is a custom file: a page of the site without rows.
  const custom = kind === 'report' && o.text('ReportType').trim().toLowerCase() === 'custom';
  const obj = {
    index, name, cls, kind: custom ? 'custom' : kind, from, keys, fields, d, db: source.cls, pages,
    caption: o.text('Caption') || name,
    readable: fields.filter(f => !f.isBinary),
  };
  features.object(obj, o, { project, nodes });
  return obj;
}

// The databases the site reads: the project's own (class Db, connection "Default") and each
// linked one (LinkDb1, "Link1", ... in the script's order). A linked database of a kind the site
// cannot reach is kept with its problem, so that only its tables go without pages.
function databases(script) {
  const source = (database, cls, connection) => {
    const s = {
      // Only a linked database has an id (the one its linked tables name).
      cls, connection, id: cls === 'Db' ? '' : database.text('Id'),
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




// The folders and files of a run, from the script's project: the output folder (required),
// the template folder (else the environment's) and the log file (else "Corvane.log" in the
// output folder). Paths as the script gives them.
function paths(value) {
  const project = Node.script(value).obj('project');
  return {
    output: project.text('OutputFolder') || project.text('ProjectFolder'),
    template: project.text('TemplateFolder'),
    log: project.text('LogFile'),
  };
}

// A phrase's id and its arguments as [id, ...args].join(', ') gives them (an argument that is
// undefined or null empty), without the list.
function phraseArgs(id, args) {
  let text = id;
  for (let i = 0; i < args.length; i++) text += ', ' + (args[i] === undefined || args[i] === null ? '' : String(args[i]));
  return text;
}

// Format 2 is format 1 with "defaults": the members objects and fields leave out.
const FORMAT = 2;

// templatePages: the ids of the pages the template has for an object; templatePhrases: the
// template's English phrases by id.
function build(value, templatePages = new Set(), templatePhrases = {}) {
  const script = Node.script(value);
  const format = script.num('format', 1);
  if (format > FORMAT) throw new GenerationError(`The generation script has format ${format}; this generator reads formats 1 to ${FORMAT}.`);
  const project = script.obj('project');
  const sources = databases(script);
  const d = sources.main.d;
  const projectName = project.text('CsprojName') || project.text('ProjectName') || 'Site';
  const ns = new Scope().take(projectName.replace(/\.csproj$/i, ''));
  const types = new Scope([...RESERVED_TYPES, ns, ...sources.links.map(l => l.cls)]);
  const skipped = [];
  const nodes = script.list('objects');
  const objects = nodes
    .filter(o => o.bool('Generate', true))
    .filter(o => {
      const why = skipReason(o, sources, nodes);
      if (why) skipped.push(`${o.text('TableName')}: ${why}`);
      return !why;
    })
    .map(o => buildObject(o, 0, types, sources, project, templatePages, nodes, skipped))
    .filter(o => {
      if (!Object.keys(o.pages).length) skipped.push(`${o.name}: the plan lists no page of this template for it.`);
      return Object.keys(o.pages).length > 0;
    });
  objects.forEach((o, i) => { o.index = i; });
  for (const o of objects) {
    const link = sources.links.find(l => l.cls === o.db);
    if (link) link.used = true;
  }
  const packages = [];
  for (const s of sources.used())
    if (!packages.some(p => p.package === s.d.package)) packages.push({ package: s.d.package, version: s.d.version });
  const program = script.obj('program');
  const cs = encode.cs;

  const title = project.text('HtmlTitle') || project.text('ProjectName') || projectName;

  const model = {
    program: { name: program.text('name', 'Corvane'), version: program.text('version') },
    project: {
      name: project.text('ProjectName') || projectName,
      csproj: projectName.replace(/\.csproj$/i, '').replace(/[\\/:*?"<>|]/g, '_'),
      ns,
      title,
      footer: project.text('FooterText'),
      // Off ("No cache"): the browser keeps no page of the site.
      cache: project.bool('AllowCache', true),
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
    ph: (id, ...args) => `Texts.Phrase(${phraseArgs(cs(id), args)})`,
    rp: (id, ...args) => `@(Texts.Phrase(${phraseArgs(cs(id), args)}))`,
    // The C# initializer of a list of values: "{ a, b }", "{ }" when it holds none.
    braces: values => (values.length ? `{ ${values.join(', ')} }` : '{ }'),
  };
  // The features' site-wide parts: languages and captions, the menu, lookups across objects.
  features.site(model, { script, project, skipped, templatePhrases });
  return model;
}

module.exports = { build, paths, GenerationError, userValues: require('./features/lookups').userValues };
