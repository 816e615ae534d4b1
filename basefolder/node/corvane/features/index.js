'use strict';
// The site's features, each in a module of its own, in the order the model applies them. A
// feature may take part at three points: field(field, node, d) for each field as it is read,
// object(obj, node, ctx) for each object once its fields and page plan are known, and
// site(model, ctx) once all objects are. `pages` names the page ids of the plan whose templates
// render the feature's partials (site/template/object/<feature>/); the plan in the script alone
// decides which of those pages an object has.
const FEATURES = [
  'captions', 'menu', 'list', 'lookups', 'controls', 'search', 'exports', 'security', 'reports',
  'charts', 'masterdetail', 'codepoints',
].map(name => ({ name, ...require('./' + name) }));

const each = (hook, ...args) => {
  for (const f of FEATURES) if (f[hook]) f[hook](...args);
};

module.exports = {
  FEATURES,
  field: (field, node, d) => each('field', field, node, d),
  object: (obj, node, ctx) => each('object', obj, node, ctx),
  site: (model, ctx) => each('site', model, ctx),
};
