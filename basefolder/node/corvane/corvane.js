#!/usr/bin/env node
'use strict';
// The generator: node corvane.js <generation script>. Renders the template's files (listed in
// its manifest.json) with Eta into the output folder, prints its progress as green "NN%" lines,
// lists every file it wrote in the log file, and on failure prints "Error: ..." and exits 1.
const fs = require('fs');
const path = require('path');
const { Eta } = require('eta');
const { build, paths, GenerationError } = require('./model');

const green = pct => `\x1b[32m${pct}%\x1b[0m`;

function readJson(file, what) {
  let textOf;
  try {
    textOf = fs.readFileSync(file, 'utf8');
  } catch (e) {
    throw new GenerationError(`Cannot read the ${what} ${file}: ${e.code || e.message}`);
  }
  try {
    return JSON.parse(textOf.replace(/^\uFEFF/, ''));
  } catch (e) {
    throw new GenerationError(`The ${what} ${file} is not valid JSON: ${e.message}`);
  }
}

// A file of an npm package the generator is installed with ("jquery/dist/jquery.min.js"): the
// client libraries a site gets are the pinned ones of basefolder/node/package.json.
function moduleFile(name) {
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

function main(argv) {
  const written = [];
  let logFile = '';
  try {
    if (argv.length < 1) throw new GenerationError('usage: corvane.js <generation script>');
    const script = readJson(argv[0], 'generation script');
    const p = paths(script);
    const out = folder(p.output);
    if (!out) throw new GenerationError('The generation script names no output folder.');
    logFile = p.log ? path.resolve(p.log) : path.join(out, 'Corvane.log');
    const templates = folder(p.template || process.env.CORVANE_TEMPLATE_FOLDER);
    if (!templates || !fs.existsSync(path.join(templates, 'manifest.json')))
      throw new GenerationError(`The template folder ${templates || '(none)'} holds no manifest.json.`);
    const manifest = readJson(path.join(templates, 'manifest.json'), 'template manifest');
    if (!Array.isArray(manifest.project) || !Array.isArray(manifest.object))
      throw new GenerationError(`The template manifest ${path.join(templates, 'manifest.json')} lists no project and object files.`);
    // The object pages the template has; which of them an object gets, the script's plan says.
    // The template's own English phrases: what a page shows for a phrase no language file has.
    const phrases = manifest.phrases ? readJson(path.join(templates, String(manifest.phrases)), 'template phrases') : {};
    const model = build(script, new Set(manifest.object.map(e => e.page).filter(Boolean)), phrases);

    const eta = new Eta({ views: templates, autoEscape: false, autoTrim: false, cache: true });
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
      const key = `${(options && options.filepath) || ''}\0${name}`;
      let file = resolved.get(key);
      if (file === undefined) resolved.set(key, (file = resolvePath.call(this, name, options)));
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
    // Every file to write: [output path, () => content].
    const jobs = [];
    const plan = (entry, data) => {
      // A file only some sites need names the model's flag that asks for it.
      if (entry.when && !data[entry.when]) return;
      const rel = render(entry.output, data).trim();
      const target = path.resolve(out, rel);
      if (!target.startsWith(out + path.sep)) throw new GenerationError(`Output ${rel} lies outside the output folder.`);
      // A file another step of the generation writes (the theme's styles) is only given a start.
      if (entry.keep && fs.existsSync(target)) return;
      if (entry.copy) jobs.push([target, () => fs.readFileSync(path.join(templates, entry.copy))]);
      else if (entry.module) jobs.push([target, () => fs.readFileSync(moduleFile(entry.module))]);
      else jobs.push([target, () => render(source(entry.template), data)]);
    };
    for (const entry of manifest.project) plan(entry, { ...model, obj: null, page: null });
    // Per object its files that belong to no page (its record class), and the pages the plan
    // lists as written, each under the name the plan gives it.
    // A page a feature makes several of for an object (a report's charts) comes in its pageSets.
    for (const obj of model.objects)
      for (const entry of manifest.object) {
        if (entry.page && obj.pageSets && obj.pageSets[entry.page]) {
          for (const page of obj.pageSets[entry.page]) if (page.written) plan(entry, { ...model, obj, page });
          continue;
        }
        const page = entry.page ? obj.pages[entry.page] : null;
        if (!entry.page || (page && page.written)) plan(entry, { ...model, obj, page });
      }

    // Files the features copy as they are (the project's scripts, an extension's main file).
    for (const c of model.copies || []) {
      const target = path.resolve(out, c.to);
      if (!target.startsWith(out + path.sep)) throw new GenerationError(`Output ${c.to} lies outside the output folder.`);
      jobs.push([target, () => fs.readFileSync(c.from)]);
    }
    console.log(`Generating ${model.objects.length} object(s) into ${out}`);
    for (const line of model.skipped) console.log(`Warning: ${line}`);
    let shown = -1;
    const made = new Set();
    jobs.forEach(([target, render], i) => {
      let content;
      try {
        content = render();
      } catch (e) {
        throw new GenerationError(`${path.relative(out, target)}: ${e.message}`);
      }
      const dir = path.dirname(target);
      if (!made.has(dir)) {
        fs.mkdirSync(dir, { recursive: true });
        made.add(dir);
      }
      fs.writeFileSync(target, content);
      written.push(target);
      const pct = Math.floor(((i + 1) * 100) / jobs.length);
      if (pct !== shown) {
        console.log(`${green(pct)} ${path.relative(out, target)}`);
        shown = pct;
      }
    });
    console.log(`Generated ${written.length} file(s).`);
    return 0;
  } catch (e) {
    console.error('Error: ' + (e instanceof GenerationError ? e.message : (e && e.stack) || String(e)));
    return 1;
  } finally {
    // Whatever was written is listed, also after a failure, so that clearing finds it.
    if (logFile) {
      try {
        fs.mkdirSync(path.dirname(logFile), { recursive: true });
        fs.writeFileSync(logFile, '\uFEFF' + written.map(f => f + '\n').join(''), 'utf8');
      } catch (e) {
        console.error(`Error: cannot write ${logFile}: ${e.message}`);
        process.exitCode = 1;
      }
    }
  }
}

if (require.main === module) process.exitCode = main(process.argv.slice(2)) || process.exitCode || 0;
module.exports = { main };
