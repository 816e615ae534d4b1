'use strict';
// The menu: the project's shown menu items, each captioned in every language.

// The menu of the site: the project's shown menu items as a tree, each pointing to a generated
// object (Url names it) or, for custom URLs, to a web address of a safe scheme. Group items are
// titles. Without shown items the menu lists the objects.
function menuTree(script, objects) {
  const chartsInMenu = script.obj('project').bool('ChartsInMenu', true);
  const charts = objects.flatMap(obj => (obj.charts || []).map(chart => ({ obj, chart })));
  const items = script.list('menu').filter(m => m.bool('Show', true))
    .sort((a, b) => a.num('DisplayOrder', 0) - b.num('DisplayOrder', 0));
  const target = m => {
    const url = m.text('Url').trim();
    // An http(s) address, a path on the site, or a relative one: no other scheme and no "//host".
    if (m.bool('CustomUrl', false)) return /^(https?:\/\/\S+|\/(?![\/\\])\S*|(?![\/\\])[^:\s]+)$/i.test(url) ? { href: url } : null;
    const obj = objects.find(o => o.href && o.name.toLowerCase() === url.toLowerCase());
    if (obj) return { href: obj.href, obj };
    // A report's chart: "report|chart", shown while the project puts charts in the menu.
    const chart = chartsInMenu && charts.find(c => `${c.obj.name}|${c.chart.name}`.toLowerCase() === url.toLowerCase());
    return chart ? { href: '~' + chart.chart.path, obj: chart.obj, chart: chart.chart } : null;
  };
  const placed = new Set();
  const children = parent => items.filter(m => m.num('ParentId', -1) === parent && !placed.has(m)).map(m => {
    placed.add(m);
    const node = {
      id: m.text('Id'), text: m.text('Text'), group: m.bool('Group', false), link: target(m),
      // Icon classes ("fa-solid fa-user"): class characters only, else none.
      icon: /^[A-Za-z0-9_ -]*$/.test(m.text('IconClass')) ? m.text('IconClass').trim().replace(/\s+/g, ' ') : '',
      navbar: m.bool('Navbar', false) && m.num('ParentId', -1) === -1,
      // What the security feature decides the item by: its anonymous bits and its own text.
      anonymous: m.num('Anonymous', 0), security: m.text('Security'),
    };
    node.children = node.id !== '' ? children(m.num('Id', NaN)) : [];
    return node;
  }).filter(n => n.link || n.children.length);
  return children(-1);
}

// Root items marked for the navbar stand in the top bar (with their children as a dropdown),
// the others in the side menu. Security may set model.menuGuard(node) to a C# condition that
// shows an item only to those it is for (its anonymous bits); without it every item shows.
function site(model, ctx) {
  const tree = menuTree(ctx.script, model.objects);
  model.menu = tree.filter(n => !n.navbar);
  model.navbar = tree.filter(n => n.navbar);
  const walk = nodes => nodes.forEach(n => {
    const base = n.link && n.link.chart ? n.link.chart.caption : n.link && n.link.obj ? n.link.obj.caption : n.id;
    n.captionKey = ctx.caption('m:' + n.id, n.text || base, ['menu', n.id], 'MenuText');
    walk(n.children);
  });
  walk(tree);
}

module.exports = { pages: [], site };
