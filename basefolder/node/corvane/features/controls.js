'use strict';
// Form controls: the control the add and edit pages show for each field (by its edit tag), the
// fields each of those forms holds, the checks the server makes (and the browser repeats) on
// what they post, and how the list and view pages show each value (by its view tag). An array
// column is one text area holding its elements one per line; a SET column a select of several.
const { GenerationError } = require('../reader');
const { shared, cache } = require('../shared');

// The validation formats by code: the pattern a value must match whole (the same in .NET and
// in JavaScript), and the phrase of its message. RANGE and REGEX take their settings; a code
// that is none of these is the name of a custom function.
const FORMATS = {
  INTEGER: { pattern: '[-+]?[0-9]+', phrase: 'InvalidInteger' },
  FLOAT: { pattern: '[-+]?([0-9]+([.,][0-9]*)?|[.,][0-9]+)([eE][-+]?[0-9]+)?', phrase: 'InvalidNumber' },
  RANGE: { phrase: 'InvalidRange' },
  DATE: { pattern: '[0-9]{4}-[0-9]{1,2}-[0-9]{1,2}([ T][0-9]{1,2}:[0-9]{2}(:[0-9]{2}(\\.[0-9]+)?)?)?', phrase: 'InvalidDate' },
  TIME: { pattern: '([01]?[0-9]|2[0-3]):[0-5][0-9](:[0-5][0-9])?', phrase: 'InvalidTime' },
  CREDITCARD: { pattern: '[0-9]{4}[- ]?[0-9]{4}[- ]?[0-9]{4}[- ]?[0-9]{1,7}', phrase: 'InvalidCard', luhn: true },
  GUID: { pattern: '\\{?[0-9A-Fa-f]{8}-?[0-9A-Fa-f]{4}-?[0-9A-Fa-f]{4}-?[0-9A-Fa-f]{4}-?[0-9A-Fa-f]{12}\\}?', phrase: 'InvalidGuid' },
  USPHONE: { pattern: '\\(?[0-9]{3}\\)?[-. ]?[0-9]{3}[-. ]?[0-9]{4}', phrase: 'InvalidPhone' },
  USZIP: { pattern: '[0-9]{5}(-[0-9]{4})?', phrase: 'InvalidZip' },
  EMAIL: { pattern: "[A-Za-z0-9.!#$%&'*+/=?^_`{|}~-]+@[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?(\\.[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?)+", phrase: 'InvalidEmail' },
  USSSN: { pattern: '[0-9]{3}-?[0-9]{2}-?[0-9]{4}', phrase: 'InvalidSsn' },
  REGEX: { phrase: 'InvalidValue' },
};
const NUMBERS = ['int', 'long', 'float', 'double', 'decimal'];
const IDENTIFIER = /^[A-Za-z_$][A-Za-z0-9_$]*$/;

// The named date formats by key, as .NET custom formats ("/" is the culture's date separator).
const YMD = { Y: 'yyyy', y: 'yy', m: 'MM', d: 'dd' };
const DATE_FORMATS = { 0: 'G', 1: 'G', 2: 'd', 3: 'hh:mm:ss tt', 4: 'HH:mm:ss' };
[['Ymd', 5], ['mdY', 6], ['dmY', 7], ['ymd', 12], ['mdy', 13], ['dmy', 14]].forEach(([order, key]) => {
  const date = [...order].map(c => YMD[c]).join('/');
  DATE_FORMATS[key] = date;
  // With seconds: 9-11 for the four-digit years, 15-17 for the two-digit ones; 100 more without.
  const timed = key < 12 ? key + 4 : key + 3;
  DATE_FORMATS[timed] = date + ' HH:mm:ss';
  DATE_FORMATS[timed + 100] = date + ' HH:mm';
});

// A field's named date format: the view tag's, else the one set by its key (FldDtFormat); 0 is
// "Default", the site's own format of a date.
const dateFormatKey = f => f.num('DTNamedFormat', 0) || f.num('DtFormat', 0);

const ALIGNS = ['left', 'center', 'right', 'justify'];
const VIEW_FORMATS = ['currency', 'number', 'percent', 'date/time', 'string'];
const TARGETS = ['_top', '_parent', '_self', '_blank'];
const STRING_FUNCS = { '.ToLower()': 'lower', '.ToUpper()': 'upper', '.Trim()': 'trim', '.ToString()': '' };
// The images the site resizes: ImageSharp reads more, but only these are asked for.
const IMAGE_EXTENSIONS = ['gif', 'jpg', 'jpeg', 'png'];
// A file field with no allowed types takes these: never a page, script or vector image the
// site would serve from its own origin.
const DEFAULT_FILE_EXTENSIONS = ['gif', 'jpg', 'jpeg', 'png', 'pdf', 'txt', 'csv', 'zip', 'docx', 'xlsx', 'pptx', 'odt', 'ods'];

// Custom attributes ("name" or name="value" / 'value' / value, separated by blanks) as pairs:
// each name must be an attribute name and no event handler (client events are the handler
// object's), so that the values can be written encoded.
function attributes(text, at) {
  const pairs = [];
  const re = /\s*([^\s"'=<>\/]+)(?:\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s"'=<>`]+)))?/y;
  const s = String(text || '').trim();
  let i = 0;
  while (i < s.length) {
    re.lastIndex = i;
    const m = re.exec(s);
    if (!m || m[0].length === 0) throw new GenerationError(`${at} "${s}" is no list of attributes`);
    const name = m[1];
    if (!/^[A-Za-z][A-Za-z0-9_.:-]*$/.test(name)) throw new GenerationError(`${at}: "${name}" is no attribute name`);
    if (/^on/i.test(name)) throw new GenerationError(`${at}: "${name}" is an event handler; give it in the field's client events`);
    pairs.push({ name: name.toLowerCase(), value: m[2] ?? m[3] ?? m[4] ?? '' });
    i = re.lastIndex;
    while (i < s.length && /\s/.test(s[i])) i++;
  }
  return pairs;
}

// An upload folder relative to wwwroot: never absolute nor leaving it.
function uploadFolder(text, at) {
  const folder = String(text).trim().replace(/\\/g, '/');
  if (/^([A-Za-z]:|\/|~)/.test(folder) || folder.split('/').some(p => p === '..'))
    throw new GenerationError(`${at} "${folder}" must be a folder under the site's wwwroot (no absolute path, no "..")`);
  if (/[\u0000-\u001f"<>|*?:]/.test(folder)) throw new GenerationError(`${at} "${folder}" holds a character no folder name takes`);
  return folder.split('/').filter(p => p && p !== '.').join('/') || 'uploads';
}

function extensions(text, dflt) {
  const list = String(text || '').split(/[,;|\s]+/).map(e => e.replace(/^\*?\./, '').toLowerCase()).filter(Boolean);
  for (const e of list) if (!/^[a-z0-9]+$/.test(e)) throw new GenerationError(`"${e}" is no file type`);
  return list.length ? list : dflt;
}

function validation(field, f) {
  const code = f.text('Validate').trim();
  const check = {
    required: f.bool('ValidateRequired', false),
    // The edit tag's own message, else the one set by its key (FldErrMsg); none: the phrase's.
    message: f.text('ErrorMsg') || f.text('ErrorMessage'),
    duplicate: f.bool('CheckDuplicate', false) && !field.isBinary,
  };
  // Only a check without a format is shared: one with a format has more members.
  if (!code) return shared(CHECKS, check);
  const upper = code.toUpperCase();
  if (FORMATS[upper]) {
    check.format = upper;
    check.phrase = FORMATS[upper].phrase;
    check.luhn = !!FORMATS[upper].luhn;
    check.pattern = FORMATS[upper].pattern;
    if (upper === 'REGEX') {
      const server = f.text('ServerValidateArgs'), client = f.text('ClientValidateArgs');
      check.pattern = server || client;
      check.clientPattern = client || server;
      if (!check.pattern) throw new GenerationError(`${f.at('ServerValidateArgs')}: a regular expression check needs its expression`);
      try { new RegExp(check.clientPattern, 'u'); } catch (e) {
        throw new GenerationError(`${f.at('ClientValidateArgs')} "${check.clientPattern}" is no regular expression: ${e.message}`);
      }
    }
    if (upper === 'RANGE') {
      const num = k => {
        const t = f.text(k).trim();
        // Written into the site as a C# decimal literal.
        if (t && !/^-?[0-9]{1,20}(\.[0-9]{1,8})?$/.test(t)) throw new GenerationError(`${f.at(k)} "${t}" is no number`);
        return t === '' ? null : t;
      };
      check.min = num('Min');
      check.max = num('Max');
    }
  } else {
    if (!IDENTIFIER.test(code)) throw new GenerationError(`${f.at('Validate')} "${code}" is no function name`);
    check.custom = code;
    check.serverArgs = f.text('ServerValidateArgs');
    check.clientArgs = f.text('ClientValidateArgs');
  }
  if (!check.clientPattern) check.clientPattern = check.pattern;
  return check;
}

function viewTag(field, f) {
  const kind = f.text('ViewTag').toUpperCase();
  const align = f.text('Align').toLowerCase();
  const target = f.text('Target');
  const format = f.text('Format').toLowerCase();
  const three = k => { const v = f.num(k, -2); return v === 0 || v === -1 ? v === -1 : null; };
  const digits = f.num('DigitNo', -2);
  const v = {
    image: kind === 'IMAGE',
    // An image made to fit Width and Height by the site (not only drawn at that size).
    resize: kind === 'IMAGE' && f.bool('ViewResizeImage', false),
    align: ALIGNS.includes(align) ? align : '',
    bold: f.bool('Bold', false),
    italic: f.bool('Italic', false),
    format: VIEW_FORMATS.includes(format) ? format : '',
    // Null: the culture's own (the site's language).
    digits: digits >= 0 && digits <= 99 ? digits : null,
    leadDigit: three('LeadDigit'),
    useParen: three('UseParen'),
    groupDigits: three('GroupDigits'),
    dateFormat: DATE_FORMATS[dateFormatKey(f)] || 'G',
    stringFunc: STRING_FUNCS[f.text('StringFunc')] || '',
    memoLines: f.bool('MemoReplaceCrLf', false),
    memoMax: Math.max(0, f.num('MemoMaxLength', 0)),
    width: Math.max(0, f.num('Width', 0)),
    height: Math.max(0, f.num('Height', 0)),
    // The field's own alt text (the one the languages translate), else the view tag's.
    alt: f.text('ImageAlt') || f.text('Alt'),
    hrefField: f.text('HrefFld'),
    hrefOriginal: f.bool('HrefFldOrig', false),
    target: TARGETS.includes(target) ? target : '',
    prefix: f.text('APrefix'),
    suffix: f.text('ASuffix'),
    linkAttributes: attributes(f.text('ACustomAttributes'), f.at('ACustomAttributes')),
    tooltipField: f.text('TooltipFld'),
    // Only a tooltip has a width (so that views without one stay shared).
    tooltipWidth: f.text('TooltipFld') ? Math.min(99999, Math.max(0, f.num('TooltipWidth', 0))) : 0,
    attributes: attributes(f.text('ViewCustomAttributes'), f.at('ViewCustomAttributes')),
  };
  v.styled = !!(v.align || v.bold || v.italic || v.attributes.length);
  v.linked = !!(v.hrefField || v.prefix || v.suffix);
  return v;
}

function editControl(field) {
  const { type, editTag } = field;
  if (editTag === 'NO') return 'none';
  if (editTag === 'HIDDEN') return 'hidden';
  if (editTag === 'PASSWORD' && field.isString) return 'password';
  // A binary column holds the uploaded file itself; a text column its stored name.
  if (editTag === 'FILE' && (field.isString || field.isBinary)) return 'file';
  if (field.lookup && field.allowsSeveral) return 'several';
  // A suggesting lookup keeps its text box.
  if (field.lookup && !field.lookup.suggest) return editTag === 'RADIO' ? 'radio' : 'select';
  if (type === 'array') return 'lines';
  if (editTag === 'CHECKBOX' && (type === 'bool' || type === 'int' || type === 'long')) return 'checkbox';
  if (type === 'bool') return 'checkbox';
  if (editTag === 'TEXTAREA') return 'textarea';
  if (type === 'date') return 'date';
  // A key is edited as the exact text it travels in: the browser's date-time box keeps three
  // digits of a second at most, which would move the record to another key.
  if (type === 'datetime') return field.primaryKey ? 'stamp' : 'datetime';
  if (type === 'datetimeoffset') return 'offset';
  return 'text';
}

// A password box's helpers: a meter of the typed password's strength, and a button that puts a
// generated password into the box.
function passwordTag(field, f) {
  const on = field.control === 'password';
  return { strength: on && f.bool('CheckPwdStrength', false), generate: on && f.bool('GenPwd', false) };
}

// The browser's date or time picker of a text box ("Use date/time picker"), by the value's check
// and its date format: a time for TIME (or a time format), a date and time for a format with the
// time, else a date; none for a format that is neither (null: a plain text box). A column of a
// date type has its picker anyway; a box of a number or another type keeps its text.
const PICKER_TIMED = [1, 9, 10, 11, 15, 16, 17];
function picker(field, f) {
  if (field.control !== 'text' || !field.isString || field.lookup || !f.bool('PopupCalendar', false)) return null;
  const code = f.text('Validate').trim().toUpperCase(), format = dateFormatKey(f);
  if (code === 'TIME' || format === 3 || format === 4) return 'time';
  if (code !== 'DATE' && (format === 8 || format >= 18 || format < 0)) return null;
  return PICKER_TIMED.includes(format) ? 'datetime-local' : 'date';
}

const TAGS = cache(), CHECKS = cache(), VIEWS = cache();
function field(field, f) {
  field.control = editControl(field);
  // A column of text: a value PostgreSQL holds as another type (uuid, json, ...) has the size of
  // that type, no length in characters.
  const columnLength = field.isString && !field.untyped && field.size > 0 && field.size < 1000000 ? field.size : 0;
  const maxLength = f.num('InputTagMaxLen', 0);
  field.tag = {
    size: Math.max(0, f.num('InputTagSize', 0)),
    // The shorter of the tag's maximum and the column's length.
    maxLength: field.isString ? Math.min(...[columnLength, maxLength].filter(n => n > 0), Infinity) : Infinity,
    attributes: attributes(f.text('EditCustomAttributes'), f.at('EditCustomAttributes')),
    // Rows a select shows at once (1: a drop-down list).
    selectSize: Math.max(1, f.num('SelectSize', 1)),
    cols: Math.max(0, f.num('TACols', 0)) || 60,
    rows: Math.max(0, f.num('TARows', 0)) || 4,
    html: field.control === 'textarea' && f.bool('TAEditor', false),
    // The hidden field's own value, else (null) the record's.
    hiddenValue: f.text('HiddenValue') || null,
    defaultValue: f.text('DefaultValue') || null,
    autoUpdate: f.text('AutoUpdateValue') || null,
    // A radio or check-box list: its options per row (0: all in one flowing line), and whether
    // it opens from a drop-down (a multiple select too), whose list keeps to these pixels.
    repeatColumns: Math.min(99, Math.max(0, f.num('RepeatColumns', 5))),
    dropdown: f.bool('Dropdown', false),
    dropdownWidth: Math.min(99999, Math.max(0, f.num('DropdownWidth', 0))),
    dropdownHeight: Math.min(99999, Math.max(0, f.num('DropdownHeight', 0))),
    ...passwordTag(field, f),
    picker: picker(field, f),
  };
  if (!Number.isFinite(field.tag.maxLength)) field.tag.maxLength = 0;
  field.tag = shared(TAGS, field.tag);
  field.scale = f.num('Scale', 0);
  if (field.control === 'file') {
    const folder = f.text('UploadFolder');
    field.upload = {
      folder: folder.trim() ? uploadFolder(folder, f.at('UploadFolder')) : null,
      folderAt: f.at('UploadFolder'),
      multiple: f.bool('FileUploadMultiple', false),
      // Null: the project's allowed types, else the default ones (site()).
      extensions: extensions(f.text('AllowedFileExt'), null),
      maxSize: Math.max(0, f.num('MaxFileSize', 0)),
      maxCount: Math.max(0, f.num('MaxFileCount', 0)),
      resize: f.bool('ResizeImage', false) ? { width: Math.max(0, f.num('ResizeWidth', 0)), height: Math.max(0, f.num('ResizeHeight', 0)) } : null,
      nameField: f.text('FileNameFld'),
      typeField: f.text('FileTypeFld'),
      sizeField: f.text('FileSizeFld'),
      widthField: f.text('FileWidthFld'),
      heightField: f.text('FileHeightFld'),
    };
    // A binary column holds one file.
    field.upload.binary = field.isBinary;
    if (field.isBinary) field.upload.multiple = false;
    if (!field.upload.multiple) field.upload.maxCount = 1;
    // An edit that uploads no new file keeps the stored one (the record holds no bytes of it).
    if (field.isBinary) field.written = (name, column) => column ? `COALESCE(@${name}, ${column})` : `@${name}`;
  }
  field.check = validation(field, f);
  field.show = viewTag(field, f);
  // object() gives a view its href and tooltip fields: one that names none gets null for both.
  if (!field.show.hrefField && !field.show.tooltipField) field.show = shared(VIEWS, field.show);
  // The developer's own code: the handler object of the client events (a script in a Razor
  // page, so no text in it may end the script element, and "@" is no Razor code), and the
  // custom tags (Razor) that replace the default control and the default view.
  // Its lines end in LF, as every line of the site does.
  const code = key => f.text(key).replace(/\r\n?|[\u2028\u2029]/g, '\n');
  const events = code('ClientEvents').trim();
  field.events = events ? events.replace(/<\/(script)/gi, '<\\/$1').replace(/<!--/g, '<\\!--').replace(/@/g, '@@') : '';
  field.editCode = f.text('EditTemplate').trim() ? tagPlaceholders(code('EditTemplateCode'), EDIT_PLACEHOLDERS, f.at('EditTemplateCode'), 'edit') : '';
  field.viewCode = f.text('ViewTemplateEdit').trim() ? tagPlaceholders(code('ViewTemplateCode'), VIEW_PLACEHOLDERS, f.at('ViewTemplateCode'), 'view') : '';
}

// The placeholders of a custom tag's code, each standing for what the page gives the field it
// serves ({{{name}}}, letter case and blanks inside the braces ignored): the input's name and
// id as the form posts them, the value as text written into the page (HTML-encoded; as a hidden
// input carries it, so that it posts back as it was) and the value as a C# expression (for
// Razor code). A view has no input.
const EDIT_PLACEHOLDERS = ['name', 'id', 'value', 'expression'];
const VIEW_PLACEHOLDERS = ['value', 'expression'];
const PLACEHOLDER = /\{\{\{([^{}]*)\}\}\}/g;
function tagPlaceholders(code, known, at, kind) {
  for (const m of code.matchAll(PLACEHOLDER))
    if (!known.includes(m[1].trim().toLowerCase()))
      throw new GenerationError(`${at}: unknown placeholder ${m[0]}: a custom ${kind} tag knows ${known.map(k => `{{{${k}}}}`).join(', ')}`);
  return code;
}

// A custom tag's code for one field of a page: its placeholders replaced (tagPlaceholders);
// name and id as Razor text, expression as C#.
function tagCode(code, { name = '', id = '', expression }) {
  const values = { name, id, value: `@Conv.Key(${expression})`, expression };
  return code.replace(PLACEHOLDER, (all, key) => values[key.trim().toLowerCase()]);
}

// The fields each form demands, checked on the server and, with the same messages, in the
// browser: never one the database fills, nor on the add page one it fills by a default. A
// password left empty on the edit page keeps the stored one, a file field its files.
// A text column that may not be NULL takes an empty text (emptyText): it is demanded only when its
// validation asks for a value.
const takesEmptyText = f => f.notNull && f.isString && !f.untyped && !f.spatial && !f.check.required && ['text', 'textarea'].includes(f.control);
function required(fields, mode) {
  return fields.filter(f => (f.notNull || f.check.required) && !takesEmptyText(f) && !f.readOnly && !f.dbFilled && f.control !== 'hidden' &&
    !(mode === 'add' && (f.dbHasDefault || f.tag.defaultValue !== null)) &&
    !(mode === 'edit' && (f.control === 'password' || f.control === 'file')));
}

function object(obj, o) {
  const byName = name => obj.fields.find(x => x.name.toLowerCase() === String(name).toLowerCase());
  for (const field of obj.fields) {
    const s = field.show;
    s.href = s.hrefField ? byName(s.hrefField) || null : null;
    s.tooltip = s.tooltipField ? byName(s.tooltipField) || null : null;
    if (field.upload) {
      const other = field.upload.nameField ? byName(field.upload.nameField) : null;
      field.upload.nameTo = other && other !== field && other.isString ? other : null;
      // The stored files' content type (by their extension, not the browser's word) and bytes.
      const type = field.upload.typeField ? byName(field.upload.typeField) : null;
      field.upload.typeTo = type && type !== field && type.isString ? type : null;
      const size = field.upload.sizeField ? byName(field.upload.sizeField) : null;
      field.upload.sizeTo = size && size !== field && NUMBERS.includes(size.type) ? size : null;
      // The stored image's width and height, read from its header.
      const numeric = name => { const g = name ? byName(name) : null; return g && g !== field && NUMBERS.includes(g.type) ? g : null; };
      field.upload.widthTo = numeric(field.upload.widthField);
      field.upload.heightTo = numeric(field.upload.heightField);
    }
  }
  // "NO": no control on the add and edit pages.
  obj.addFields = obj.fields.filter(f => f.add && !f.dbFilled && f.control !== 'none');
  obj.editFields = obj.fields.filter(f => f.edit && f.control !== 'none');
  obj.required = { add: required(obj.addFields, 'add'), edit: required(obj.editFields, 'edit') };
  obj.emptyText = { add: obj.addFields.filter(f => !f.readOnly && takesEmptyText(f)), edit: obj.editFields.filter(f => !f.readOnly && takesEmptyText(f)) };
  obj.uploads = obj.fields.filter(f => f.upload && (f.add || f.edit));
  obj.duplicates = obj.fields.filter(f => f.check.duplicate && (f.add || f.edit) && !f.readOnly);
  obj.events = obj.fields.filter(f => f.events);
}

// The project's upload folder, allowed file types and largest file for the file fields without
// their own; whether a record's files go with it; the packages the checks need.
function site(model, { project, script }) {
  const base = project.text('UploadPath');
  const folder = base.trim() ? uploadFolder(base, project.at('UploadPath')) : 'uploads';
  let allowed;
  try {
    allowed = extensions(project.text('AllowedFileType'), DEFAULT_FILE_EXTENSIONS);
  } catch (e) {
    throw new GenerationError(`${project.at('AllowedFileType')}: ${e.message}`);
  }
  const deleteFiles = project.bool('DeleteUploadedFile', false);
  const maxSize = Math.max(0, Math.trunc(script.obj('database').num('MaxFileSize')) || 0);
  let images = false, html = false;
  for (const o of model.objects)
    for (const f of o.fields) {
      if (f.upload) {
        f.upload.folder = f.upload.folder || folder;
        f.upload.extensions = f.upload.extensions || allowed;
        f.upload.maxSize = f.upload.maxSize || maxSize;
        if (f.upload.resize || f.upload.widthTo || f.upload.heightTo) images = true;
      }
      if (f.show.image && f.show.resize && (f.show.width || f.show.height)) images = true;
      if (f.tag.html) html = true;
    }
  // The files kept by name that an edit replacing them, or the record's deletion, removes.
  for (const o of model.objects)
    o.removedFiles = deleteFiles && (o.pages.edit || o.pages.delete) ? o.fields.filter(f => f.upload && !f.upload.binary) : [];
  if (images) model.packages.push({ package: 'SixLabors.ImageSharp', version: '2.1.13' });
  if (html) model.packages.push({ package: 'HtmlSanitizer', version: '10.0.1120' });
  // The browser's checks of the add and edit forms, and the server's checks of the fields'
  // formats (a value's type, its length and a demanded value the server checks either way).
  model.controls = { images, html, clientChecks: project.bool('ClientSideValidate', true), serverChecks: project.bool('ServerSideValidate', false) };
  model.tagCode = tagCode;
}

// The control of a field whose lookup was dropped after its tags were read.
function recontrol(field) {
  field.control = editControl(field);
}

// The files the feature writes and the slots of the pages it fills (template.js).
const outputs = {
  project: [
    { template: 'project/controls/Controls.cs.eta', output: 'Data/Controls.cs' },
    { copy: 'project/controls/numbers.js', output: 'wwwroot/js/numbers.js' },
    { copy: 'project/controls/controls.js', output: 'wwwroot/js/controls.js' },
    { module: 'jquery/dist/jquery.min.js', output: 'wwwroot/lib/jquery/jquery.min.js' },
    { module: 'jquery-validation/dist/jquery.validate.min.js', output: 'wwwroot/lib/jquery-validation/jquery.validate.min.js' },
    { module: 'jquery-validation-unobtrusive/dist/jquery.validate.unobtrusive.min.js', output: 'wwwroot/lib/jquery-validation-unobtrusive/jquery.validate.unobtrusive.min.js' },
    { module: 'quill/dist/quill.js', output: 'wwwroot/lib/quill/quill.js' },
    { module: 'quill/dist/quill.snow.css', output: 'wwwroot/lib/quill/quill.snow.css' },
  ],
  object: [
    { template: 'object/controls/Tags.cs.eta', output: 'Data/<%= it.obj.cls %>Tags.cs' },
  ],
};
const slots = {
  'table.members': '/object/controls/_sql',
  'table.update': ['/object/controls/_removed', { change: 'update' }],
  'table.delete': ['/object/controls/_removed', { change: 'delete' }],
  'add.form.attributes': '/object/controls/_enctype',
  'add.members': ['/object/controls/_check', { mode: 'add' }],
  'add.scripts': '/object/controls/_scripts',
  'edit.form.attributes': '/object/controls/_enctype',
  'edit.members': ['/object/controls/_check', { mode: 'edit' }],
  'edit.scripts': '/object/controls/_scripts',
};

module.exports = { order: 50, outputs, slots, field, object, site, recontrol,
  attributes, uploadFolder, FORMATS, DATE_FORMATS, IMAGE_EXTENSIONS,
};
