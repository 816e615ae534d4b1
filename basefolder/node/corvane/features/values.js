'use strict';
// Values: the types the site holds columns in where the component's own type is too wide. A
// single-precision column (real, float4, FLOAT) is held as a float, so that it is shown, edited
// and sent at its own precision (32.38, never 32.380001068115234).

// ADO's adSingle.
const SINGLE = 4;

function field(field, f) {
  if (f.num('FieldType', 0) === SINGLE && field.type === 'double') Object.assign(field, { type: 'float', csType: 'float' });
}

// The table's name as its database keeps it, which the catalog is asked by when the database
// refuses a change (DbProblem): a linked table's own name in its database.
function object(obj, o) {
  const linked = (o.text('Kind') || o.text('TableType', 'TABLE').toLowerCase()) === 'linktable';
  obj.tableName = (linked && o.name('SourceTable')) || o.name('TableName');
}

module.exports = { order: 5, outputs: {}, slots: {}, field, object };
