'use strict';
// Master/detail: no detail lists on a master's pages yet.
module.exports = { pages: ['view', 'edit'] };
