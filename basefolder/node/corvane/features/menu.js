'use strict';
// The menu: the project's shown menu items, each captioned in every language.

// The menu of the site: the project's shown menu items as a tree, each pointing to a generated
// object (Url names it) or, for custom URLs, to a web address of a safe scheme. Group items are
// titles. Without shown items the menu lists the objects.
function menuTree(script, objects) {
  const items = script.list('menu').filter(m => m.bool('Show', true))
    .sort((a, b) => a.num('DisplayOrder', 0) - b.num('DisplayOrder', 0));
  const target = m => {
    const url = m.text('Url').trim();
    // An http(s) address, a path on the site, or a relative one: no other scheme and no "//host".
    if (m.bool('CustomUrl', false)) return /^(https?:\/\/\S+|\/(?![\/\\])\S*|(?![\/\\])[^:\s]+)$/i.test(url) ? { href: url } : null;
    const obj = objects.find(o => o.href && o.name.toLowerCase() === url.toLowerCase());
    return obj ? { href: obj.href, obj } : null;
  };
  const placed = new Set();
  const children = parent => items.filter(m => m.num('ParentId', -1) === parent && !placed.has(m)).map(m => {
    placed.add(m);
    const node = { id: m.text('Id'), text: m.text('Text'), group: m.bool('Group', false), link: target(m) };
    node.children = node.id !== '' ? children(m.num('Id', NaN)) : [];
    return node;
  }).filter(n => n.link || n.children.length);
  return children(-1);
}

function site(model, ctx) {
  model.menu = menuTree(ctx.script, model.objects);
  const walk = nodes => nodes.forEach(n => {
    n.captionKey = ctx.caption('m:' + n.id, n.text || (n.link && n.link.obj ? n.link.obj.caption : n.id), ['menu', n.id], 'MenuText');
    walk(n.children);
  });
  walk(model.menu);
}

module.exports = { pages: [], site };
