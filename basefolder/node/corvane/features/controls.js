'use strict';
// Form controls: the control the add and edit pages show for each field, and the fields each
// of those forms holds. An array column is one text area holding its elements one per line; a SET
// column a select of several.

function field(field) {
  const { type, editTag } = field;
  if (field.lookup && field.allowsSeveral) field.control = 'several';
  else if (field.lookup) field.control = editTag === 'RADIO' ? 'radio' : 'select';
  else if (type === 'array') field.control = 'lines';
  else if (editTag === 'CHECKBOX' && (type === 'bool' || type === 'int' || type === 'long')) field.control = 'checkbox';
  else if (type === 'bool') field.control = 'checkbox';
  else if (editTag === 'TEXTAREA') field.control = 'textarea';
  else if (type === 'date') field.control = 'date';
  else if (type === 'datetime') field.control = 'datetime';
  else if (type === 'datetimeoffset') field.control = 'offset';
  else field.control = 'text';
}

// The fields each form demands, checked on the server and, with the same messages, in the
// browser: never one the database fills, nor on the add page one it fills by a default.
function required(fields, mode) {
  return fields.filter(f => f.notNull && !f.readOnly && !f.dbFilled && !(mode === 'add' && f.dbHasDefault));
}

function object(obj) {
  obj.addFields = obj.fields.filter(f => f.add && !f.dbFilled);
  obj.editFields = obj.fields.filter(f => f.edit);
  obj.required = { add: required(obj.addFields, 'add'), edit: required(obj.editFields, 'edit') };
}

module.exports = { pages: ['add', 'edit'], field, object };
