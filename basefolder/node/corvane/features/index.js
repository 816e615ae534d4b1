'use strict';
// The site's features, each in a module of its own, in the order the model applies them. A
// feature may take part at three points: field(field, node, d) for each field as it is read,
// object(obj, node, ctx) for each object once its fields and page plan are known, and
// site(model, ctx) once all objects are. `outputs` lists the files the feature writes and `slots`
// the places of the pages it fills with its partials (template.js); its templates live in
// site/template/object/<feature>/ and site/template/project/<feature>/. The plan in the script
// alone decides which pages an object has.
const FEATURES = [
  'captions', 'menu', 'list', 'lookups', 'controls', 'search', 'exports', 'security', 'reports',
  'charts', 'masterdetail', 'codepoints',
].map(name => ({ name, ...require('./' + name) }));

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
