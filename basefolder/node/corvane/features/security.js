'use strict';
// Security (login, user levels, per-record rights): none yet, every visitor may use every page.
module.exports = { pages: ['list', 'view', 'add', 'edit', 'delete'] };
