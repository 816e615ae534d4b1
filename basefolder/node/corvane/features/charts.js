'use strict';
// Charts: no chart pages yet; the plan's chart entries are passed over.
module.exports = { pages: [] };
