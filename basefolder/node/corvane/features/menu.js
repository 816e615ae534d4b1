'use strict';
// The menu: the project's shown menu items, each captioned in every language, and shown only to
// the visitors it is for.

// Where an item that is no custom URL points: a generated object's list page, else what another
// feature resolves its Url to. A target is { href, table, right }: the item shows to those who
// have that right (a name of security's RIGHTS, "list" when none is given) on that table. A
// feature adds its resolver when its module loads: require('./menu').targets.push((url, model,
// script) => target or null).
const targets = [
  (url, model) => {
    const obj = model.objects.find(o => o.href && o.name.toLowerCase() === url.toLowerCase());
    return obj ? { href: obj.href, obj, table: obj.name } : null;
  },
];

// Icon classes ("fa-solid fa-user"): class characters only, else none.
const iconOf = text => (/^[A-Za-z0-9_ -]*$/.test(text) ? text.trim().replace(/\s+/g, ' ') : '');

// The menu of the site: the project's shown menu items as a tree, each pointing to a target or,
// for custom URLs, to a web address of a safe scheme. Group items are titles.
function menuTree(script, model) {
  const items = script.list('menu').filter(m => m.bool('Show', true))
    .sort((a, b) => a.num('DisplayOrder', 0) - b.num('DisplayOrder', 0));
  const target = m => {
    const url = m.text('Url').trim();
    // An http(s) address, a path on the site, or a relative one: no other scheme and no "//host".
    if (m.bool('CustomUrl', false)) return /^(https?:\/\/\S+|\/(?![\/\\])\S*|(?![\/\\])[^:\s]+)$/i.test(url) ? { href: url } : null;
    for (const resolve of targets) {
      const t = url && resolve(url, model, script);
      if (t) return t;
    }
    return null;
  };
  const placed = new Set();
  const children = parent => items.filter(m => m.num('ParentId', -1) === parent && !placed.has(m)).map(m => {
    placed.add(m);
    const node = {
      id: m.text('Id'), text: m.text('Text'), group: m.bool('Group', false), link: target(m),
      icon: iconOf(m.text('IconClass')),
      navbar: m.bool('Navbar', false) && m.num('ParentId', -1) === -1,
      // Items of custom URLs (and imported ones) are open to anonymous visitors by their bit 8.
      anonymous: (m.num('Anonymous', 0) & 8) !== 0,
    };
    node.children = node.id !== '' ? children(m.num('Id', NaN)) : [];
    return node;
  }).filter(n => n.link || n.children.length);
  return children(-1);
}

// With security, the C# condition that shows an item ('' where it always shows), on the
// visitor's rights in "menuRights": an item of a table needs the right on it, an item of an
// address a login unless it is open to anonymous visitors, a group title one shown child.
function guard(model, n) {
  const s = model.security;
  if (!s || !s.enabled) return '';
  if (n.guard !== undefined) return n.guard;
  if (n.link && n.link.table) {
    const right = n.link.right || 'list';
    return `menuRights.Can(${model.cs(n.link.table)}, Right.${right[0].toUpperCase() + right.slice(1)})`;
  }
  if (n.link) return n.anonymous ? '' : 'menuRights.LoggedIn';
  const inner = n.children.map(c => guard(model, c));
  return inner.includes('') ? '' : inner.map(c => `(${c})`).join(' || ');
}

// Another feature's item after the project's (a report or chart page the plan has): { id, text,
// href, table, right, icon, navbar, parent (an item id, else the root) }; captioned and guarded
// as the project's items are. Call it from the feature's site hook.
function addItem(model, ctx, item) {
  const node = {
    id: String(item.id), text: item.text, group: false, icon: iconOf(item.icon || ''), navbar: Boolean(item.navbar) && item.parent === undefined,
    link: { href: item.href, table: item.table, right: item.right }, anonymous: false, children: [],
  };
  node.captionKey = ctx.caption('m:' + node.id, node.text, ['menu', node.id], 'MenuText');
  const find = nodes => nodes.reduce((hit, n) => hit || (n.id === String(item.parent) ? n : find(n.children)), null);
  const parent = item.parent === undefined ? null : find([...model.menu, ...model.navbar]);
  (parent ? parent.children : node.navbar ? model.navbar : model.menu).push(node);
  return node;
}

// Root items marked for the navbar stand in the top bar (with their children as a dropdown), the
// others in the side menu.
function site(model, ctx) {
  const tree = menuTree(ctx.script, model);
  model.menu = tree.filter(n => !n.navbar);
  model.navbar = tree.filter(n => n.navbar);
  const walk = nodes => nodes.forEach(n => {
    const base = n.link && n.link.chart ? n.link.chart.caption : n.link && n.link.obj ? n.link.obj.caption : n.id;
    n.captionKey = ctx.caption('m:' + n.id, n.text || base, ['menu', n.id], 'MenuText');
    walk(n.children);
  });
  walk(tree);
  model.menuGuard = n => guard(model, n);
  // Without items of its own the menu lists the objects, each to those who may list it.
  model.menuObjects = () => model.objects.filter(o => o.href).map(o => ({ obj: o, guard: guard(model, { link: { table: o.name }, children: [] }) }));
  // Every condition an item of the menus shows on, each once: a menu is rendered once per
  // language and outcome of these (Menu.cs), while the conditions are asked on every request.
  // Asked when the site's files are written, after every feature added its items.
  model.menuConditions = () => {
    const found = new Set();
    const walk = nodes => nodes.forEach(n => {
      // A group title shows on its children's conditions, which are listed themselves.
      const cond = n.link || n.guard !== undefined ? guard(model, n) : '';
      if (cond) found.add(cond);
      walk(n.children);
    });
    walk(model.menu);
    walk(model.navbar);
    model.menuObjects().forEach(o => o.guard && found.add(o.guard));
    return [...found];
  };
}

// The files the feature writes and the slots of the pages it fills (template.js).
const outputs = {
  project: [
    { template: 'project/menu/Menu.cs.eta', output: 'Data/Menu.cs' },
    { template: 'project/menu/MenuRights.cs.eta', output: 'Data/MenuRights.cs' },
    { template: 'project/menu/_Menu.cshtml.eta', output: 'Pages/Shared/_Menu.cshtml' },
    { template: 'project/menu/_Navbar.cshtml.eta', output: 'Pages/Shared/_Navbar.cshtml' },
  ],
  object: [],
};
const slots = {};

module.exports = { order: 20, outputs, slots, site, targets, addItem };
