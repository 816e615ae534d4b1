'use strict';
const { levelList } = require('./security');
// The menu: the project's shown menu items, each captioned in every language, and shown only to
// the visitors it is for.

// Where an item that is no custom URL points: a generated object's list page, else what another
// feature resolves its Url to. A target is { href, table, right }: the item shows to those who
// have that right (a name of security's RIGHTS, "list" when none is given) on that table. A
// feature adds its resolver when its module loads: require('./menu').targets.push((url, model,
// script) => target or null).
const targets = [
  (url, model) => {
    const obj = listed(model).get(url.toLowerCase());
    return obj ? { href: obj.href, obj, table: obj.name } : null;
  },
];
// The objects that have a page to link to, by lower-cased name (the first of a name), made once
// per model when the menu is made: after every object's pages are known.
const byName = new WeakMap();
function listed(model) {
  let named = byName.get(model);
  if (!named) {
    byName.set(model, (named = new Map()));
    for (const o of model.objects) if (o.href && !named.has(o.name.toLowerCase())) named.set(o.name.toLowerCase(), o);
  }
  return named;
}

// Icon classes ("fa-solid fa-user"): class characters only, else none.
const iconOf = text => (/^[A-Za-z0-9_ -]*$/.test(text) ? text.trim().replace(/\s+/g, ' ') : '');

// An address a menu item may link to: an http(s) address, a path on the site, or a relative
// one; no other scheme ("javascript:") and no "//host".
const safeAddress = url => /^(https?:\/\/\S+|\/(?![\/\\])\S*|(?![\/\\])[^:\s]+)$/i.test(url);

// An item's Security text: the user levels that see it, by id or by name, separated by "," or
// ";". The C# condition on the visitor's rights ("menuRights") that holds for those levels and
// the administrator, or '' for an empty text. (The menu is made before security reads its
// settings: the levels are read here from the script.)
function levelsCondition(m, script, warn) {
  const text = m.text('Security').trim();
  if (!text) return '';
  if (/^(none)?$/i.test(script.obj('project').text('SecurityType').trim())) {
    warn(`has the Security text "${text}", but the site has no security; it shows as if it had none.`);
    return '';
  }
  const database = script.obj('database');
  const names = new Map([['anonymous', -2], ['administrator', -1]]);
  levelList(database.text('DefaultUserLevels'), database.at('DefaultUserLevels'))
    .forEach((l, i) => { if (!names.has(l.name.toLowerCase())) names.set(l.name.toLowerCase(), i); });
  const ids = [];
  for (const entry of text.split(/[,;]/).map(e => e.trim()).filter(Boolean)) {
    const id = /^-?\d+$/.test(entry) ? Number(entry) : names.get(entry.toLowerCase());
    if (id === undefined || id < -2 || !Number.isSafeInteger(id)) warn(`names "${entry}" in its Security text, which is no user level; it is not read.`);
    else if (!ids.includes(id)) ids.push(id);
  }
  if (!ids.length) warn(`names no user level in its Security text "${text}"; only the administrator sees it.`);
  return `(menuRights.IsAdmin${ids.map(id => ` || menuRights.Level == ${id}`).join('')})`;
}

// The menu of the site: the project's shown menu items as a tree, each pointing to a target, to
// its external address, or, for custom URLs, to a web address of a safe scheme. Group items are
// headings over their children, never links.
function menuTree(script, model, skipped) {
  const items = script.list('menu').filter(m => m.bool('Show', true))
    .sort((a, b) => a.num('DisplayOrder', 0) - b.num('DisplayOrder', 0));
  const named = m => `the menu item "${m.text('Text') || m.text('Id')}"`;
  const warn = m => line => skipped.push(`${named(m)} ${line}`);
  const target = m => {
    const url = m.text('Url').trim(), ext = m.text('ExtUrl').trim();
    if (m.bool('Group', false)) {
      if (url || ext) warn(m)(`is a group title; its address "${ext || url}" is not linked (a group title is no link).`);
      return null;
    }
    // An external address opens in a browser tab of its own.
    if (ext) {
      if (safeAddress(ext)) return { href: ext, external: true };
      warn(m)(`links to "${ext}", which is neither an http(s) address nor a path of the site; it is no link.`);
      return null;
    }
    if (m.bool('CustomUrl', false)) {
      if (safeAddress(url)) return { href: url };
      if (url) warn(m)(`links to "${url}", which is neither an http(s) address nor a path of the site; it is no link.`);
      return null;
    }
    for (const resolve of targets) {
      const t = url && resolve(url, model, script);
      if (t) return t;
    }
    return null;
  };
  // The items under each parent id, in the menu's order; an item stands under the first parent
  // that reaches it.
  const under = new Map();
  for (const m of items) {
    const parent = m.num('ParentId', -1);
    if (!under.has(parent)) under.set(parent, []);
    under.get(parent).push(m);
  }
  const placed = new Set();
  // (No id is NaN's: an item without a number for its id has no children.)
  const children = parent => (Number.isNaN(parent) ? [] : under.get(parent) || []).filter(m => !placed.has(m)).map(m => {
    placed.add(m);
    const node = {
      id: m.text('Id'), text: m.text('Text'), group: m.bool('Group', false), link: target(m),
      levels: levelsCondition(m, script, warn(m)),
      icon: iconOf(m.text('IconClass')),
      navbar: m.bool('Navbar', false) && m.num('ParentId', -1) === -1,
      // Items of custom URLs (and imported ones) are open to anonymous visitors by their bit 8.
      anonymous: (m.num('Anonymous', 0) & 8) !== 0,
    };
    node.children = node.id !== '' ? children(m.num('Id', NaN)) : [];
    return node;
  }).filter(n => n.link || n.group || n.children.length);
  return children(-1);
}

// With security, the C# condition that shows an item ('' where it always shows), on the
// visitor's rights in "menuRights": an item of a table needs the right on it, an item of an
// address a login unless it is open to anonymous visitors, a group title one shown child; an
// item with a Security text besides one of its levels.
function guard(model, n) {
  const s = model.security;
  if (!s || !s.enabled) return '';
  const own = ownGuard(model, n);
  return n.levels ? (own ? `${n.levels} && (${own})` : n.levels) : own;
}

function ownGuard(model, n) {
  if (n.guard !== undefined) return n.guard;
  if (n.link && n.link.table) {
    const right = n.link.right || 'list';
    return `menuRights.Can(${model.cs(n.link.table)}, Right.${right[0].toUpperCase() + right.slice(1)})`;
  }
  if (n.link) return n.anonymous ? '' : 'menuRights.LoggedIn';
  const inner = n.children.map(c => guard(model, c));
  return !inner.length || inner.includes('') ? '' : inner.map(c => `(${c})`).join(' || ');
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

// A typed address that names one of the site's own pages which the site does not have (a list
// page as another tool calls it, "CustomerList" or "customerlist.php", where the page is
// /Customer): the page it probably means, else null. Addresses of other sites, and paths that
// resemble no object (a file of wwwroot), are left alone.
const PAGE_WORDS = { list: 'list', index: 'list', view: 'view', details: 'view', add: 'add', create: 'add', edit: 'edit', delete: 'delete', search: 'search' };
function missedPage(url, model) {
  if (/^[a-z][a-z0-9+.-]*:|^[\/\\]{2}/i.test(url)) return null;
  const raw = url.replace(/^~?\//, '').split(/[?#]/)[0].split('/').filter(Boolean);
  // A file of another kind than a page ("logo.png", "about.html") is no page.
  if (!raw.length || raw.some(x => /\.[a-z0-9]+$/i.test(x) && !/\.(php|aspx?|cshtml|jsp)$/i.test(x))) return null;
  const segs = raw.map(x => x.replace(/\.[a-z]+$/i, ''));
  const squash = t => String(t || '').toLowerCase().replace(/[^a-z0-9]/g, '');
  const pathOf = (o, p) => '/' + o.cls + (p.route === 'Index' ? '' : '/' + p.route);
  const main = o => o.pages.list || o.pages.report || Object.values(o.pages)[0];
  const folder = model.objects.find(o => o.cls.toLowerCase() === segs[0].toLowerCase());
  if (folder) {
    if (segs.length === 1 || Object.values(folder.pages).some(p => p.route.toLowerCase() === segs[1].toLowerCase())) return null;
    const word = PAGE_WORDS[squash(segs[1])];
    const page = (word && folder.pages[word]) || main(folder);
    return page ? pathOf(folder, page) : null;
  }
  const typed = squash(segs.join(''));
  for (const o of model.objects) {
    const page = main(o);
    if (!page) continue;
    for (const base of new Set([o.cls, o.name, o.tableVar].map(squash).filter(Boolean))) {
      if (!typed.startsWith(base)) continue;
      const rest = typed.slice(base.length);
      const word = rest === '' ? 'list' : PAGE_WORDS[rest];
      if (word) return pathOf(o, o.pages[word] || page);
    }
  }
  return null;
}

// Root items marked for the navbar stand in the top bar (with their children as a dropdown), the
// others in the side menu.
function site(model, ctx) {
  for (const m of ctx.script.list('menu')) {
    if (!m.bool('CustomUrl', false)) continue;
    const url = m.text('Url').trim(), meant = missedPage(url, model);
    if (meant) ctx.skipped.push(`the menu item "${m.text('Text') || m.text('Id')}" links to "${url}", which is no page of the site; it probably means "${meant}".`);
  }
  const tree = menuTree(ctx.script, model, ctx.skipped);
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
      if (n.levels) found.add(n.levels);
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
