'use strict';
// Reports: no report pages yet; report objects are left out before this point.
module.exports = { pages: [] };
