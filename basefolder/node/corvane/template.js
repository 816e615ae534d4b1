'use strict';
// The template's files and the slots of its pages. The template's manifest.json lists the files
// of its core (the project's pages, settings and shared code); each site feature declares its own
// in its module (features/<feature>.js):
//
//   outputs: { project: [entry, ...], object: [entry, ...] }, entries as the manifest's
//   slots: { 'edit.post': partial, ... }
//
// A slot is a named place of a page (its name the page's and the place's, "list.toolbar"), which
// the page renders with slot('list.toolbar'): every feature's partials for it, in the features'
// order. A partial is its template's name ('/object/exports/_toolbar'), [name, data] with the
// members it adds to the page's data, or a list of these. A feature takes part in a template that
// holds its folder (object/<feature>/ or project/<feature>/): a template of its own that has none
// of them gets only its manifest's files.
const fs = require('fs');
const path = require('path');
const { GenerationError } = require('./reader');
const { FEATURES } = require('./features');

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

// A slot's partials as [template, data] (data undefined where the partial adds nothing).
const isData = v => v !== null && typeof v === 'object' && !Array.isArray(v);
function partials(feature, slot, value) {
  const one = v => {
    if (typeof v === 'string') return [v, undefined];
    if (Array.isArray(v) && v.length === 2 && typeof v[0] === 'string' && isData(v[1])) return [v[0], v[1]];
    throw new GenerationError(`The feature ${feature} fills the slot ${slot} with no partial.`);
  };
  if (typeof value === 'string' || (Array.isArray(value) && value.length === 2 && isData(value[1]))) return [one(value)];
  if (!Array.isArray(value) || !value.length) return [one(value)];
  return value.map(one);
}

// The template in `folder`: { manifest, project, object, slots, pages }; project and object are
// the entries of its files (the core's, then each feature's in the features' order), slots the
// partials of each slot by its name, pages the ids of the object pages it has.
function read(folder) {
  const file = path.join(folder, 'manifest.json');
  if (!folder || !fs.existsSync(file)) throw new GenerationError(`The template folder ${folder || '(none)'} holds no manifest.json.`);
  const manifest = readJson(file, 'template manifest');
  if (!Array.isArray(manifest.project) || !Array.isArray(manifest.object))
    throw new GenerationError(`The template manifest ${file} lists no project and object files.`);
  const has = name => ['object', 'project'].some(top => fs.existsSync(path.join(folder, top, name)));
  const features = FEATURES.filter(f => has(f.name));
  const outputs = (f, part) => (f.outputs && f.outputs[part]) || [];
  const slots = new Map();
  for (const f of features)
    for (const [name, value] of Object.entries(f.slots || {})) {
      if (!slots.has(name)) slots.set(name, []);
      slots.get(name).push(...partials(f.name, name, value));
    }
  const object = [...manifest.object, ...features.flatMap(f => outputs(f, 'object'))];
  return {
    manifest,
    project: [...manifest.project, ...features.flatMap(f => outputs(f, 'project'))],
    object,
    slots,
    pages: new Set(object.map(e => e.page).filter(Boolean)),
  };
}

module.exports = { read, readJson };
