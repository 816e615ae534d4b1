'use strict';
// Code points (the project's own code in the pages): none are rendered yet.
module.exports = { pages: ['list', 'view', 'add', 'edit', 'delete'] };
