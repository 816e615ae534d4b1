'use strict';
// The site's features, each in a module of its own, in the order the model applies them. A
// feature may take part at three points: field(field, node, d) for each field as it is read,
// object(obj, node, ctx) for each object once its fields and page plan are known, and
// site(model, ctx) once all objects are. `outputs` lists the files the feature writes and `slots`
// the places of the pages it fills with its partials (template.js); its templates live in
// site/template/object/<feature>/ and site/template/project/<feature>/. The plan in the script
// alone decides which pages an object has.
// Every module of this folder is a feature, in the order its `order` gives (captions 10, menu
// 20, list 30, lookups 40, controls 50, search 60, exports 70, security 80, reports 90, charts
// 100, master/detail 110, code points 120): a new feature takes the place between those it
// follows and those that build on it.
const fs = require('fs');
const FEATURES = fs.readdirSync(__dirname)
  .filter(file => file.endsWith('.js') && file !== 'index.js')
  .map(file => ({ name: file.slice(0, -3), ...require('./' + file) }))
  .sort((a, b) => a.order - b.order);
for (const f of FEATURES)
  if (!Number.isFinite(f.order) || FEATURES.some(g => g !== f && g.order === f.order))
    throw new Error(`The site feature ${f.name} needs an order of its own.`);

// Each hook's functions in the features' order: field() runs for every field of a site.
const hooks = hook => FEATURES.filter(f => f[hook]).map(f => f[hook]);
const FIELD = hooks('field'), OBJECT = hooks('object'), SITE = hooks('site');

module.exports = {
  FEATURES,
  field: (field, node, d) => {
    for (const fn of FIELD) fn(field, node, d);
  },
  object: (obj, node, ctx) => {
    for (const fn of OBJECT) fn(obj, node, ctx);
  },
  site: (model, ctx) => {
    for (const fn of SITE) fn(model, ctx);
  },
};
