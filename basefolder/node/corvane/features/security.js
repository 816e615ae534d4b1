'use strict';
// Security: who may log in (a hard-coded administrator, the users of a user table, or both),
// what each user level may do with each object, and which rows a user sees through the
// objects' user-ID fields. The site checks every right on the server (Data/Rights.cs and
// RightsFilter.cs); the model only carries the settings there.
const { GenerationError } = require('../reader');
const { useMail } = require('./exports');
const { returnPage, formPages } = require('./list');

// The permission bits of a level on an object.
const RIGHTS = { add: 1, delete: 2, edit: 4, list: 8, view: 32, search: 64, import: 128, lookup: 256 };
const ALL = Object.values(RIGHTS).reduce((a, b) => a | b, 0);
// The right each page of the plan needs.
const PAGE_RIGHTS = { list: 'list', view: 'view', add: 'add', edit: 'edit', delete: 'delete', search: 'search' };
const TYPES = { 'None': [false, false], 'Hard Code': [true, false], 'Use Table': [false, true], 'Both': [true, true] };

// Splits at sep outside double quotes.
function splitQuoted(text, sep) {
  const parts = [];
  let cur = '', quoted = false;
  for (const c of text) {
    if (c === '"') quoted = !quoted;
    if (c === sep && !quoted) {
      parts.push(cur);
      cur = '';
    } else cur += c;
  }
  parts.push(cur);
  return parts;
}

// A level-list text: entries "position,"name",permission" joined by ";"; the order of the
// entries gives the level ids (the written positions are not read). Empty: Default with nothing.
function levelList(text, where) {
  if (!String(text || '').trim()) return [{ name: 'Default', permit: 0 }];
  return splitQuoted(String(text), ';').map(entry => {
    const parts = splitQuoted(entry, ',').map(p => p.trimStart());
    const permit = parts.length >= 3 ? parts[2].trim() : '';
    if (!/^-?\d+$/.test(permit)) throw new GenerationError(`${where}: "${entry}" is no user level entry (position, "name", permission)`);
    const name = parts[1].trim().replace(/^"([\s\S]*)"$/, '$1').replace(/""/g, '"');
    return { name, permit: Number(permit) | 0 };
  });
}

function field(field, f) {
  // A field the registration page asks for.
  field.register = f.bool('Register', false);
}

function object(obj, o, ctx) {
  const levels = levelList(o.text('UserLevelPermissions'), o.at('UserLevelPermissions'));
  const userIdName = o.name('UserIDField');
  const owner = userIdName ? obj.fields.find(f => f.name.toLowerCase() === userIdName.toLowerCase()) : null;
  // The user table's password is never listed, shown, searched or put into a form to edit; the
  // add page takes it (hashed when the project hashes passwords).
  const project = ctx.project;
  const type = project.text('SecurityType') || 'None';
  if (TYPES[type] && TYPES[type][1] && obj.name.toLowerCase() === project.text('SecurityTable').toLowerCase()) {
    const name = project.text('LoginPasswordField').toLowerCase();
    const password = obj.fields.find(f => f.name.toLowerCase() === name);
    if (password) {
      Object.assign(password, { list: false, view: false, edit: false, sort: false, quickSearch: false, password: true });
      const other = f => f !== password;
      obj.listFields = obj.listFields.filter(other);
      obj.viewFields = obj.viewFields.filter(other);
      obj.editFields = obj.editFields.filter(other);
      obj.required.edit = obj.required.edit.filter(other);
      obj.search = obj.search.filter(other);
    }
  }
  obj.security = {
    setupPage: o.bool('PermissionSetupPage', false),
    anonymous: o.num('AnonymousUserLevel', 0),
    levels: levels.map(l => l.permit),
    // The rights a user has on every row, not only on his own (the rest on his own rows only).
    allRows: owner ? o.num('UserIDAllow', 0) : ALL,
    owner,
    pageRight: id => PAGE_RIGHTS[id] || 'list',
  };
}

const colOf = (t, name, what) => {
  const f = t.fields.find(x => x.name.toLowerCase() === String(name).toLowerCase());
  if (!f) throw new GenerationError(`The user table ${t.name} has no ${what} field "${name}".`);
  return f;
};

function site(model, ctx) {
  const { project, script, skipped } = ctx;
  const database = script.obj('database');
  const type = project.text('SecurityType') || 'None';
  if (!TYPES[type]) throw new GenerationError(`${project.at('SecurityType')} "${type}" is none of None, Hard Code, Use Table, Both`);
  const [hardCode, useTable] = TYPES[type];
  const s = {
    enabled: hardCode || useTable, hardCode, useTable, RIGHTS, ALL,
    adminLogin: hardCode ? project.text('AdminLogin') : '',
    adminHash: hardCode ? project.text('AdminPasswordHash') : '',
    hashed: project.bool('Md5', false),
    caseSensitive: project.bool('CaseSensitive', false),
    remember: /auto/i.test(project.text('AutoLogin')) || project.bool('AutoLogin', false) === true,
    lockout: project.bool('CheckLoginRetry', false),
    changePassword: useTable && project.bool('ChgPwdPage', false),
    maxRetry: Math.max(1, project.num('MaxLoginRetry', 3)),
    window: Math.max(1, project.num('TimeWindow', 20)),
    defaultLevels: levelList(database.text('DefaultUserLevels'), database.at('DefaultUserLevels')),
    table: null,
    dynamic: null,
    sessions: null,
    expiry: 0,
    profileUsed: false,
    recovery: false,
    register: null,
    changeMail: false,
  };
  if (hardCode && (!s.adminLogin || !s.adminHash))
    throw new GenerationError('The administrator login needs a login name and a password.');
  if (useTable) {
    const name = project.text('SecurityTable');
    const t = model.objects.find(o => o.name.toLowerCase() === name.toLowerCase());
    if (!t) throw new GenerationError(`${project.at('SecurityTable')} "${name}" is not an object of the site.`);
    const login = colOf(t, project.text('LoginNameField'), 'login name');
    const password = colOf(t, project.text('LoginPasswordField'), 'password');
    if (password === login) throw new GenerationError('The login name and the password of the user table are one field.');
    const opt = (key, what) => (database.text(key) ? colOf(t, database.text(key), what) : null);
    s.table = {
      obj: t, login, password,
      profile: opt('ProfileField', 'profile'),
      userId: opt('UserIDField', 'user ID'),
      parent: opt('ParentUserIDField', 'parent user ID'),
      level: opt('UserLevelField', 'user level'),
    };
    // The activated field, where the project names one: its flag is part of a login's stamp.
    const activeName = project.text('ActivatedField').toLowerCase();
    s.table.active = (activeName && t.fields.find(f => f.name.toLowerCase() === activeName)) || null;
    // The profile holds the site's own state of a user (his sessions): no page shows or takes it.
    if (s.table.profile) {
      const profile = s.table.profile;
      if (profile === login || profile === password) throw new GenerationError('The profile field of the user table is its login name or password field.');
      Object.assign(profile, { list: false, view: false, add: false, edit: false, sort: false, quickSearch: false });
      const other = f => f !== profile;
      for (const key of ['listFields', 'viewFields', 'editFields', 'addFields', 'search']) t[key] = t[key].filter(other);
      t.required = { add: t.required.add.filter(other), edit: t.required.edit.filter(other) };
    }
    // The concurrent sessions are kept in the profile field, which the closing checks of the
    // project demand for them.
    if (project.bool('NoConcurrentLogin', false)) {
      if (s.table.profile)
        s.sessions = { count: Math.max(1, project.num('ConcurrentUserSessionCount', 1)), timeout: Math.max(1, project.num('ConcurrentUserTimeout', 20)) };
      else skipped.push('NoConcurrentLogin: the user table has no profile field; concurrent logins are not limited.');
    }
    if (project.bool('PwdExpiry', false)) {
      if (s.table.profile) s.expiry = Math.max(1, project.num('PwdExpiryDays', 90));
      else skipped.push('PwdExpiry: the user table has no profile field; passwords do not expire.');
    }
    s.profileUsed = Boolean(s.sessions || s.expiry);
    mailPages(s, project, skipped);
    // A mail to the user whose password the change page changed (never the password).
    if (project.bool('ChgPwdEmail', false) && s.changePassword) {
      if (s.table.email) s.changeMail = true;
      else skipped.push('ChgPwdEmail: the user table has no e-mail field; no mail is sent on a password change.');
    }
    userActions(s, project, skipped);
    if (database.bool('UseDynamicUserLevel', false)) {
      const tableOf = key => {
        const n = database.text(key);
        const o = model.objects.find(x => x.name.toLowerCase() === n.toLowerCase());
        if (!o) throw new GenerationError(`${database.at(key)} "${n}" is not an object of the site.`);
        return o;
      };
      const levelTable = tableOf('UserLevelTable');
      const privTable = tableOf('UserLevelPrivTable');
      const fieldOf = (o, key, what) => {
        const n = database.text(key);
        const f = o.fields.find(x => x.name.toLowerCase() === n.toLowerCase());
        if (!f) throw new GenerationError(`${database.at(key)} "${n}": the ${what} table ${o.name} has no such field.`);
        return f;
      };
      const levelId = fieldOf(levelTable, 'UserLevelIDFld', 'user level');
      const levelName = fieldOf(levelTable, 'UserLevelNameFld', 'user level');
      const privName = fieldOf(privTable, 'TableNameFld', 'permission');
      const privLevel = fieldOf(privTable, 'UserLevelFld', 'permission');
      const privValue = fieldOf(privTable, 'UserLevelPrivFld', 'permission');
      if (levelTable.db !== privTable.db)
        throw new GenerationError(`The user level table ${levelTable.name} and the permission table ${privTable.name} are in different databases.`);
      const q = privTable.d.q;
      // A level has the permissions the table gives it while the user level table lists it.
      s.dynamic = {
        db: privTable.db,
        prefix: project.text('ProjectId'),
        sql: `SELECT ${q(privName.name)} AS t, ${q(privValue.name)} AS p FROM ${privTable.from}` +
          ` WHERE ${q(privLevel.name)} = @level AND EXISTS (SELECT 1 FROM ${levelTable.from} WHERE ${q(levelId.name)} = @level)`,
        levelTable, privTable, levelId, levelName, privName, privLevel, privValue,
        // The objects whose permissions the administrator sets on the permission setup page.
        setup: model.objects.filter(o => o.security && o.security.setupPage),
      };
    }
  }
  if (s.recovery || s.register || s.changeMail) useMail(model);
  model.security = s;
  // The files only a site with logins has (when: 'secured').
  model.secured = s.enabled;
}

// Registration and password recovery: both by mail, through links the site signs; no password
// is ever mailed. A registrant gives only the fields marked for the page, the login name, the
// password and the e-mail address: his level, parent, profile and activation are the site's.
function mailPages(s, project, skipped) {
  const t = s.table;
  const emailName = project.text('EmailField');
  t.email = emailName ? colOf(t.obj, emailName, 'e-mail') : null;
  if (project.bool('PwdRecoveryPage', false)) {
    if (t.email) s.recovery = true;
    else skipped.push('PwdRecoveryPage: the user table has no e-mail field; the site has no password recovery page.');
  }
  if (!project.bool('RegPage', false)) return;
  let activated = null;
  if (project.bool('RegPageActivate', false)) {
    if (!t.email || !project.text('ActivatedField'))
      throw new GenerationError('Registration with activation needs the e-mail field and the activated field of the user table.');
    activated = colOf(t.obj, project.text('ActivatedField'), 'activated');
  }
  const server = [t.parent, t.level, t.profile, activated].filter(Boolean);
  if (server.includes(t.login) || server.includes(t.password) || (t.email && server.includes(t.email)))
    throw new GenerationError('The login name, password or e-mail field of the user table is also one the site sets.');
  const fields = t.obj.fields.filter(f => (f.register || f === t.login || f === t.password || f === t.email) && !f.dbFilled && !server.includes(f));
  s.register = {
    fields,
    activated,
    // A registrant whose account needs no activation is told by mail when the project asks.
    welcome: project.bool('RegPageEmail', false) && Boolean(t.email),
    // Signed in at once only when no activation is pending.
    loginAfter: project.bool('LoginAfterRegister', false) && !activated,
    // The values are shown once more, read-only, before the account is made.
    confirm: project.bool('RegPageConfirm', false),
    // The form in pages, as the user table's add form would be (its fields' page numbers).
    pages: null,
    // Where a registrant goes once his account is made ("~/..."), null: he stays on the page.
    returnTo: null,
  };
  if (project.bool('RegisterMultiPage', false)) {
    const pages = formPages(fields, t.obj.fields.length, t.obj.pageLabels);
    s.register.pages = pages.length > 1 ? pages : null;
  }
  const back = project.text('ReturnOnRegister').trim();
  if (back) {
    const warn = line => skipped.push(`ReturnOnRegister: ${line}`);
    let to = returnPage(back, t.obj.pages, warn);
    if (to.keyed) {
      warn(`the ${to.page} page needs a record; the registrant goes to the list page of ${t.obj.name}.`);
      to = { page: 'list' };
    }
    const page = to.page && t.obj.pages[to.page];
    if (to.path) s.register.returnTo = '~/' + to.path;
    else if (page) s.register.returnTo = '~/' + t.obj.cls + (page.route === 'Index' ? '' : '/' + page.route);
    else warn(`the user table ${t.obj.name} has no ${to.page} page; the registrant stays on the registration page.`);
    // An account that awaits its activation cannot go anywhere yet: the page tells how to activate it.
    if (s.register.returnTo && activated) {
      warn('registration needs activation; the registrant is told on the page to follow the mailed link.');
      s.register.returnTo = null;
    }
  }
}

// The actions the user table's list page offers on the users chosen in it, each only where the
// site keeps the state it resets.
const USER_ACTIONS = [
  ['ResetConcurrentUser', s => Boolean(s.sessions), 'the site does not limit concurrent logins'],
  ['ResetLoginRetry', s => s.lockout, 'the site does not track failed logins'],
  ['SetPasswordExpired', s => s.expiry > 0, 'passwords do not expire'],
  ['ResendRegisterEmail', s => Boolean(s.register && s.register.activated), 'registration needs no activation'],
];

function userActions(s, project, skipped) {
  const t = s.table.obj;
  s.userActions = USER_ACTIONS.filter(([key, kept, why]) => {
    if (!project.bool(key, false)) return false;
    if (kept(s) && t.pages.list && t.keys.length) return true;
    skipped.push(`${key}: ${kept(s) ? 'the user table has no keyed list page' : why}; the user list does not offer it.`);
    return false;
  }).map(([key]) => key);
  // The users are chosen in the list as for a multi-delete.
  if (s.userActions.length) t.selects = true;
}

// The files the feature writes and the slots of the pages it fills (template.js).
const outputs = {
  project: [
    { template: 'project/security/Right.cs.eta', output: 'Data/Right.cs' },
    { template: 'project/security/NeedsAttribute.cs.eta', output: 'Data/NeedsAttribute.cs' },
    { template: 'project/security/Rights.cs.eta', output: 'Data/Rights.cs' },
    { template: 'project/security/RightsFilter.cs.eta', output: 'Data/RightsFilter.cs' },
    { template: 'project/security/RightsResultFilter.cs.eta', output: 'Data/RightsResultFilter.cs' },
    { template: 'project/security/Accounts.cs.eta', output: 'Data/Accounts.cs' },
    { template: 'project/security/Lockout.cs.eta', output: 'Data/Lockout.cs' },
    { template: 'project/security/Throttle.cs.eta', output: 'Data/Throttle.cs' },
    { template: 'project/security/SiteState.cs.eta', output: 'Data/SiteState.cs' },
    { template: 'project/security/SiteFolder.cs.eta', output: 'Data/SiteFolder.cs' },
    { template: 'project/security/KnownPayloads.cs.eta', output: 'Data/KnownPayloads.cs' },
    { template: 'project/security/KnownTokens.cs.eta', output: 'Data/KnownTokens.cs', when: 'secured' },
    { template: 'project/security/Forbidden.cshtml.eta', output: 'Pages/Forbidden.cshtml' },
    { template: 'project/security/Forbidden.cshtml.cs.eta', output: 'Pages/Forbidden.cshtml.cs' },
    { template: 'project/security/Files.cshtml.eta', output: 'Pages/Files.cshtml' },
    { template: 'project/security/Files.cshtml.cs.eta', output: 'Pages/Files.cshtml.cs' },
    { template: 'project/security/Login.cshtml.eta', output: 'Pages/Login.cshtml' },
    { template: 'project/security/Login.cshtml.cs.eta', output: 'Pages/Login.cshtml.cs' },
    { template: 'project/security/Logout.cshtml.eta', output: 'Pages/Logout.cshtml' },
    { template: 'project/security/Logout.cshtml.cs.eta', output: 'Pages/Logout.cshtml.cs' },
    { template: 'project/security/ChangePassword.cshtml.eta', output: 'Pages/ChangePassword.cshtml' },
    { template: 'project/security/ChangePassword.cshtml.cs.eta', output: 'Pages/ChangePassword.cshtml.cs' },
    { template: 'project/security/ForgotPassword.cshtml.eta', output: 'Pages/ForgotPassword.cshtml' },
    { template: 'project/security/ForgotPassword.cshtml.cs.eta', output: 'Pages/ForgotPassword.cshtml.cs' },
    { template: 'project/security/Register.cshtml.eta', output: 'Pages/Register.cshtml' },
    { template: 'project/security/Register.cshtml.cs.eta', output: 'Pages/Register.cshtml.cs' },
    { template: 'project/security/Permissions.cshtml.eta', output: 'Pages/Permissions.cshtml' },
    { template: 'project/security/Permissions.cshtml.cs.eta', output: 'Pages/Permissions.cshtml.cs' },
  ],
  object: [],
};
const slots = {
  'page.attributes': '/object/security/_page',
  'table.conditions': '/object/security/_sql',
  'list.members': ['/object/security/_users', { part: 'handler' }],
  'view.toolbar': ['/object/security/_users', { part: 'view' }],
  'add.post': ['/object/security/_post', { mode: 'add' }],
  'program.services': '/project/security/_services',
  'program.routing': '/project/security/_pipeline',
  'program.refusals': '/project/security/_refusals',
  'layout.status': '/project/security/_status',
  'appsettings.sections': '/project/security/_settings',
  'readme.sections': '/project/security/_readme',
};

module.exports = { order: 80, outputs, slots, field, object, site, levelList, RIGHTS };
