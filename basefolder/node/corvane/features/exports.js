'use strict';
// Exports of a list (CSV, Excel, ...): no export yet.
module.exports = { pages: ['list'] };
