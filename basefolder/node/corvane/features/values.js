'use strict';
// Values: the types the site holds columns in where the component's own type does not serve. A
// single-precision column (real, float4, FLOAT) is held as a float, so that it is shown, edited
// and sent at its own precision (32.38, never 32.380001068115234). A spatial column is text: on
// MySQL and MariaDB (and PostgreSQL's PostGIS types) its WKT, read by ST_AsText and written by
// ST_GeomFromText; PostgreSQL's own geometric types in their own text form ("(1,2)"), cast from
// text by the server. The site checks either form before it writes (Conv.IsWkt, Conv.IsGeometric).
const { sqlText } = require('../encode');

// ADO's adSingle.
const SINGLE = 4;

const WKT_TYPES = new Set(['geometry', 'point', 'linestring', 'polygon', 'multipoint', 'multilinestring', 'multipolygon',
  'geometrycollection']);
const POSTGIS_TYPES = new Set(['geometry', 'geography']);
const PG_GEOMETRIC = new Set(['point', 'line', 'lseg', 'box', 'path', 'polygon', 'circle']);

function field(field, f, d) {
  if (f.num('FieldType', 0) === SINGLE && field.type === 'double') Object.assign(field, { type: 'float', csType: 'float' });
  const typeName = f.text('FieldTypeName').toLowerCase();
  if (d.kind === 'mysql' && WKT_TYPES.has(typeName))
    Object.assign(field, { type: 'string', csType: 'string', isString: true, isBinary: false, spatial: 'wkt' });
  else if (d.kind === 'postgresql' && POSTGIS_TYPES.has(typeName)) Object.assign(field, { spatial: 'wkt', typeName });
  else if (d.kind === 'postgresql' && PG_GEOMETRIC.has(typeName)) field.spatial = 'geometric';
}

// The table's name as its database keeps it, which the catalog is asked by when the database
// refuses a change (DbProblem): a linked table's own name in its database.
function object(obj, o) {
  const linked = (o.text('Kind') || o.text('TableType', 'TABLE').toLowerCase()) === 'linktable';
  obj.tableName = (linked && o.name('SourceTable')) || o.name('TableName');
  const q = obj.d.q;
  // MariaDB writes a FLOAT as text with six digits (12345.67 comes as "12345.7"); widened to a
  // double it comes whole, and narrowed back it is the stored float again.
  if (obj.d.kind === 'mysql') {
    for (const f of obj.fields.filter(x => x.type === 'float'))
      f.select = `(${f.expression ? `(${f.expression})` : q(f.name)} + 0e0) AS ${q(f.prop)}`;
  }
  // A PostGIS column takes only geometries of its spatial reference: the text is given the
  // column's SRID as PostGIS lists it (geometry_columns, geography_columns: from the column's
  // type modifier, as geometry(Point, 4326), or from an SRID check of an older column), 0 where
  // it names none.
  const literal = sqlText;
  const schema = o.name('SchemaName');
  const srid = f => {
    if (obj.d.kind !== 'postgresql') return '';
    if (!obj.from || obj.from.startsWith('(')) return ', 0';
    const [view, column] = f.typeName === 'geography' ? ['geography_columns', 'f_geography_column'] : ['geometry_columns', 'f_geometry_column'];
    return `, COALESCE((SELECT srid FROM ${view} WHERE f_table_schema = ${schema ? literal(schema) : 'current_schema()'}`
      + ` AND f_table_name = ${literal(obj.tableName)} AND ${column} = ${literal(f.name)} LIMIT 1), 0)`;
  };
  for (const f of obj.fields.filter(x => x.spatial === 'wkt')) {
    f.select = `ST_AsText(${q(f.name)}) AS ${q(f.prop)}`;
    // The statement's place of the value (Table.cs): the text made a geometry by the server.
    f.written = name => `ST_GeomFromText(@${name}${srid(f)})`;
  }
}

module.exports = { order: 5, outputs: {}, slots: {}, field, object };
