'use strict';
// Reads the generation script member by member: each value is taken as the type the generator
// needs, a missing or null member takes its default, and a member of another type fails with
// an error that names it ("objects[2].Fields is not a list"), never with an error of JavaScript.
// Every member is taken through the generator's contract (contract.json, made from the
// component's property tables and docs/generation-script.md): a name the section of the script
// does not list is refused, so that a property renamed in the component fails here, by name.
const CONTRACT = require('./contract.json');

class GenerationError extends Error {}

const kindOf = v => (v === null || v === undefined ? 'none' : Array.isArray(v) ? 'list' : typeof v);
const TEXT_TYPES = new Set(['string', 'number', 'boolean']);
const LIST_TEXT_TYPES = new Set(['string', 'number']);

// The contract's sections by name ("objects[].Fields[]"), each a map of its members; a section
// of free names (a "map": settings, phrases, captions) is FREE, and so is everything below it.
const FREE = null;
const SECTIONS = new Map(Object.entries(CONTRACT.sections).map(([name, s]) => [name, { name, members: new Map(Object.entries(s.members)) }]));
const ANY_MEMBER = Object.freeze({ type: 'map' });
const sectionOf = m => (m.type === 'map' ? FREE : SECTIONS.get(m.section));

// One object of the script with its path ("" for the whole script) and its section. A member
// it lacks has the value its defaults give (the script's "defaults" for an object of "objects"
// and a field of its "Fields"); lists takes the defaults of the entries of its member lists by
// name.
const NONE = Object.freeze({});
// The defaults' members as a map, made once per defaults object: a member an entry lacks is
// looked up there, among the some hundred of the defaults, for every entry of its list.
const tables = new WeakMap();
function tableOf(defaults) {
  let table = tables.get(defaults);
  if (!table) tables.set(defaults, (table = new Map(Object.keys(defaults).map(k => [k, defaults[k]]))));
  return table;
}
// Per defaults and section, each member the section lists with its default (NO_DEFAULT where the
// defaults have none): a member is looked up once, for its contract and its default at a time.
const NO_DEFAULT = Symbol('no default');
const entries = new WeakMap();
function entriesOf(section, table) {
  if (section === FREE) return null;
  let bySection = entries.get(table);
  if (!bySection) entries.set(table, (bySection = new Map()));
  let known = bySection.get(section);
  if (!known) {
    known = new Map();
    for (const key of section.members.keys()) known.set(key, table.has(key) ? table.get(key) : NO_DEFAULT);
    bySection.set(section, known);
  }
  return known;
}
class Node {
  constructor(value, path, section, defaults = NONE, lists = NONE, table = tableOf(defaults), known = section === undefined ? null : entriesOf(section, table)) {
    this.value = value === null || value === undefined ? {} : value;
    this.path = path;
    this.section = section;
    this.defaults = defaults;
    this.table = table;
    this.entries = known;
    this.lists = lists;
    if (kindOf(this.value) !== 'object') throw new GenerationError(`${path || 'The generation script'} is not an object`);
  }
  // The whole script: its defaults apply to its objects and their fields.
  static script(value) {
    const root = new Node(value, '', SECTIONS.get(''));
    const defaults = root.obj('defaults');
    const object = defaults.obj('object').value, field = defaults.obj('field').value;
    root.lists = { objects: [object, { Fields: [field, NONE] }] };
    return root;
  }
  at(key) {
    return typeof key === 'number' ? `${this.path}[${key}]` : this.path ? `${this.path}.${key}` : key;
  }
  // The contract's entry of a member: a name the section does not list is refused.
  member(key) {
    if (this.section === FREE) return ANY_MEMBER;
    const m = this.section.members.get(key);
    if (m) return m;
    const where = this.section.name ? `the section ${this.section.name}` : 'the top of the script';
    throw new GenerationError(`The generator asks for ${this.at(key)}, a member that ${where} of the generation script does not have (its contract, contract.json, lists no "${key}")`);
  }
  // The default of a member the script lacks: the caller's, else the contract's when it is of
  // the type asked for ("string", "boolean", "number"), else none.
  dflt(key, given, type, none) {
    if (given !== undefined) return given;
    const d = this.member(key).default;
    return typeof d === type ? d : none;
  }
  raw(key) {
    let d;
    if (this.entries === null) {
      this.member(key);
      d = this.table.get(key);
    } else {
      d = this.entries.get(key);
      if (d === undefined) this.member(key);
      else if (d === NO_DEFAULT) d = undefined;
    }
    const v = Object.prototype.hasOwnProperty.call(this.value, key) ? this.value[key] : d;
    return v === null ? undefined : v;
  }
  has(key) {
    return this.raw(key) !== undefined;
  }
  fail(key, what) {
    throw new GenerationError(`${this.at(key)} is not ${what}`);
  }
  // A member object (empty when missing).
  obj(key) {
    const m = this.member(key);
    if (m.type !== 'object' && m.type !== 'map') throw new GenerationError(`The generator takes ${this.at(key)} as an object, which the contract says is a ${m.type}`);
    return new Node(this.raw(key), this.at(key), sectionOf(m));
  }
  // A member list of objects (empty when missing).
  list(key) {
    const m = this.member(key);
    if (m.type !== 'list' && m.type !== 'map') throw new GenerationError(`The generator takes ${this.at(key)} as a list of objects, which the contract says is a ${m.type}`);
    const v = this.raw(key);
    if (v === undefined) return [];
    if (!Array.isArray(v)) this.fail(key, 'a list');
    const [defaults, lists] = (Object.prototype.hasOwnProperty.call(this.lists, key) && this.lists[key]) || [NONE, NONE];
    const table = tableOf(defaults);
    const section = sectionOf(m);
    const at = this.at(key), known = section === undefined ? null : entriesOf(section, table);
    return v.map((e, i) => new Node(e, `${at}[${i}]`, section, defaults, lists, table, known));
  }
  // A text; numbers and true/false are taken as their text.
  text(key, dflt) {
    const v = this.raw(key);
    if (v === undefined) return this.dflt(key, dflt, 'string', '');
    if (!TEXT_TYPES.has(typeof v)) this.fail(key, 'a text');
    return String(v);
  }
  // A database name: a text without NUL, which no database and no quoting takes.
  name(key, dflt) {
    const v = this.text(key, dflt);
    if (v.includes('\u0000')) throw new GenerationError(`${this.at(key)} holds the character NUL`);
    return v;
  }
  // true/false, a number (0 false) or a text ("true", "1", "yes" true, other texts false).
  bool(key, dflt) {
    const v = this.raw(key);
    if (v === undefined) return this.dflt(key, dflt, 'boolean');
    if (typeof v === 'string') return /^(true|-?1|yes)$/i.test(v.trim());
    if (typeof v === 'number' || typeof v === 'boolean') return Boolean(v);
    return this.fail(key, 'true or false');
  }
  // A number, or a text that is one.
  num(key, dflt) {
    const v = this.raw(key);
    if (v === undefined || v === '') return this.dflt(key, dflt, 'number');
    const n = typeof v === 'number' ? v : typeof v === 'string' && v.trim() !== '' ? Number(v) : NaN;
    if (!Number.isFinite(n)) this.fail(key, 'a number');
    return n;
  }
  // Texts from a list or a comma text ("a, b").
  texts(key) {
    const v = this.raw(key);
    if (Array.isArray(v)) {
      return v.map((e, i) => {
        if (!LIST_TEXT_TYPES.has(typeof e)) throw new GenerationError(`${this.at(key)}[${i}] is not a text`);
        return String(e);
      });
    }
    return this.text(key).split(/[,;\r\n]+/).map(s => s.trim()).filter(Boolean);
  }
  // An object of texts by name, nested as deep as given: { name: text | { ... } }.
  tree(key, depth) {
    const node = this.obj(key);
    const r = {};
    for (const k of Object.keys(node.value)) {
      if (node.raw(k) === undefined) continue;
      if (depth > 0 && kindOf(node.raw(k)) === 'object') r[k] = node.tree(k, depth - 1);
      else r[k] = node.text(k);
    }
    return r;
  }
}

// A value of an option list, as the component escapes it: "&#38;", "&#61;", "&#44;" and
// "&#124;" give back "&", "=", "," and "|", in one pass so that no "&" given back starts
// another entity. Lists written before "&" was escaped read the same: their "&" starts no
// "&#38;".
const LIST_ENTITIES = { '&#38;': '&', '&#61;': '=', '&#44;': ',', '&#124;': '|' };
const unescapeListValue = t => String(t).replace(/&#(?:38|61|44|124);/g, e => LIST_ENTITIES[e]);

module.exports = { Node, GenerationError, unescapeListValue };
