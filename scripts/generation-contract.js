#!/usr/bin/env node
'use strict';
// Makes the generator's contract, basefolder/node/corvane/contract.json: every member of every
// section of the generation script with its type and default, from the component's property
// tables (projectmodel/api/props_*.def) and the tables of docs/generation-script.md ("The
// members by section"). The generator takes members only through it.
//
//   node scripts/generation-contract.js [--check] [--stamp FILE]
//   node scripts/generation-contract.js --coverage SCRIPT.json...
//
// writes the contract when its text changed (the build runs it so), or with --check only says
// whether the checked-in one is current (exit 1 when it is not). --coverage lists every member
// the scripts (written by the component) hold that the contract does not list, or that the
// generator's code never names and basefolder/node/corvane/program-only.json lists on neither
// of its lists, and the entries of those lists that name no member of the contract; exit 1
// when there is one.
const fs = require('fs');
const path = require('path');

const top = path.resolve(__dirname, '..');
const DOC = path.join(top, 'docs/generation-script.md');
const DEFS = path.join(top, 'projectmodel/api');
const GENERATOR = path.join(top, 'basefolder/node/corvane');
const OUT = path.join(GENERATOR, 'contract.json');
const LISTS = path.join(GENERATOR, 'program-only.json');

function fail(message) {
  process.stderr.write(`generation-contract: ${message}\n`);
  process.exit(1);
}

// The rows of a .def table: PM_PROP(Name, Type, Default, Flags, AppliesTo, Key).
const DEF_TYPES = { PmText: 'text', PmBool: 'bool', PmInt: 'number', PmInt64: 'number', PmFloat: 'number', PmVariant: 'any' };
function defRows(file) {
  const rows = [];
  const text = fs.readFileSync(path.join(DEFS, file), 'utf8');
  text.split('\n').forEach((line, i) => {
    if (!line.startsWith('PM_PROP(')) return;
    const m = /^PM_PROP\((\w+), (\w+), "((?:[^"\\]|\\.)*)", ([^,]+), ([^,]+), "[^"]*"\)\s*$/.exec(line);
    if (!m) fail(`${file}:${i + 1}: a row the contract cannot read: ${line}`);
    const [, name, pmType, literal, flags] = m;
    const type = DEF_TYPES[pmType];
    if (!type) fail(`${file}:${i + 1}: unknown type ${pmType}`);
    // A secret is never written into the script.
    if (/\bPmSecret\b/.test(flags)) return;
    const dflt = type === 'bool' ? literal === '1' : type === 'number' ? Number(literal || 0) : literal;
    rows.push({ name, type, default: dflt, from: file });
  });
  return rows;
}

// The rows of the markdown table whose header line is `header`, as arrays of cell texts.
function docTable(doc, header) {
  const lines = doc.split('\n');
  const start = lines.findIndex(l => l.trim() === header);
  if (start < 0) fail(`docs/generation-script.md has no table "${header}"`);
  const rows = [];
  for (let i = start + 2; i < lines.length && lines[i].startsWith('|'); i++)
    rows.push(lines[i].slice(1, lines[i].lastIndexOf('|')).split('|').map(c => c.trim()));
  return rows;
}
const unquote = cell => cell.replace(/^`|`$/g, '');

// A default of the members table: a JSON value, or "-" for none.
function docDefault(cell, where) {
  const text = unquote(cell);
  if (text === '-') return null;
  try {
    return JSON.parse(text);
  } catch {
    return fail(`${where}: the default ${cell} is no JSON value`);
  }
}

const KINDS = new Set(['text', 'bool', 'number', 'any', 'texts', 'map']);
function build() {
  const doc = fs.readFileSync(DOC, 'utf8');
  const sections = {};
  for (const [name, props] of docTable(doc, '| section | properties |')) {
    const section = unquote(name) === '(top)' ? '' : unquote(name);
    const members = {};
    for (const file of unquote(props) === '-' ? [] : props.split(',').map(p => unquote(p.trim())))
      for (const r of defRows(file)) members[r.name] = { type: r.type, default: r.default, from: file };
    sections[section] = { members };
  }
  for (const [name, member, type, dflt] of docTable(doc, '| section | member | type | default |')) {
    const section = unquote(name) === '(top)' ? '' : unquote(name);
    const where = `docs/generation-script.md, ${name} ${member}`;
    if (!sections[section]) fail(`${where}: the section is not in the sections table`);
    const m = /^(object|list) `([^`]*)`$/.exec(type);
    const entry = m ? { type: m[1], section: m[2] === '(top)' ? '' : m[2] } : { type: unquote(type) };
    if (!m && !KINDS.has(entry.type)) fail(`${where}: unknown type ${type}`);
    const own = sections[section].members[unquote(member)];
    entry.default = docDefault(dflt, where);
    if (entry.default === null) delete entry.default;
    // A row of a property: the generator's type and default win over the table's.
    entry.from = own ? `${own.from}; docs/generation-script.md` : 'docs/generation-script.md';
    sections[section].members[unquote(member)] = entry;
  }
  for (const [name, s] of Object.entries(sections))
    for (const [member, m] of Object.entries(s.members))
      if (m.section !== undefined && !sections[m.section]) fail(`${name || '(top)'} ${member}: no section ${m.section}`);
  return { format: 2, sections };
}

// One member a line, so that a change of the tables shows as the lines of its members.
function serialize(contract) {
  const sections = Object.entries(contract.sections).map(([name, s]) => {
    const members = Object.entries(s.members).map(([m, e]) => `   ${JSON.stringify(m)}: ${JSON.stringify(e)}`);
    return ` ${JSON.stringify(name)}: { "members": {\n${members.join(',\n')}\n }}`;
  });
  return `{ "format": ${contract.format}, "sections": {\n${sections.join(',\n')}\n}}\n`;
}
// The names the generator's code gives in text literals, and the starts of names it makes by
// appending a number to one ('ParentFld' + n, `Caption${n}`). Comment lines are left out.
function namesTheGeneratorReads() {
  const names = new Set(), starts = new Set();
  const walk = dir => {
    for (const e of fs.readdirSync(dir, { withFileTypes: true })) {
      const file = path.join(dir, e.name);
      if (e.isDirectory()) walk(file);
      else if (e.name.endsWith('.js')) {
        const code = fs.readFileSync(file, 'utf8').split('\n').filter(l => !/^\s*(\/\/|\*|\/\*)/.test(l))
          .map(l => l.replace(/\s\/\/\s.*$/, '')).join('\n');
        for (const m of code.matchAll(/(['"])([A-Za-z][A-Za-z0-9_]*)\1(\s*\+)?/g)) (m[3] ? starts : names).add(m[2]);
        for (const m of code.matchAll(/`([A-Za-z][A-Za-z0-9_]*)\$\{/g)) starts.add(m[1]);
      }
    }
  };
  walk(GENERATOR);
  return name => names.has(name) || [...starts].some(s => name.startsWith(s) && /^\d+$/.test(name.slice(s.length)));
}

// Every member of the script as "section\0member", by the contract's sections; a member the
// contract does not list goes to unlisted with its path.
function membersOf(script, contract, found, unlisted) {
  const walk = (value, section, where) => {
    if (!value || typeof value !== 'object' || Array.isArray(value)) return;
    const s = contract.sections[section];
    for (const [key, v] of Object.entries(value)) {
      const at = where ? `${where}.${key}` : key;
      const m = s.members[key];
      if (!m) {
        unlisted.add(`${at} (section ${section || '(top)'})`);
        continue;
      }
      found.add(`${section}\u0000${key}`);
      if (m.type === 'object') walk(v, m.section, at);
      else if (m.type === 'list' && Array.isArray(v)) v.forEach((e, i) => walk(e, m.section, `${at}[${i}]`));
    }
  };
  walk(script, '', '');
}

function coverage(files) {
  const contract = build();
  const lists = JSON.parse(fs.readFileSync(LISTS, 'utf8'));
  const problems = [];
  const listed = new Map();
  for (const list of ['programOnly', 'notYetHonoured']) {
    for (const [entry, reason] of Object.entries(lists[list] || {})) {
      const [, section, member] = /^(?:(.*)\.)?([^.]+)$/.exec(entry);
      const s = contract.sections[section || ''];
      if (!s || !s.members[member]) problems.push(`${list}: ${entry} is no member of the contract`);
      if (typeof reason !== 'string' || !reason.trim()) problems.push(`${list}: ${entry} gives no reason`);
      if (list === 'notYetHonoured' && reason !== 'not honoured yet') problems.push(`${list}: ${entry}: its reason is "not honoured yet"`);
      if (listed.has(entry)) problems.push(`${entry} is on both lists`);
      listed.set(entry, list);
    }
  }
  const found = new Set(), unlisted = new Set();
  for (const f of files) membersOf(JSON.parse(fs.readFileSync(f, 'utf8')), contract, found, unlisted);
  for (const u of unlisted) problems.push(`${u}: written by the component, listed by no section of the contract`);
  const reads = namesTheGeneratorReads();
  let read = 0;
  for (const key of [...found].sort()) {
    const [section, member] = key.split('\u0000');
    const entry = section ? `${section}.${member}` : member;
    if (reads(member)) read++;
    else if (!listed.has(entry)) problems.push(`${entry}: written by the component, neither read by the generator nor listed in program-only.json`);
  }
  for (const p of problems) console.log(p);
  console.log(`${found.size} members written, ${read} read by the generator, ${Object.keys(lists.programOnly || {}).length} program-only, ` +
    `${Object.keys(lists.notYetHonoured || {}).length} not yet honoured, ${problems.length} problem(s)`);
  return problems.length ? 1 : 0;
}

const args = process.argv.slice(2);
if (args[0] === '--coverage') {
  // Set, not exited with: the lines written to a pipe are still on their way.
  process.exitCode = coverage(args.slice(1));
} else {
  const text = serialize(build());
  const current = fs.existsSync(OUT) ? fs.readFileSync(OUT, 'utf8') : '';
  if (args.includes('--check')) {
    if (current !== text) fail(`${path.relative(top, OUT)} is not current: run node scripts/generation-contract.js`);
  } else {
    if (current !== text) fs.writeFileSync(OUT, text);
    const stamp = args.indexOf('--stamp');
    if (stamp >= 0) fs.writeFileSync(args[stamp + 1], '');
  }
}
