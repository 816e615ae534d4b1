#!/usr/bin/env node
'use strict';
// The generator: node corvane.js <generation script>. Renders the template's files (its core's
// listed in its manifest.json, its features' in their modules: template.js) with Eta into the
// output folder, prints its progress as green "NN%" lines, lists every file it wrote in the log
// file, and on failure prints "Error: ..." and exits 1.
//
// The files are rendered by worker threads, as many as CORVANE_GENERATOR_WORKERS allows (one
// per core the process may use at most): each reads the script, builds the model and plans
// the same files itself, then takes the next file of the plan not yet taken (a shared counter)
// and hands what it renders to this thread, which writes it, prints the progress and writes
// the log. Without the variable a process that may use four cores or more has two workers,
// one with fewer: on two cores a second one, building the whole model again, made a site of
// 1,000 tables slower (4.8 s against 3.9 s) with 1.7 times the memory, while on four cores
// two made a site of 3,000 tables sooner (in 0.44 of the time dotnet ef's scaffold of its
// database took against 0.56 with one, the median of three runs each) with 1.6 times the
// memory. A worker's young generation is a small one, however node was started: a young
// generation four times as large, kept so that scavenges would copy the model less often, made
// a site of 3,000 tables slower (the same time in scavenges, spread over more memory than the
// caches hold). Its old generation starts at the size of the model.
const fs = require('fs');
const os = require('os');
const path = require('path');
const { Worker, isMainThread, parentPort, workerData } = require('worker_threads');

const green = pct => `\x1b[32m${pct}%\x1b[0m`;
// At most this many workers (CORVANE_GENERATOR_WORKERS, else 0: two from TWO_WORKERS_CORES
// cores on, else one), as each builds the whole model again; a script smaller than PER_WORKER
// bytes per worker gets fewer (a site of a few objects renders sooner than a second worker has
// built its model).
const WORKERS = Math.floor(Number(process.env.CORVANE_GENERATOR_WORKERS)) || 0;
const TWO_WORKERS_CORES = 4;
const PER_WORKER = 512 * 1024;
const YOUNG_GENERATION_MB = 48;
const OLD_GENERATION_PER_SCRIPT_BYTE = 32;
const MIN_OLD_GENERATION_MB = 64;
const MAX_OLD_GENERATION_MB = 2048;
const YIELD_EVERY = 64;
const BATCH_BYTES = 256 * 1024;
const PENDING = 1024;

// What a worker does: prepare the run, then render the files it takes from the shared counter
// and hand them to this thread, which writes them. post() gets the messages: { log, out } once
// the paths are known, { start: { total, lines } } before the first file, { files: [[job, path,
// content], ...] } to write, { error, at } on failure (at: the job, -1 before any). A rendered
// text is handed over as it is, and the writing thread encodes it as it writes it: this thread
// renders every file and is the one the run waits for, while the writing thread, idle for the
// most part, writes a text in one call with no bytes made for it in JavaScript.
//
// The writes (some 60 microseconds of open, write and close a file) are this thread's, so that
// the worker renders the next files meanwhile. What the worker handed over and this thread has
// not written yet is kept to PENDING files; a job that asks the output folder (whether a file
// to keep is there, a file to copy from it) first waits until all its files before are written.
async function work({ file, count, shared, index }, post) {
  const { GenerationError } = require('./reader');
  // [stop, next job, then per worker the files this thread has written (or passed by) of it]
  const state = new Int32Array(shared);
  const slot = 2 + index;
  let batch = [], bytes = 0, handed = 0;
  const flush = () => {
    if (!batch.length) return;
    post({ files: batch });
    handed += batch.length;
    batch = [];
    bytes = 0;
  };
  // Waits until at most `most` of the files handed over are still to be written.
  const settle = most => {
    flush();
    for (let done = Atomics.load(state, slot); handed - done > most && !Atomics.load(state, 0); done = Atomics.load(state, slot))
      Atomics.wait(state, slot, done, 100);
  };
  let at = -1;
  try {
    const run = prepare(file, (log, out) => post({ log, out }), () => settle(0));
    const { jobs } = run;
    post({ start: { total: jobs.length, lines: run.lines } });
    // Some hundred messages for the whole run at least, so that the percentages move as files
    // are written, and a message holds some hundred kilobytes at most.
    const step = Math.max(1, Math.floor(jobs.length / 100 / count));
    let since = 0;
    for (let j = Atomics.add(state, 1, 1); j < jobs.length; j = Atomics.add(state, 1, 1)) {
      if (Atomics.load(state, 0)) break;
      // Back to the event loop now and then: what a task keeps until its end is let go.
      if (++since === YIELD_EVERY) {
        since = 0;
        await new Promise(setImmediate);
      }
      at = j;
      const [target, render] = jobs[j];
      let content;
      try {
        content = render();
      } catch (e) {
        throw new GenerationError(`${path.relative(run.out, target)}: ${e.message}`);
      }
      // A file another step of the generation writes (the theme's styles) is only given a start.
      if (content === null) continue;
      batch.push([j, target, content]);
      bytes += content.length;
      if (batch.length >= step || bytes >= BATCH_BYTES) {
        flush();
        if (handed - Atomics.load(state, slot) > PENDING) settle(PENDING);
      }
    }
    flush();
  } catch (e) {
    Atomics.store(state, 0, 1);
    flush();
    post({ error: e instanceof GenerationError ? e.message : (e && e.stack) || String(e), at });
  }
}

// A file of an npm package the generator is installed with ("jquery/dist/jquery.min.js"): the
// client libraries a site gets are the pinned ones of basefolder/node/package.json.
function moduleFile(name) {
  const { GenerationError } = require('./reader');
  const m = /^((?:@[\w.-]+\/)?[\w.-]+)\/(.+)$/.exec(String(name));
  if (!m || m[2].split('/').includes('..')) throw new GenerationError(`The template names no package file "${name}".`);
  for (const folder of require.resolve.paths(m[1]) || []) {
    const root = path.join(folder, m[1]);
    const file = path.resolve(root, m[2]);
    if (file.startsWith(root + path.sep) && fs.existsSync(file)) return file;
  }
  throw new GenerationError(`The package file ${name} is not installed with the generator (npm ci in basefolder/node).`);
}

// Folders from the script may come with a trailing separator of either kind.
function folder(p) {
  return p ? path.resolve(String(p).replace(/[\\/]+$/, '') || '/') : '';
}

// A template's include passes the data it was given, or only the members it adds
// (include('/object/list/_page', { mode: 'add' })), which the include joins with `it`. Data that
// already holds all of `it` is passed as it is (no template assigns to its `it`). The included
// template is looked up once per including file and name.
function holdsAll(it, data) {
  for (const key in it) if (!Object.prototype.hasOwnProperty.call(data, key)) return false;
  if (Object.getOwnPropertySymbols(data).length) withSymbols.add(data);
  return true;
}
// A copy of the data with some more members, what { ...data, ...more } makes: the data's members
// in their order, one of `more` in the place of the data's member of its name, then the others
// of `more`. node's V8 gives an object that spreads one of many members a shape it cannot add a
// member to without a new one (some microseconds and kilobytes each, for every include of every
// page), so each set of members (the data's names, in their order, and those of `more`) has a
// function that makes the copy with one object literal of its names, and its copies share one
// shape. So templates pass only what they add, never a copy of `it` of their own. Data with
// symbols, which a literal of names does not copy, is spread: the model and its copies hold
// none, so only what a template passes whole in place of its `it` (and copies of that) is looked
// at for them.
// The data a template includes others with is the same for all its includes (the page's data,
// a field's): its names are read once, and the makers it was joined with are kept with it, each
// found again by the names a template adds (read without a list made of them).
const makers = new Map();
const withSymbols = new WeakSet();
const joined = new WeakMap();
function join(data, more) {
  if (withSymbols.has(data) || Object.getOwnPropertySymbols(more).length) {
    const copy = { ...data, ...more };
    withSymbols.add(copy);
    return copy;
  }
  let mine = joined.get(data);
  if (!mine) joined.set(data, (mine = { names: Object.keys(data), made: [] }));
  // for...in gives an object's names as Object.keys does, and those of its prototype after them:
  // Object.prototype has none.
  if (Object.getPrototypeOf(more) === Object.prototype) for (const m of mine.made) if (namesAre(more, m.added)) return m.make(data, more);
  const { names } = mine;
  const added = Object.keys(more);
  const key = added.length === 1 ? added[0] : added.join('\0');
  let known = makers.get(key);
  if (!known) makers.set(key, (known = []));
  let m = known.find(k => same(k.names, names) && same(k.added, added));
  if (!m) known.push((m = { names, added, make: maker(names, added) }));
  if (!mine.made.includes(m)) mine.made.push(m);
  return m.make(data, more);
}
function namesAre(more, names) {
  let i = 0;
  for (const n in more) if (n !== names[i++]) return false;
  return i === names.length;
}
function same(a, b) {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
  return true;
}
// Data with a member "__proto__" (which a literal takes as its prototype) is spread.
function maker(names, added) {
  if (names.includes('__proto__') || added.includes('__proto__')) return (data, more) => ({ ...data, ...more });
  const theirs = new Set(added);
  const all = names.concat(added.filter(n => !names.includes(n)));
  const member = n => `${JSON.stringify(n)}: ${theirs.has(n) ? 'more' : 'data'}[${JSON.stringify(n)}]`;
  return new Function('data', 'more', `return { ${all.map(member).join(', ')} };`);
}
const INCLUDE = 'let include = (__eta_t, __eta_d) => this.render(__eta_t, {...it, ...(__eta_d ?? {})}, options);';
const OWN_INCLUDE = 'let include = (__eta_t, __eta_d) => this.include(__eta_t, __eta_d === it || ' +
  '(__eta_d && this.holdsAll(it, __eta_d)) ? __eta_d : this.join(it, __eta_d ?? {}), options);';
// slot(name, data): the partials the features fill the page's slot with (template.js), each
// included with the data the page passes joined with the members the partial's feature adds.
const SLOT = 'let slot = (__eta_s, __eta_d) => this.slot(__eta_s, __eta_d, include, it);';
const includePlugin = {
  processFnString(fn) {
    if (!fn.includes(INCLUDE)) return fn;
    return unused(fn.replace(INCLUDE, OWN_INCLUDE + '\n' + SLOT));
  },
};
// Eta's function of a template makes its helpers anew at every call (include, slot, layout,
// capture, block, their async forms): some ten closures for each include of each page, most of
// which no template calls. A helper the template's code does not name is left out, and the end
// that renders a layout where the template names none (only layout() sets one).
const HELPERS = [
  ['include', OWN_INCLUDE],
  ['slot', SLOT],
  ['includeAsync', 'let includeAsync = (__eta_t, __eta_d) => this.renderAsync(__eta_t, {...it, ...(__eta_d ?? {})}, options);'],
  ['layout', 'function layout(path, data) {\n  __eta.layout = path;\n  __eta.layoutData = data;\n}'],
  ['output', 'function output(s){__eta.res+=s;}'],
  ['capture', "function capture(fn){const s=__eta.res;__eta.res='';try{fn();return __eta.res}finally{__eta.res=s;}}"],
  ['captureAsync', "async function captureAsync(fn){const s=__eta.res;__eta.res='';try{await fn();return __eta.res}finally{__eta.res=s;}}"],
  ['block', "function block(name,fn){if(__eta.layout){if(fn){__eta.blocks[name]=capture(fn);}return '';}const b=it.__blocks||{};if(name in b){return b[name];}return fn?capture(fn):'';}"],
  ['blockAsync', "async function blockAsync(name,fn){if(__eta.layout){if(fn){__eta.blocks[name]=await captureAsync(fn);}return '';}const b=it.__blocks||{};if(name in b){return b[name];}return fn?await captureAsync(fn):'';}"],
];
const STATE = 'let __eta = {res: "", e: this.config.escapeFunction, f: this.config.filterFunction, blocks: {}};';
const LAYOUT_END = 'if (__eta.layout) {\n  __eta.res = include (__eta.layout, {...it, body: __eta.res, ...__eta.layoutData, __blocks: __eta.blocks});\n}\n';
const named = (text, name) => new RegExp(`(?<![\\w$.])${name}(?![\\w$])`).test(text);
function unused(fn) {
  for (let cut = true; cut; ) {
    cut = false;
    if (fn.includes(LAYOUT_END) && !fn.includes('function layout(') && !fn.replace(LAYOUT_END, '').includes('__eta.layout')) {
      fn = fn.replace(LAYOUT_END, '');
      cut = true;
    }
    for (const [name, text] of HELPERS) {
      const at = fn.indexOf(text);
      if (at < 0 || named(fn.slice(0, at) + fn.slice(at + text.length), name)) continue;
      fn = fn.slice(0, at) + fn.slice(at + text.length);
      cut = true;
    }
  }
  // Its state is only the text made, unless the code names the escape, the filter or the blocks.
  const at = fn.indexOf(STATE);
  if (at >= 0 && !/__eta\.(e|f|blocks)\b|__eta\s*\[/.test(fn.slice(0, at) + fn.slice(at + STATE.length))) fn = fn.slice(0, at) + 'let __eta = {res: ""};' + fn.slice(at + STATE.length);
  return fn;
}
// Eta's render of an included template, its function and options kept for the next time: the
// options a template gets are its file (what its includes are resolved against) and async.
function fastIncludes(eta) {
  const known = new Map();
  eta.holdsAll = holdsAll;
  eta.join = join;
  eta.include = function (name, data, options) {
    const from = (options && options.filepath) || '';
    let names = known.get(from);
    if (!names) known.set(from, (names = new Map()));
    const hit = names.get(name);
    if (hit) return hit.fn.call(this, data, hit.options);
    const own = { ...options, async: false };
    own.filepath = this.resolvePath(name, own);
    const text = this.render(name, data, options);
    const fn = this.templatesSync.get(own.filepath);
    if (fn) names.set(name, { fn, options: own });
    return text;
  };
}

// Reads the script, builds the model and plans every file: { out, lines, jobs }, each job
// [output path, () => content, or null when the file is not to be written]. settle() returns
// once every file planned before is written: a job calls it before it looks into the output
// folder.
function prepare(file, onPaths, settle = () => {}) {
  const { Eta } = require('eta');
  const { build, paths, GenerationError } = require('./model');
  const templateFiles = require('./template');
  const { readJson } = templateFiles;
  const script = readJson(file, 'generation script');
  const p = paths(script);
  const out = folder(p.output);
  if (!out) throw new GenerationError('The generation script names no output folder.');
  onPaths(p.log ? path.resolve(p.log) : path.join(out, 'Corvane.log'), out);
  const templates = folder(p.template || process.env.CORVANE_TEMPLATE_FOLDER);
  const template = templateFiles.read(templates);
  const { manifest } = template;
  // The object pages the template has; which of them an object gets, the script's plan says.
  // The template's own English phrases: what a page shows for a phrase no language file has.
  const phrases = manifest.phrases ? readJson(path.join(templates, String(manifest.phrases)), 'template phrases') : {};
  const model = build(script, template.pages, phrases);

  const eta = new Eta({ views: templates, autoEscape: false, autoTrim: false, cache: true, plugins: [includePlugin] });
  fastIncludes(eta);
  eta.slot = function (name, data, include, it) {
    const parts = template.slots.get(name);
    if (!parts) return '';
    let text = '';
    for (const [partial, more] of parts) text += include(partial, more ? (data ? { ...data, ...more } : more) : data || it);
    return text;
  };
  // A site renders every object page of the template for each of its objects: each text is
  // compiled once and each include's path resolved once, not again per object.
  const compiled = new Map();
  const compile = text => {
    let fn = compiled.get(text);
    if (!fn) compiled.set(text, (fn = eta.compile(text)));
    return fn;
  };
  const render = (text, data) => eta.render(compile(text), data);
  const resolvePath = eta.resolvePath;
  const resolved = new Map();
  eta.resolvePath = function (name, options) {
    const from = (options && options.filepath) || '';
    let names = resolved.get(from);
    if (!names) resolved.set(from, (names = new Map()));
    let file = names.get(name);
    if (file === undefined) names.set(name, (file = resolvePath.call(this, name, options)));
    return file;
  };
  const sources = new Map();
  const source = name => {
    let text = sources.get(name);
    if (text !== undefined) return text;
    const file = path.join(templates, name);
    if (!file.startsWith(templates + path.sep)) throw new GenerationError(`Template ${name} lies outside the template.`);
    sources.set(name, (text = fs.readFileSync(file, 'utf8')));
    return text;
  };
  // A file copied from the output folder is read as the files before it left it.
  const read = from => {
    if (path.resolve(from).startsWith(out + path.sep)) settle();
    return fs.readFileSync(from);
  };
  const jobs = [];
  // The data of a page is made when it is rendered, not held for the whole run; an output
  // name is rendered with one object whose page is set for it.
  const names = { ...model, obj: null, page: null };
  const plan = (entry, obj, page) => {
    // A file only some sites need names the model's flag that asks for it.
    if (entry.when && !model[entry.when]) return;
    names.obj = obj;
    names.page = page;
    const rel = render(entry.output, names).trim();
    const target = path.resolve(out, rel);
    if (!target.startsWith(out + path.sep)) throw new GenerationError(`Output ${rel} lies outside the output folder.`);
    // A file another step of the generation writes (the theme's styles) is only given a start:
    // asked when it is written, by the one worker that writes it.
    const keep = entry.keep ? () => (settle(), fs.existsSync(target)) : () => false;
    if (entry.copy) jobs.push([target, () => (keep() ? null : read(path.join(templates, entry.copy)))]);
    else if (entry.module) jobs.push([target, () => (keep() ? null : read(moduleFile(entry.module)))]);
    else jobs.push([target, () => (keep() ? null : render(source(entry.template), join(model, { obj, page })))]);
  };
  for (const entry of template.project) plan(entry, null, null);
  // Per object its files that belong to no page (its record class), and the pages the plan
  // lists as written, each under the name the plan gives it.
  // A page a feature makes several of for an object (a report's charts) comes in its pageSets.
  for (const obj of model.objects)
    for (const entry of template.object) {
      if (entry.page && obj.pageSets && obj.pageSets[entry.page]) {
        for (const page of obj.pageSets[entry.page]) if (page.written) plan(entry, obj, page);
        continue;
      }
      const page = entry.page ? obj.pages[entry.page] : null;
      if (!entry.page || (page && page.written)) plan(entry, obj, page);
    }

  // Files the features copy as they are (the project's scripts, an extension's main file).
  for (const c of model.copies || []) {
    const target = path.resolve(out, c.to);
    if (!target.startsWith(out + path.sep)) throw new GenerationError(`Output ${c.to} lies outside the output folder.`);
    jobs.push([target, () => read(c.from)]);
  }
  const lines = [`Generating ${model.objects.length} object(s) into ${out}`, ...model.skipped.map(l => `Warning: ${l}`)];
  return { out, lines, jobs };
}

// Removes a file whose write failed after it was opened; a failure to remove it is said.
function removePartial(file) {
  try {
    fs.unlinkSync(file);
  } catch (e) {
    if (e.code !== 'ENOENT') console.error(`Error: cannot remove the partly written ${file}: ${e.message}`);
  }
}

function scriptSize(file) {
  try {
    return fs.statSync(file).size;
  } catch (e) {
    return 0; // The worker says why it cannot read it.
  }
}

function workers(size) {
  const cores = typeof os.availableParallelism === 'function' ? os.availableParallelism() : os.cpus().length;
  const most = Math.max(1, WORKERS || (cores >= TWO_WORKERS_CORES ? 2 : 1));
  return Math.max(1, Math.min(most, cores, Math.ceil(size / PER_WORKER)));
}

// Starts the workers and answers the exit code once all have ended.
function main(argv) {
  if (argv.length < 1) {
    console.error('Error: usage: corvane.js <generation script>');
    return Promise.resolve(1);
  }
  const file = argv[0];
  const size = scriptSize(file);
  const count = workers(size);
  // The model stays for the whole run: the workers' old generation starts large enough for it,
  // so that no full collection marks it again and again while it is built.
  const oldMb = Math.min(MAX_OLD_GENERATION_MB, Math.ceil((size * OLD_GENERATION_PER_SCRIPT_BYTE) / 2 ** 20));
  if (oldMb > MIN_OLD_GENERATION_MB) require('v8').setFlagsFromString(`--initial-old-space-size=${oldMb}`);
  const shared = new SharedArrayBuffer(4 * (2 + count));
  let logFile = '', out = '', total = 0, started = false, shown = -1;
  const written = [], errors = [];
  return new Promise(resolve => {
    let running = count;
    const finish = () => {
      let code = 0;
      if (errors.length) {
        // The first failure in the plan's order; all workers fail alike before the first file.
        errors.sort((a, b) => a.at - b.at);
        console.error('Error: ' + errors[0].error);
        code = 1;
      } else {
        console.log(`Generated ${written.length} file(s).`);
      }
      // Whatever was written is listed, in the plan's order, also after a failure, so that
      // clearing finds it.
      if (logFile) {
        written.sort((a, b) => a[0] - b[0]);
        try {
          fs.mkdirSync(path.dirname(logFile), { recursive: true });
          fs.writeFileSync(logFile, '\uFEFF' + written.map(f => f[1] + '\n').join(''), 'utf8');
        } catch (e) {
          if (e && e.syscall === 'write') removePartial(logFile);
          console.error(`Error: cannot write ${logFile}: ${e.message}`);
          code = 1;
        }
      }
      resolve(code);
    };
    const state = new Int32Array(shared);
    const made = new Set();
    // After a file cannot be written, none after it is: the run stops as at a failed render.
    let failed = false;
    const write = ([j, target, content]) => {
      try {
        const dir = path.dirname(target);
        if (!made.has(dir)) {
          fs.mkdirSync(dir, { recursive: true });
          made.add(dir);
        }
        fs.writeFileSync(target, content);
      } catch (e) {
        failed = true;
        Atomics.store(state, 0, 1);
        // What a write that failed halfway (a full disk) left is no file of the site.
        if (e && e.code && e.syscall === 'write') removePartial(target);
        errors.push({ error: e && e.code ? `cannot write ${target}: ${e.message}` : (e && e.stack) || String(e), at: j });
        return;
      }
      written.push([j, target]);
      const pct = Math.floor((written.length * 100) / total);
      if (pct !== shown) {
        console.log(`${green(pct)} ${path.relative(out, target)}`);
        shown = pct;
      }
    };
    const receive = (m, index) => {
      if (m.log !== undefined) {
        logFile = m.log;
        out = m.out;
      } else if (m.start) {
        if (started) return;
        started = true;
        total = m.start.total;
        for (const line of m.start.lines) console.log(line);
      } else if (m.files) {
        for (const f of m.files) if (!failed) write(f);
        Atomics.add(state, 2 + index, m.files.length);
        Atomics.notify(state, 2 + index);
      } else if (m.error !== undefined) {
        errors.push(m);
      }
    };
    for (let index = 0; index < count; index++) {
      const worker = new Worker(__filename, {
        workerData: { file, count, shared, index },
        resourceLimits: { maxYoungGenerationSizeMb: YOUNG_GENERATION_MB },
      });
      worker.on('message', m => receive(m, index));
      worker.on('error', e => {
        Atomics.store(state, 0, 1);
        errors.push({ error: (e && e.stack) || String(e), at: -1 });
      });
      worker.on('exit', () => {
        if (--running === 0) finish();
      });
    }
  });
}

if (!isMainThread && workerData && workerData.shared) work(workerData, m => parentPort.postMessage(m));
else if (require.main === module) main(process.argv.slice(2)).then(code => { process.exitCode = code || process.exitCode || 0; });
module.exports = { main };
