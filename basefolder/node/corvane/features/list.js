'use strict';
// The list page: its columns, the records per page, the default order and where the menu and
// the forms lead (the list page's route).

// A count of at least 1 (records per page), else the default.
function count(n, dflt) {
  return Number.isFinite(n) && Math.trunc(n) > 0 ? Math.trunc(n) : dflt;
}

function object(obj, o, { project }) {
  const { d, keys, pages } = obj;
  obj.recPerPage = count(o.num('RecPerPage', NaN), count(project.num('RecPerPage', NaN), 20));
  obj.listFields = obj.fields.filter(f => f.list);
  obj.viewFields = obj.fields.filter(f => f.view);
  if (pages.list) obj.href = '~/' + obj.cls + (pages.list.route === 'Index' ? '' : '/' + pages.list.route);
  obj.orderBy = (keys.length ? keys : obj.readable.slice(0, 1)).map(f => d.q(f.name)).join(', ');
}

module.exports = { pages: ['list', 'view'], object };
